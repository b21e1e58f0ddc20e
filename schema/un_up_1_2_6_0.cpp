#include "schema/un_up_1_2_6_0.h"

#include "schema/un_up_comum.h"

using namespace Qt::StringLiterals;

bool TUp_1_2_6_0::execute()
{
    return guarded(u"1.2.6.0"_s, [&] {
        const TUpComandos sql(ctx());
        sql.adicionarCampos(u"VORAN_MOVTO"_s, {{u"FL_TOLERANCIA"_s, ftBoolean}});
        sql.executar(u"update VORAN_MOVTO set FL_TOLERANCIA = 0 where FL_TOLERANCIA is null"_s);
        sql.adicionarCampos(u"VORAN_TABPRECOHORARIO"_s, {{u"FL_TOLERANCIA"_s, ftBoolean}});
        // Account 6 of the plan, casual parking revenue.
        sql.executar(u"update VORAN_TABPRECOHORARIO set FK_PLCONTA = 'I000000000000000000000006' "
                     "where FK_PLCONTA is null"_s);
        // A free band that starts at the entry is the tolerance band.
        sql.executar(u"update VORAN_TABPRECOHORARIO set FL_TOLERANCIA = 1 "
                     "where HR_INICIO = '00:00:00' and VL_TABPRECOHORARIO = 0"_s);
        sql.executar(u"update VORAN_TABPRECOHORARIO set FL_TOLERANCIA = 0 where FL_TOLERANCIA is null"_s);
        sql.inserirParametro(u"FL_EXIGIRANOTACAOBAIXATOLERANCIA"_s, {{u"FL_PARAMFLAG"_s, 0}});
        return true;
    });
}
