/*
 * Adds a municipal registration to the company and customer and RPS data to the movement, then
 * creates NFS_CURITIBA.
 */
#include "schema/un_up_1_1_2.h"

#include "schema/un_up_comum.h"

using namespace Qt::StringLiterals;

bool TUp_1_1_2::execute()
{
    return guarded(u"1.1.2"_s, [&] {
        const TUpComandos sql(ctx());
        sql.adicionarCampos(u"EMPRESA"_s, {{u"NU_INSC_MUNICIPAL"_s, ftString, 20}});
        sql.adicionarCampos(u"VORAN_MOVTO"_s, {{u"NM_CLIENTE"_s, ftString, 100},
                                               {u"NU_CPF_CNPJ"_s, ftString, 15},
                                               {u"NU_RPS"_s, ftInteger},
                                               {u"NU_SERIERPS"_s, ftString, 10}});
        // Number and series are required here but optional on the movement, which may have no RPS;
        // both series fields take 10 characters.
        sql.criarTabela(u"NFS_CURITIBA"_s, {{u"NU_RPS"_s, ftInteger, 0, true}, {u"NU_SERIERPS"_s, ftString, 10, true}});
        return true;
    });
}
