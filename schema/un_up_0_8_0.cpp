/*
 * Adds the NM_CONDUTOR text of up to 100 characters to VORAN_CONTRATO_VEICULO, with no fill for
 * existing rows.
 */
#include "schema/un_up_0_8_0.h"

#include "schema/un_up_0_6_0.h"

bool TUp_0_8_0::execute()
{
    return guarded(QStringLiteral("0.8.0"), [&] {
        const TUpSQL sql(db(), ctx().addLog);
        sql.adicionarCampos(QStringLiteral("VORAN_CONTRATO_VEICULO"),
                            {{QStringLiteral("NM_CONDUTOR"), ftString, 100, true}});
        return true;
    });
}
