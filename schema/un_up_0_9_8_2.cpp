/*
 * Sets FL_STATUS to 0 on FIN_MOVTO_RATEIO rows where it is null; other values stay.
 */
#include "schema/un_up_0_9_8_2.h"

#include "schema/un_up_0_6_0.h"

bool TUp_0_9_8_2::execute()
{
    return guarded(QStringLiteral("0.9.8.2"), [&] {
        const TUpSQL sql(db(), ctx().addLog);
        sql.executar(QStringLiteral("update FIN_MOVTO_RATEIO set FL_STATUS = 0 where FL_STATUS is null"));
        return true;
    });
}
