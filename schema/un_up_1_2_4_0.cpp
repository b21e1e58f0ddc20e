#include "schema/un_up_1_2_4_0.h"

#include "core/un_dbfuncoesFIB.h"
#include "schema/un_up_comum.h"

using namespace Qt::StringLiterals;

namespace {

// The latest entry over the vehicles of all contracts of each credentialed person. Row by
// row: an error stops the step, which then runs again at the next start.
bool registrarUltimoAcesso(const TUpComandos& sql)
{
    const auto acessos = sql.db().getNovoDataSetSelectAberto(
        u"select vc.ACS_CREDENCIADO_ID, max(m.DH_ENTRADA) as DH_ULT_ACESSO "
        "from VORAN_CONTRATO_VEICULO cv "
        "join VORAN_CONTRATO vc on vc.FK_CONTRATO = cv.FK_CONTRATO "
        "join VORAN_MOVTO m on m.FK_CONTRATO_VEICULO = cv.HANDLE25 "
        "where vc.ACS_CREDENCIADO_ID is not null "
        "group by vc.ACS_CREDENCIADO_ID"_s,
        true);
    if (!acessos) return true;
    for (acessos->first(); !acessos->eof(); acessos->next()) {
        const bool gravou = sql.executar(u"update ACS_CREDENCIADO set DH_ULT_ACESSO = :DH where ID = :ID"_s,
                                         {{u"DH"_s, acessos->fieldByName(u"DH_ULT_ACESSO"_s)},
                                          {u"ID"_s, acessos->fieldByName(u"ACS_CREDENCIADO_ID"_s)}});
        if (!gravou) return false;
    }
    return true;
}

}  // namespace

bool TUp_1_2_4_0::execute()
{
    return guarded(u"1.2.4.0"_s, [&] {
        const TUpComandos sql(ctx());
        sql.adicionarCampos(u"ACS_CREDENCIADO"_s, {{u"DH_ULT_ACESSO"_s, ftDateTime}});
        if (!registrarUltimoAcesso(sql)) return false;
        db().addFieldfk(u"FK_FIN_MVT_ENTIDADE"_s, u"FIN_MOVTO"_s, u"FK_ENTIDADE"_s, u"ENTIDADE"_s, u"HANDLE25"_s,
                        ftString, 25, false);
        sql.adicionarObrigatorio(u"ACS_CREDENCIADO"_s, {u"GEN_SITUACAO_ID"_s, ftLargeint}, u"1"_s);
        db().addForeignKey(u"FK_ACS_CRED_GEN_SIT"_s, u"ACS_CREDENCIADO"_s, u"GEN_SITUACAO_ID"_s, u"GEN_SITUACAO"_s,
                           u"ID"_s);
        return true;
    });
}
