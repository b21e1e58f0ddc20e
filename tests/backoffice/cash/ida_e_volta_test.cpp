#include "backoffice/cash/fm_cad_CAIXA_LANCAMENTO.h"
#include "backoffice/cash/fm_cad_CAIXA_LANC_RATEIO.h"
#include "tests/backoffice/ida_e_volta.h"

namespace {

using qv::test::CasoIdaEVolta;
using qv::test::IdaEVoltaTest;
using qv::test::caso;

TEST_F(IdaEVoltaTest, CashEntryAndItsApportionmentKeepEveryColumnWhenSavedUnchanged)
{
    // An entry with an apportionment asks for none after its save; were it asked, the
    // apportionment form would fail the test rather than wait for an operator.
    TTelasLancamento telas;
    telas.novoRateio = [](TAmbienteCadastro&, const QString& movto) {
        ADD_FAILURE() << "rateio pedido para " << movto.toStdString();
        return false;
    };
    const auto lancamento = [telas](TAmbienteCadastro& a) -> std::unique_ptr<Tfrm_FormBasicoEdicao> {
        return std::make_unique<Tfrm_cad_CAIXA_LANCAMENTO>(a, tfEdicaoNormal, telas);
    };
    // The entry's whole value on an account that takes entries (one with a parent).
    const auto rateioInteiro = [this](const QString& movto) {
        banco().exec(QStringLiteral("insert into FIN_MOVTO_RATEIO (ID, FIN_MOVTO_ID, FIN_PLCONTA_ID, VL_RATEIO, GEN_SITUACAO_ID) "
                                    "values (%1, %2, (select min(ID) from FIN_PLCONTA where FIN_PLCONTA_ID is not null "
                                    "and GEN_SITUACAO_ID = 1), (select VL_MOVTO from FIN_MOVTO where ID = %2), 1)")
                         .arg(gerar("GEN_FIN_MOVTO_RATEIO_ID"))
                         .arg(movto));
    };
    const CasoIdaEVolta casos[] = {
        // A linked entry is never edited.
        {"lancamento", lancamento, {{QStringLiteral("FL_VINCULADO"), QStringLiteral("0")}}, rateioInteiro},
        // On the entry above, in its open register.
        caso<Tfrm_cad_CAIXA_LANC_RATEIO>("rateio", {{QStringLiteral("FIN_MOVTO_ID"),
                                                     QStringLiteral("(select max(ID) from FIN_MOVTO where FL_VINCULADO = 0)")}}),
    };
    qv::test::IdaEVolta idaEVolta(banco(), ambiente, *presenter);
    for (const CasoIdaEVolta& c : casos) idaEVolta.executar(c);
}

}  // namespace
