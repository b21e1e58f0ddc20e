/*
 * Replaces null history texts in FIN_MOVTO first and only then makes the field mandatory, as
 * remaining nulls would break that rule.
 */
#include "schema/un_up_0_9_8.h"

#include "schema/un_up_0_6_0.h"

bool TUp_0_9_8::execute()
{
    return guarded(QStringLiteral("0.9.8"), [&] {
        const TUpSQL sql(db(), ctx().addLog);
        sql.executar(QStringLiteral("update FIN_MOVTO set DE_HISTORICO = '' where DE_HISTORICO is null"));
        sql.exigirCampo(QStringLiteral("FIN_MOVTO"), QStringLiteral("DE_HISTORICO"));
        return true;
    });
}
