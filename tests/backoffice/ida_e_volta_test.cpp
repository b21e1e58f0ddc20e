#include "backoffice/fm_cad_ACSSMARTCARD.h"
#include "backoffice/fm_cad_CAIXAGERAL.h"
#include "backoffice/fm_cad_CAIXA_LANCAMENTO.h"
#include "backoffice/fm_cad_CAIXA_LANC_RATEIO.h"
#include "backoffice/fm_cad_CONTATOENTIDADE.h"
#include "backoffice/fm_cad_EMAILENTIDADE.h"
#include "backoffice/fm_cad_HISTORICOENTIDADE.h"
#include "backoffice/fm_cad_TELEFONEENTIDADE.h"
#include "backoffice/fm_cad_VORAN_BLOQUEIO.h"
#include "backoffice/fm_cad_VORAN_CONTRATO.h"
#include "backoffice/fm_cad_VORAN_CONTRATO_SMARTCARD.h"
#include "backoffice/fm_cad_VORAN_CONTRATO_VEICULO.h"
#include "backoffice/fm_cad_empresa.h"
#include "backoffice/fm_cad_endereco_entidade.h"
#include "backoffice/fm_cad_entidade.h"
#include "backoffice/fm_cad_plano_conta.h"
#include "backoffice/fm_cad_usuario.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/backoffice/ida_e_volta.h"
#include "tests/support/widget_app.h"

namespace {

using qv::test::CasoIdaEVolta;

template <class J>
CasoIdaEVolta caso(const char* nome, std::map<QString, QString> valores = {})
{
    return {nome, [](TAmbienteCadastro& a) -> std::unique_ptr<Tfrm_FormBasicoEdicao> {
                return std::make_unique<J>(a, tfEdicaoNormal);
            },
            std::move(valores)};
}

class IdaEVoltaTest : public qv::test::CadastroTest {
protected:
    IdaEVoltaTest() { qv::test::widgetApp(); }
};

TEST_F(IdaEVoltaTest, EveryRegistrationKeepsEveryColumnWhenSavedUnchanged)
{
    const QString cpf = QStringLiteral("'52998224725'");
    const CasoIdaEVolta casos[] = {
        caso<Tfrm_cad_VORAN_BLOQUEIO>("bloqueio"),
        caso<Tfrm_cad_ACSSMARTCARD>("cartao", {{QStringLiteral("NU_SMARTCARD"), QStringLiteral("'0012345678'")}}),
        caso<Tfrm_cad_entidade>("pessoa", {{QStringLiteral("NU_CPF_CNPJ"), cpf}}),
        caso<Tfrm_cad_endereco_entidade>("endereco"),
        caso<Tfrm_cad_EMAILENTIDADE>("email", {{QStringLiteral("DE_EMAIL"), QStringLiteral("'a@b.com'")}}),
        caso<Tfrm_cad_TELEFONEENTIDADE>("telefone"),
        caso<Tfrm_cad_CONTATOENTIDADE>("contato"),
        caso<Tfrm_cad_HISTORICOENTIDADE>("historico"),
        caso<Tfrm_cad_empresa>("empresa", {{QStringLiteral("NU_CNPJ"), QStringLiteral("'11222333000181'")}}),
        caso<Tfrm_cad_usuario>("usuario"),
        caso<Tfrm_cad_VORAN_CONTRATO>("contrato"),
        caso<Tfrm_cad_VORAN_CONTRATO_VEICULO>("veiculo do contrato"),
        caso<Tfrm_cad_VORAN_CONTRATO_SMARTCARD>("cartao do contrato"),
        caso<Tfrm_cad_CAIXAGERAL>("caixa geral"),
        caso<Tfrm_cad_CAIXA_LANCAMENTO>("lancamento"),
        caso<Tfrm_cad_CAIXA_LANC_RATEIO>("rateio"),
        caso<Tfrm_cad_plano_conta>("plano de contas"),
    };
    qv::test::IdaEVolta idaEVolta(banco(), ambiente, *presenter);
    for (const CasoIdaEVolta& c : casos) idaEVolta.executar(c);
}

}  // namespace
