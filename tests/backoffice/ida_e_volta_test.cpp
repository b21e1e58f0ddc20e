#include "backoffice/fm_cad_ACSSMARTCARD.h"
#include "backoffice/fm_cad_CONTATOENTIDADE.h"
#include "backoffice/fm_cad_EMAILENTIDADE.h"
#include "backoffice/fm_cad_HISTORICOENTIDADE.h"
#include "backoffice/fm_cad_TELEFONEENTIDADE.h"
#include "backoffice/fm_cad_VORAN_BLOQUEIO.h"
#include "backoffice/fm_cad_VORAN_CONTRATO.h"
#include "backoffice/fm_cad_VORAN_CONTRATO_SMARTCARD.h"
#include "backoffice/fm_cad_VORAN_CONTRATO_VEICULO.h"
#include "backoffice/fm_cad_endereco_entidade.h"
#include "backoffice/fm_cad_entidade.h"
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
    IdaEVoltaTest()
    {
        qv::test::widgetApp();
        abrirCaixas(idLogado.toLongLong());
    }
};

TEST_F(IdaEVoltaTest, EveryRegistrationKeepsEveryColumnWhenSavedUnchanged)
{
    const CasoIdaEVolta casos[] = {
        caso<Tfrm_cad_VORAN_BLOQUEIO>("bloqueio"),
        caso<Tfrm_cad_ACSSMARTCARD>("cartao", {{QStringLiteral("NU_SMARTCARD"), QStringLiteral("'0012345678'")}}),
        caso<Tfrm_cad_entidade>("pessoa", {{QStringLiteral("ENTIDADETIPO.FK_TIPOENTIDADE"),
                                            QStringLiteral("(select first 1 HANDLE25 from TIPOENTIDADE)")}}),
        caso<Tfrm_cad_endereco_entidade>("endereco"),
        caso<Tfrm_cad_EMAILENTIDADE>("email", {{QStringLiteral("DE_EMAIL"), QStringLiteral("'a@b.com'")}}),
        caso<Tfrm_cad_TELEFONEENTIDADE>("telefone"),
        caso<Tfrm_cad_CONTATOENTIDADE>("contato"),
        caso<Tfrm_cad_HISTORICOENTIDADE>("historico"),
        // The credentialed person is the contract's.
        caso<Tfrm_cad_VORAN_CONTRATO>("contrato", {{QStringLiteral("ACS_CREDENCIADO.PES_PESSOA_ID"),
                                                    QStringLiteral("(select max(ID) from ENTIDADE)")}}),
        caso<Tfrm_cad_VORAN_CONTRATO_VEICULO>("veiculo do contrato"),
        caso<Tfrm_cad_VORAN_CONTRATO_SMARTCARD>("cartao do contrato"),
    };
    qv::test::IdaEVolta idaEVolta(banco(), ambiente, *presenter);
    for (const CasoIdaEVolta& c : casos) idaEVolta.executar(c);
}

}  // namespace
