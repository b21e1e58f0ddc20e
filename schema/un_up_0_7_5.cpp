#include "schema/un_up_0_7_5.h"

#include "schema/un_up_0_6_0.h"

bool TUp_0_7_5::execute()
{
    return guarded(QStringLiteral("0.7.5"), [&] {
        const TUpSQL sql(db(), ctx().addLog);
        sql.adicionarCampos(QStringLiteral("VORAN_MOVTO"), {{QStringLiteral("FK_CONVENIOTABPRECO"), ftString, 25}});
        return true;
    });
}
