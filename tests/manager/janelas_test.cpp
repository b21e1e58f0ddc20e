// Every window of both programs, opened as its launcher opens it: at its natural size it fits a
// 1366x768 screen (with a title bar and a panel), and its title follows "system name - form name".
#include "backoffice/cash/fm_CaixaGeral.h"
#include "backoffice/cash/fm_FechamentoCaixa.h"
#include "backoffice/cash/fm_baixa_lancamento.h"
#include "backoffice/cash/fm_cad_CAIXA.h"
#include "backoffice/cash/fm_cad_CAIXAGERAL.h"
#include "backoffice/cash/fm_cad_CAIXA_LANCAMENTO.h"
#include "backoffice/cash/fm_cad_CAIXA_LANC_RATEIO.h"
#include "backoffice/cash/fm_cad_plano_conta.h"
#include "backoffice/cash/fm_cons_plano_contas.h"
#include "backoffice/cash/fm_pesq_CAIXAGERAL.h"
#include "backoffice/cash/fm_pesq_CAIXA_LANCAMENTO.h"
#include "backoffice/parking/fm_PESQ_VORAN_BLOQUEIO.h"
#include "backoffice/parking/fm_cad_ACSSMARTCARD.h"
#include "backoffice/parking/fm_cad_VORAN_BLOQUEIO.h"
#include "backoffice/parking/fm_cad_VORAN_CONTRATO.h"
#include "backoffice/parking/fm_cad_VORAN_CONTRATO_SMARTCARD.h"
#include "backoffice/parking/fm_cad_VORAN_CONTRATO_VEICULO.h"
#include "backoffice/parking/fm_cad_faturamentovoran.h"
#include "backoffice/parking/fm_cad_validade.h"
#include "backoffice/parking/fm_cad_voran_movto.h"
#include "backoffice/parking/fm_pesq_CONTRATO.h"
#include "backoffice/parking/fm_pesq_VORAN_MOVTO.h"
#include "backoffice/parking/fm_pesq_VORAN_TABPRECOHORARIO.h"
#include "backoffice/people/fm_cad_CONTATOENTIDADE.h"
#include "backoffice/people/fm_cad_EMAILENTIDADE.h"
#include "backoffice/people/fm_cad_HISTORICOENTIDADE.h"
#include "backoffice/people/fm_cad_TELEFONEENTIDADE.h"
#include "backoffice/people/fm_cad_empresa.h"
#include "backoffice/people/fm_cad_endereco_entidade.h"
#include "backoffice/people/fm_cad_entidade.h"
#include "backoffice/people/fm_cad_usuario.h"
#include "backoffice/people/fm_pesq_CONTATOENTIDADE.h"
#include "backoffice/people/fm_pesq_EMAILENTIDADE.h"
#include "backoffice/people/fm_pesq_HISTORICOENTIDADE.h"
#include "backoffice/people/fm_pesq_TELEFONEENTIDADE.h"
#include "backoffice/people/fm_pesq_empresa.h"
#include "backoffice/people/fm_pesq_entidade.h"
#include "backoffice/people/fm_pesq_usuario.h"
#include "backoffice/reports/fm_relFINFechamentoCaixa.h"
#include "backoffice/reports/fm_relVORANFaturamentoMes.h"
#include "backoffice/reports/fm_relVORANMovtoPeriodo.h"
#include "manager/fm_cad_VORAN_TABELAPRECO.h"
#include "manager/fm_cad_generico.h"
#include "manager/fm_cad_perfilusuario.h"
#include "manager/fm_main.h"
#include "manager/fm_qvp_cad_equipamento.h"
#include "manager/fm_relFINLancamentos.h"
#include "manager/fm_relPagantesDoPeriodo.h"
#include "manager/fm_relVORANEstatisticaAcesso.h"
#include "manager/fm_relVORANFaturamentoDia.h"
#include "manager/fm_rel_credenciado.h"
#include "services/un_ImpressaoRecibos.h"
#include "terminal/fm_CMD.h"
#include "terminal/fm_DadosCliente.h"
#include "terminal/fm_MonitoramentoPatio.h"
#include "terminal/fm_login.h"
#include "terminal/fm_sobre.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/backoffice/servicos_movto_teste.h"
#include "tests/support/impressora_buffer.h"
#include "tests/support/widget_app.h"

