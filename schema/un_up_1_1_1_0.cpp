/*
 * Adds the mandatory integer FL_AUTOMATICO to FIN_CAIXA_OBS, handing over 0 as its value.
 */
#include "schema/un_up_1_1_1_0.h"

#include "schema/un_up_comum.h"

using namespace Qt::StringLiterals;

bool TUp_1_1_1_0::execute()
{
    return guarded(u"1.1.1.0"_s, [&] {
        const TUpComandos sql(ctx());
        sql.adicionarObrigatorio(u"FIN_CAIXA_OBS"_s, {u"FL_AUTOMATICO"_s, ftInteger}, u"0"_s);
        return true;
    });
}
