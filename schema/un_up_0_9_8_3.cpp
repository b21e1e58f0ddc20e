/*
 * Adds a long text field to FIN_CAIXA and sets null statuses in FIN_MOVTO to 0, leaving filled
 * ones alone.
 */
#include "schema/un_up_0_9_8_3.h"

#include "schema/un_up_0_6_0.h"

bool TUp_0_9_8_3::execute()
{
    return guarded(QStringLiteral("0.9.8.3"), [&] {
        const TUpSQL sql(db(), ctx().addLog);
        sql.adicionarCampos(QStringLiteral("FIN_CAIXA"), {{QStringLiteral("TX_ANOTACAO"), ftString, 10000}});
        sql.executar(QStringLiteral("update FIN_MOVTO set FL_STATUS = 0 where FL_STATUS is null"));
        return true;
    });
}