#include <QApplication>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Used both to build the windows and to check their titles, so the prefix compared is the very
// text that was handed in.
const QString kSistema = QStringLiteral("Sistema para Gestão de Estacionamento");
// A 1366x768 desk screen less a 40-pixel panel, and a 30-pixel title bar over the window.
constexpr int kLarguraTela = 1366;
// Comes to 698 pixels, the greatest height a window may have without its frame. The width has no
// such deduction.
constexpr int kAlturaUtil = 768 - 40 - 30;

// CadastroTest is the first base, so its database, security object and logged user already exist
// when ServicosMovtoTeste is initialised from them. Swapping the bases would pass on members not
// yet constructed.
class JanelasTest : public qv::test::CadastroTest, protected qv::test::ServicosMovtoTeste {
protected:
    JanelasTest()
        : ServicosMovtoTeste(banco().db(), instalacao.funcoes(), parametros, seg, idLogado.toLongLong())
    {
        qv::test::widgetApp();
        // Windows built from ambiente can take the system name from here. It has to be the same
        // text the test looks for at the start of each title.
        ambiente.nomeSistema = kSistema;
    }

    using Fabrica = std::function<std::unique_ptr<QWidget>(QWidget* dono)>;

    // Makes a factory for a registration screen of type W. Nothing is built until the factory is
    // called with an owner, so the table of windows can be filled without creating a widget. The
    // captured fixture must outlive the factory. Detail screens are listed with tfEdicaoSimples,
    // the others with the default tfEdicaoNormal.
    template <class W>
    Fabrica cadastro(TTipoForm tipo = tfEdicaoNormal)
    {
        return [this, tipo](QWidget* dono) { return std::make_unique<W>(ambiente, tipo, dono); };
    }
    // As cadastro(), for search screens, whose constructors take no form type.
    template <class W>
    Fabrica pesquisa()
    {
        return [this](QWidget* dono) { return std::make_unique<W>(ambiente, dono); };
    }
    // For reports that take a page header. An empty one is enough here, since the window is only
    // measured and its title read, and no report is printed.
    template <class W>
    Fabrica relatorio()
    {
        return [this](QWidget* dono) { return std::make_unique<W>(ambiente, TCabecalhoRelatorio{}, dono); };
    }
    // For reports that take an identity in place of the header. The identity carries the system
    // name, so it is given the same constant that the title check uses.
    template <class W>
    Fabrica relatorioAdm()
    {
        return [this](QWidget* dono) { return std::make_unique<W>(ambiente, TIdentidadeRelatorio{kSistema, {}}, dono); };
    }

    qv::test::ImpressoraBuffer impressora;
    // Refers to the printer above and so must be declared after it. The callback receives a
    // duration and returns at once, so a pause requested through it costs the test no time.
    TImpressaoRecibos impressao{impressora.impressora(), [](std::chrono::milliseconds) {}};
    // Gives the login window a folder of its own, so it neither reads nor changes the settings of
    // the machine running the test. The folder is removed with the fixture.
    QTemporaryDir conf;
};

