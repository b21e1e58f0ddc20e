/*
 * Adds NU_LOTERPS to both cash registers and movements, and a type to financial entries.
 */
#include "schema/un_up_1_1_3.h"

#include "schema/un_up_comum.h"

using namespace Qt::StringLiterals;

bool TUp_1_1_3::execute()
{
    return guarded(u"1.1.3"_s, [&] {
        const TUpComandos sql(ctx());
        sql.adicionarCampos(u"FIN_CAIXA"_s, {{u"NU_LOTERPS"_s, ftInteger}});
        sql.adicionarCampos(u"FIN_MOVTO"_s, {{u"TP_LANCAMENTO"_s, ftInteger}});
        sql.adicionarCampos(u"VORAN_MOVTO"_s, {{u"NU_LOTERPS"_s, ftInteger}});
        // The parameter holds fixed key 1, built by upChaveFixa, not looked up.
        sql.inserirParametro(u"PK_TABELAPRECOCARTAOPERDIDO"_s, {{u"CD_PARAMHANDLE25"_s, upChaveFixa(1)}});
        return true;
    });
}
