#include "schema/un_up_1_1_0_0.h"

#include "schema/un_up_comum.h"

using namespace Qt::StringLiterals;

// The cash-register renames and moves that this version once made meet the financial
// builder's FIN_CAIXA and FIN_CAIXAOPERADOR, which always exist by now; only the key
// counters follow the rename.
bool TUp_1_1_0_0::execute()
{
    return guarded(u"1.1.0.0"_s, [&] {
        const TUpComandos sql(ctx());
        sql.executar(u"update CONTADOR set NM_TABELA = 'FIN_CAIXAOPERADOR' where NM_TABELA = 'FIN_CAIXA'"_s);
        sql.adicionarObrigatorio(u"VORAN_TABELAPRECO"_s, {u"NU_VIASTICKETENTRADA"_s, ftInteger}, u"1"_s);
        sql.adicionarObrigatorio(u"VORAN_TABELAPRECO"_s, {u"NU_VIASTICKETSAIDA"_s, ftInteger}, u"2"_s);
        return true;
    });
}
