/*
 * Opens each registration screen of the administration program on a record, saves it unchanged and
 * checks that no column was altered, as the test's name states. The work is done by a shared
 * runner; this code supplies the table of cases, each a name with a factory for its screen and,
 * where needed, column values to use. The fixture selects the administration system before any
 * case runs.
 */
#include "backoffice/cash/fm_cad_plano_conta.h"
#include "backoffice/people/fm_cad_empresa.h"
#include "backoffice/people/fm_cad_usuario.h"
#include "manager/cadastros_genericos.h"
#include "manager/fm_cad_VORAN_TABELAPRECO.h"
#include "manager/fm_cad_generico.h"
#include "manager/fm_cad_perfilusuario.h"
#include "manager/fm_qvp_cad_equipamento.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/backoffice/ida_e_volta.h"
#include "tests/support/widget_app.h"

namespace {

using qv::adm::TMembroGenerico;
using qv::adm::Tfrm_cad_generico;
using qv::adm::Tfrm_cad_marca;
using qv::adm::Tfrm_cad_perfilusuario;
using qv::adm::Tfrm_cad_VORAN_TABELAPRECO;
using qv::adm::Tfrm_cad_VORAN_TABPRECOHORARIO;
using qv::adm::Tfrm_QVP_cad_equipamento;
using qv::test::CasoIdaEVolta;
using qv::test::caso;

// Makes a case for the generic screen, which serves several tables and needs the member that
// selects one. The member is captured by value because the factory is called after this function
// has returned.
CasoIdaEVolta generico(const char* nome, TMembroGenerico membro)
{
    return {nome, [membro](TAmbienteCadastro& a) -> std::unique_ptr<Tfrm_FormBasicoEdicao> {
                return std::make_unique<Tfrm_cad_generico>(a, membro, tfEdicaoNormal);
            }};
}

// The screens of the administration program.
class IdaEVoltaAdmTest : public qv::test::CadastroTest {
protected:
    IdaEVoltaAdmTest()
    {
        qv::test::widgetApp();
        // Chosen in the constructor, so it already holds when the runner opens the first screen.
        seg.setSistemaID(TQVFSecSistema::kSistemaAdministracao);
    }
};

TEST_F(IdaEVoltaAdmTest, EveryRegistrationKeepsEveryColumnWhenSavedUnchanged)
{
    // Screens that one type argument can describe use caso<>; those sharing the generic class go
    // through generico(). A new registration screen needs a row here to be covered.
    const CasoIdaEVolta casos[] = {
        generico("cor", TMembroGenerico::Cor),
        generico("produto", TMembroGenerico::Produto),
        caso<Tfrm_cad_marca>("marca"),
        generico("modelo", TMembroGenerico::MarcaModelo),
        generico("forma de pagamento", TMembroGenerico::FormaPagamento),
        caso<Tfrm_cad_VORAN_TABELAPRECO>("tabela de preco"),
        caso<Tfrm_cad_VORAN_TABPRECOHORARIO>("faixa de horario"),
        caso<Tfrm_cad_perfilusuario>("perfil"),
        // A controller's parameters as its frame writes them, with values of its own.
        caso<Tfrm_QVP_cad_equipamento>("equipamento", {{QStringLiteral("TX_PARAMS"),
                                                         QStringLiteral("'nm_param\tvl_param\r\n"
                                                                        "NU_IPEQUIPAMENTO\t10.0.0.9\r\n"
                                                                        "NU_LEITORAACESSO\t2\r\n"
                                                                        "NU_LEITORACREDENCIADO\t2\r\n"
                                                                        "NU_PORTA\t3001\r\n"
                                                                        "NU_PORTASERVICO\t6001\r\n"
                                                                        "TP_EXPEDIDORACESSO\t1\r\n"
                                                                        "TP_MODOTRABALHO\t2\r\n"
                                                                        "TX_URLSNAPSHOTDLINK\thttp://cam\r\n'")}}),
        caso<Tfrm_cad_empresa>("empresa"),
        caso<Tfrm_cad_usuario>("usuario"),
        caso<Tfrm_cad_plano_conta>("plano de contas"),
    };
    // One runner serves all the cases, on the same database and environment. It also receives the
    // presenter, so boxes opened by a screen reach the scripted one.
    qv::test::IdaEVolta idaEVolta(banco(), ambiente, *presenter);
    for (const CasoIdaEVolta& c : casos) idaEVolta.executar(c);
}

}  // namespace