TEST_F(JanelasTest, EveryWindowFitsTheDeskScreenAndIsTitledSystemNameDashFormName)
{
    // Each row holds a label for failure messages, a factory and, where the exact form name
    // matters, that name. Constructors that fit none of the four helpers get a lambda of their
    // own. A new window is covered only once it has a row here.
    const struct {
        const char* nome;
        Fabrica abrir;
        QString formulario;  // the name after the dash; empty: any non-blank name
    } janelas[] = {
        // Registrations.
        {"person", cadastro<Tfrm_cad_entidade>(), {}},
        {"company", cadastro<Tfrm_cad_empresa>(), {}},
        {"user", cadastro<Tfrm_cad_usuario>(tfEdicaoSimples), {}},
        {"address", cadastro<Tfrm_cad_endereco_entidade>(tfEdicaoSimples), {}},
        {"contact", cadastro<Tfrm_cad_CONTATOENTIDADE>(tfEdicaoSimples), {}},
        {"e-mail", cadastro<Tfrm_cad_EMAILENTIDADE>(tfEdicaoSimples), {}},
        {"history", cadastro<Tfrm_cad_HISTORICOENTIDADE>(tfEdicaoSimples), {}},
        {"telephone", cadastro<Tfrm_cad_TELEFONEENTIDADE>(tfEdicaoSimples), {}},
        {"contract", cadastro<Tfrm_cad_VORAN_CONTRATO>(), {}},
        {"contract vehicle", cadastro<Tfrm_cad_VORAN_CONTRATO_VEICULO>(tfEdicaoSimples), {}},
        {"contract card", cadastro<Tfrm_cad_VORAN_CONTRATO_SMARTCARD>(tfEdicaoSimples), {}},
        {"vehicle block", cadastro<Tfrm_cad_VORAN_BLOQUEIO>(), {}},
        {"access card", cadastro<Tfrm_cad_ACSSMARTCARD>(), {}},
        {"general register", cadastro<Tfrm_cad_CAIXAGERAL>(tfEdicaoSimples), {}},
        {"cash entry", [this](QWidget* d) { return std::make_unique<Tfrm_cad_CAIXA_LANCAMENTO>(ambiente, tfEdicaoNormal, TTelasLancamento{}, d); }, {}},
        {"apportionment", cadastro<Tfrm_cad_CAIXA_LANC_RATEIO>(tfEdicaoSimples), {}},
        {"account", cadastro<Tfrm_cad_plano_conta>(tfEdicaoSimples), {}},
        {"price table", cadastro<qv::adm::Tfrm_cad_VORAN_TABELAPRECO>(), {}},
        {"hour band", cadastro<qv::adm::Tfrm_cad_VORAN_TABPRECOHORARIO>(tfEdicaoSimples), {}},
        {"profile", cadastro<qv::adm::Tfrm_cad_perfilusuario>(), {}},
        {"equipment", cadastro<qv::adm::Tfrm_QVP_cad_equipamento>(), {}},
        {"make", cadastro<qv::adm::Tfrm_cad_marca>(), {}},
        {"colour", [this](QWidget* d) { return std::make_unique<qv::adm::Tfrm_cad_generico>(ambiente, qv::adm::TMembroGenerico::Cor, tfEdicaoNormal, nullptr, d); }, {}},
        {"movement",
         [this](QWidget* d) {
             // The payment methods are passed as a function, so they are read when the screen asks
             // for them. The three empty members are left unset, as the window is opened but not
             // operated.
             return std::make_unique<Tfrm_cad_voran_movto>(
                 ambiente, tfEdicaoNormal,
                 TDependenciasMovto{manual, [this] { return consulta.formasPagamento(); }, {}, {}, {}}, d);
         },
         {}},
        // Searches.
        {"person search", pesquisa<Tfrm_pesq_entidade>(), {}},
        {"company search", pesquisa<Tfrm_pesq_empresa>(), {}},
        {"user search", pesquisa<Tfrm_pesq_usuario>(), {}},
        {"contact search", pesquisa<Tfrm_pesq_CONTATOENTIDADE>(), {}},
        {"e-mail search", pesquisa<Tfrm_pesq_EMAILENTIDADE>(), {}},
        {"history search", pesquisa<Tfrm_pesq_HISTORICOENTIDADE>(), {}},
        {"telephone search", pesquisa<Tfrm_pesq_TELEFONEENTIDADE>(), {}},
        {"contract search", pesquisa<Tfrm_pesq_CONTRATO>(), {}},
        {"block search", pesquisa<Tfrm_pesq_VORAN_BLOQUEIO>(), {}},
        {"movement search", pesquisa<Tfrm_pesq_VORAN_MOVTO>(), {}},
        {"general register search", pesquisa<Tfrm_pesq_CAIXAGERAL>(), {}},
        {"cash entry search", pesquisa<TfRm_pesq_CAIXA_LANCAMENTO>(), {}},
        {"price table search", pesquisa<qv::adm::Tfrm_pesq_VORAN_TABELAPRECO>(), {}},
        {"profile search", pesquisa<qv::adm::Tfrm_pesq_perfilusuario>(), {}},
        {"equipment search", pesquisa<qv::adm::Tfrm_qvp_pesq_equipamento>(), {}},
        {"colour search", [this](QWidget* d) { return std::make_unique<qv::adm::Tfrm_pesq_generico>(ambiente, qv::adm::TMembroGenerico::Cor, d); }, {}},
        {"hour band search",
         [this](QWidget* d) {
             // Besides the environment, this search takes the names of a screen and a function,
             // here those for viewing movements. That is why pesquisa<>() cannot build it.
             return std::make_unique<Tfrm_pesq_VORAN_TABPRECOHORARIO>(ambiente, QStringLiteral("FRM_CAD_VORAN_MOVTO"),
                                                                       QStringLiteral("FN_CAD_VORAN_MOVTO_VISUALIZAR"), d);
         },
         {}},
        // Cash screens.
        {"general register screen",
         [this](QWidget* d) {
             // Gets the real cash service and the buffered printer; the remaining dependencies
             // stay empty, since no button is pressed here.
             return std::make_unique<Tfrm_CaixaGeral>(
                 ambiente, TDependenciasCaixaGeral{financeiro, &impressora.impressora(), {}, {}, {}, {}, {}, {}, {}, {}}, d);
         },
         {}},
        {"closing", [this](QWidget* d) { return std::make_unique<Tfrm_FechamentoCaixa>(ambiente, nullptr, TTelasFechamentoCaixa{}, d); }, {}},
        {"plan of accounts", [this](QWidget* d) { return std::make_unique<Tfrm_cons_plano_contas>(ambiente, TTelasPlanoContas{}, d); }, {}},
        {"settlement",
         [this](QWidget* d) {
             // The payment methods are fetched when the factory runs, not when the table is built,
             // so the database is read only once this row's turn comes. The amount of 50 merely
             // gives the window something to settle.
             return std::make_unique<Tfrm_Baixa_Lancamento>(ambiente, consulta.formasPagamento(), qv::Currency::fromInt(50), d);
         },
         QStringLiteral("Baixa de lançamento Financiero.")},
        {"operator register opening",
         [](QWidget* d) { return std::make_unique<Tfrm_AberturaCaixa>(QStringLiteral("ADMIN"), QDateTime::currentDateTime(), d); },
         QStringLiteral("Abertura de caixa do operador")},
        {"operator register note", [](QWidget* d) { return std::make_unique<Tfrm_AnotacaoCaixa>(d); },
         QStringLiteral("Cadastro de anotações de caixa")},
        {"new validity", [this](QWidget* d) { return std::make_unique<Tfrm_cad_validade>(ambiente, 1, d); }, {}},
        {"billing item", [](QWidget* d) { return std::make_unique<Tfrm_cad_faturamentovoran>(d); }, {}},
        // Reports.
        {"cash closing report", relatorio<Tfrm_relFINFechamentoCaixa>(), {}},
        {"monthly billing report", relatorio<Tfrm_relVORANFaturamentoMes>(), {}},
        {"access report", relatorio<Tfrm_relVORANMovtoPeriodo>(), {}},
        {"entries report", relatorioAdm<Tfrm_relFINLancamento>(), {}},
        {"payers report", relatorioAdm<Tfrm_relPagantesDoPeriodo>(), {}},
        {"access statistics", relatorioAdm<Tfrm_relVORANEstatisticaAcesso>(), {}},
        {"daily billing report", relatorioAdm<Tfrm_relVORANFaturamentoDia>(), {}},
        {"credential report", relatorioAdm<Tfrm_rel_credenciado>(), {}},
        // The terminal's own windows.
        {"login", [this](QWidget* d) { return std::make_unique<Tfrm_login>(seg, kSistema, conf.path(), TLogLogin{}, d); }, {}},
        {"command list", [this](QWidget* d) { return std::make_unique<Tfrm_CMD>(seg, kSistema, d); }, {}},
        {"customer data", [this](QWidget* d) { return std::make_unique<Tfrm_DadosCliente>(seg, kSistema, banco().db(), d); }, {}},
        {"patio monitor", [this](QWidget* d) { return std::make_unique<Tfrm_MonitoramentoPatio>(banco().db(), impressao, d); },
         QStringLiteral("Relatório de monitoramento de patio")},
    };

    // The programs open their dialogs over a window of the framework, which gives the system name.
    Tfrm_FormBase dono(seg, kSistema);
    // The windows are opened one at a time. The trace names the row, because a failed size or
    // title check would not otherwise say which window it concerns.
    for (const auto& j : janelas) {
        SCOPED_TRACE(j.nome);
        // The unique_ptr destroys the window at the end of each pass, before its owner. A Qt child
        // removes itself from its parent when deleted, so the owner does not delete it a second
        // time.
        const std::unique_ptr<QWidget> janela = j.abrir(&dono);
        janela->show();
        // Lets the pending show and layout events run. Read before that, the size could still be
        // the one from before the layout settled.
        QApplication::processEvents();
        // Takes the larger value in each direction, so a window cannot pass by being smaller than
        // its own minimum. A size of 900x500 with a minimum of 1000x400 counts as 1000x500.
        const QSize tamanho = janela->size().expandedTo(janela->minimumSize());
        EXPECT_LE(tamanho.width(), kLarguraTela) << tamanho.width() << "x" << tamanho.height();
        EXPECT_LE(tamanho.height(), kAlturaUtil) << tamanho.width() << "x" << tamanho.height();
        // A window without a frame (the login) shows no title.
        if (janela->windowFlags().testFlag(Qt::FramelessWindowHint)) continue;
        const QString titulo = janela->windowTitle();
        // Ends the whole test on failure, because the next step cuts the title at a fixed position
        // and would return a meaningless name without this prefix.
        ASSERT_TRUE(titulo.startsWith(kSistema + QStringLiteral(" - "))) << titulo.toStdString();
        // The 3 is the length of " - ". What remains is the form name alone.
        const QString formulario = titulo.mid(kSistema.size() + 3);
        // Trimmed first, so a title that ends in nothing but spaces after the dash fails too.
        EXPECT_FALSE(formulario.trimmed().isEmpty()) << titulo.toStdString();
        // Exact names are demanded only from rows that give one; for the others the check above is
        // enough.
        if (!j.formulario.isEmpty()) {
            EXPECT_EQ(formulario, j.formulario);
        }
        // Frameless windows skip this through the continue above; they leave the screen when the
        // unique_ptr destroys them at the end of the pass.
        janela->hide();
    }

    // The about box is no window of the framework: its caption stands alone, over any owner.
    Tfrm_sobre sobre(&dono);
    // The box is a local object with dono as its parent. It is declared after dono and so
    // destroyed first; the other way round, the parent would try to delete an object on the stack.
    sobre.show();
    QApplication::processEvents();
    EXPECT_EQ(sobre.windowTitle(), QStringLiteral("Sobre o Quadrivo"));
    // Reads the plain size, without the widening to the minimum that the loop applies.
    EXPECT_LE(sobre.width(), kLarguraTela);
    EXPECT_LE(sobre.height(), kAlturaUtil);
}

}  // namespace
