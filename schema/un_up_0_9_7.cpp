/*
 * Adds a status to the accounts and seeds the expense branch through upInserirConta from step
 * 0.9.6, then gives financial entries their text fields.
 */
#include "schema/un_up_0_9_7.h"

#include "schema/un_up_0_6_0.h"
#include "schema/un_up_0_9_6.h"

bool TUp_0_9_7::execute()
{
    return guarded(QStringLiteral("0.9.7"), [&] {
        const TUpSQL sql(db(), ctx().addLog);
        sql.adicionarCampos(QStringLiteral("FIN_PLCONTA"), {{QStringLiteral("FL_STATUS"), ftInteger}});
        upInserirConta(sql, 10, QStringLiteral("Despesa"), QStringLiteral("2"), 0);
        // Account 10 must exist before it can be the parent. A generator at 9 moves to 10 and then
        // 13, so 11 and 12 are never handed out.
        upInserirConta(sql, 13, QStringLiteral("Outros"), QStringLiteral("2.1"), 10);
        sql.adicionarCampos(QStringLiteral("FIN_MOVTO"), {{QStringLiteral("DE_HISTORICO"), ftString, 100, true},
                                                          {QStringLiteral("TX_MOVTO"), ftString, 5000}});
        return true;
    });
}
