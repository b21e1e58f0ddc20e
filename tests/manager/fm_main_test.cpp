/*
 * Tests the administration program's main window: its menu tree, its opening size, the check made
 * at start-up, and the set-up of printer and card reader from the INI settings. The fixture builds
 * the window through abrir(), handing it the database, a printer held in a buffer and a factory
 * that makes a counting reader. Settings have to be written with setIni() before abrir(), because
 * the results are read as soon as the window has been constructed. Message boxes go to a scripted
 * presenter, so a test can read their texts and no box waits for a user.
 */
#include "manager/fm_main.h"

#include "core/un_QVFSegSistema.h"
#include "platform/ui/msgbox.h"
#include "services/acs_smartcard/un_ACSSMARTCARD.h"
#include "tests/services/acesso_fixture.h"
#include "tests/support/impressora_buffer.h"
#include "tests/support/telas.h"
#include "tests/support/textos_mostrados.h"
#include "tests/support/widget_app.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

namespace {

using qv::adm::Tfrm_main;

// A reader that counts its starts.
class LeitoraTeste final : public TACSSMARTCARD {
public:
    // Counts instead of touching hardware, so a test can tell a reader that was created but not
    // started (0) from one started twice (2).
    void iniciar() override { ++inicios; }
    int inicios = 0;
};

// Holds what the window depends on, next to the window itself. The window comes last among the
// members, so it is destroyed first, while the printer, the security object and the presenter
// still exist.
class AdmMainTest : public qv::test::AcessoTest {
protected:
    // Runs before a test body creates a widget, since Qt widgets need an application object.
    AdmMainTest() { qv::test::widgetApp(); }

    // Builds a window from the current settings and keeps it in janela. It does not call show(),
    // so a test that needs the window on screen does that itself. The factory captures the
    // fixture, which therefore has to outlive the window.
    Tfrm_main& abrir()
    {
        qv::adm::TDependenciasAdm dep{TAmbienteCadastro{db(), seg, QStringLiteral("Quadrivo"),
                                                        [] { return QStringLiteral("1"); }},
                                      *funcoes, *parametros, impressora.impressora(), [this] {
                                          auto l = std::make_unique<LeitoraTeste>();
                                          // Keeps a plain pointer for the test while ownership
                                          // leaves with the returned unique_ptr. The pointer must
                                          // not be used once the owner has let the reader go.
                                          leitora = l.get();
                                          return l;
                                      }};
        // On a second call the new window is built before the assignment destroys the old one. A
        // test that opens several windows resets janela in between, so that two never exist
        // together.
        janela = std::make_unique<Tfrm_main>(std::move(dep));
        return *janela;
    }

    QStringList textos() const { return qv::test::textosMostrados(*presenter); }

    // Every entry that can be chosen, as "A > B > C", in menu order.
    static void visiveis(const QList<QAction*>& acoes, const QString& prefixo, QStringList& saida)
    {
        for (QAction* a : acoes) {
            // Skipping a hidden submenu here also drops everything below it, whatever the
            // visibility of its own entries. Only visibility is tested, so a disabled entry is
            // still listed.
            if (!a->isVisible()) continue;
            const QString caminho = prefixo.isEmpty() ? a->text() : prefixo + QStringLiteral(" > ") + a->text();
            // A submenu adds no line of its own; only its leaves are appended. Cadastro under
            // Faturamento thus yields the single line "Faturamento > Cadastro > Produto".
            if (a->menu()) visiveis(a->menu()->actions(), caminho, saida);
            else saida.append(caminho);
        }
    }

    std::shared_ptr<qv::ui::ScriptedPresenter> presenter = std::make_shared<qv::ui::ScriptedPresenter>();
    // Puts the scripted presenter in force for the life of the fixture. It is declared after
    // presenter because it is initialised from it.
    qv::ui::ScopedPresenter scoped{presenter};
    TQVFSecSistema seg{db()};
    qv::test::ImpressoraBuffer impressora;
    // Not owned. It stays null until the window calls the reader factory, which is how a test sees
    // that no reader was made.
    LeitoraTeste* leitora = nullptr;
    std::unique_ptr<Tfrm_main> janela;
};

TEST_F(AdmMainTest, MenuShowsEveryEntryInOrderAndHidesThePeopleLookups)
{
    Tfrm_main& j = abrir();
    QStringList menus;
    for (QAction* a : j.barraMenu().actions()) menus.append(a->text());
    EXPECT_EQ(menus, (QStringList{QStringLiteral("Pessoa"), QStringLiteral("Faturamento"), QStringLiteral("Financeiro"),
                                  QStringLiteral("Estacionamento"), QStringLiteral("Relatório"),
                                  QStringLiteral("Utilitários"), QStringLiteral("Ajuda")}));

    QStringList escolhiveis;
    visiveis(j.barraMenu().actions(), {}, escolhiveis);
    const QStringList esperado{
        QStringLiteral("Pessoa > Cadastro"),
        QStringLiteral("Pessoa > Pesquisa"),
        QStringLiteral("Faturamento > Cadastro > Produto"),
        QStringLiteral("Financeiro > Cadastro > Plano de conta"),
        QStringLiteral("Financeiro > Caixa geral"),
        QStringLiteral("Estacionamento > Cadastro > Bloqueio de veículo"),
        QStringLiteral("Estacionamento > Cadastro > Cartão de acesso"),
        QStringLiteral("Estacionamento > Cadastro > Credenciado/Mensalista"),
        QStringLiteral("Estacionamento > Cadastro > Tabelas de preço"),
        QStringLiteral("Relatório > Estacionamento > Acesso > Acessos por período"),
        QStringLiteral("Relatório > Estacionamento > Acesso > Estatísca de acesso"),
        QStringLiteral("Relatório > Estacionamento > Credenciado/Mensalista"),
        QStringLiteral("Relatório > Faturamento > Faturamento por dia"),
        QStringLiteral("Relatório > Faturamento > Faturamento por mês"),
        QStringLiteral("Relatório > Faturamento > Pagantes do Período"),
        QStringLiteral("Relatório > Financeiro > Demostrativo de Movimentação"),
        QStringLiteral("Relatório > Financeiro > Lançamentos"),
        QStringLiteral("Utilitários > Sair"),
        QStringLiteral("Utilitários > Equipamento"),
        QStringLiteral("Utilitários > Segurança > Cadastrar usuário"),
        QStringLiteral("Utilitários > Segurança > Cadastrar perfil"),
        QStringLiteral("Utilitários > Outros > Empresa"),
        QStringLiteral("Utilitários > Outros > Genéricos > Cor de veículo"),
        QStringLiteral("Utilitários > Outros > Genéricos > Marca de veículo"),
        QStringLiteral("Ajuda > Suporte"),
        QStringLiteral("Ajuda > Sobre"),
    };
    // Compares whole lists, so a missing, extra, renamed or moved entry fails the test. A change
    // to the visible menu has to be made in this list too.
    EXPECT_EQ(escolhiveis, esperado);

    // The seven lookups of people exist under a submenu that is never shown.
    QAction* outros = j.acao(QStringLiteral("Pessoa > Outros"));
    ASSERT_NE(outros, nullptr);
    EXPECT_FALSE(outros->isVisible());
    EXPECT_EQ(outros->menu()->actions().size(), 7);

    // An entry can be chosen exactly when its screen has a launcher.
    for (const qv::adm::TItemMenuAdm& item : qv::adm::itensMenuAdm()) {
        // Looks each entry up by its full path, hidden ones included, so the paths in the table
        // must match the texts joined with " > ".
        QAction* a = j.acao(QString::fromUtf8(item.caminho));
        ASSERT_NE(a, nullptr) << item.caminho;
        EXPECT_EQ(a->isEnabled(), item.lancador != nullptr) << item.caminho;
    }
    EXPECT_EQ(j.acao(QStringLiteral("Ajuda > Sobre"))->toolTip(),
              QStringLiteral("Exibi informações sobre o sistema Quadrivo"));

    j.resize(1024, 600);
    j.show();
    QTest::qWait(20);
    qv::test::gravarTela(j, QStringLiteral("adm_fm_main"));

    // Triggers the real action, so the check covers the connection from the menu entry to the
    // closing of the window.
    j.acao(QStringLiteral("Utilitários > Sair"))->trigger();
    EXPECT_FALSE(j.isVisible());
}

// Maximised, and over the screen's available area even where no window manager maximises it.
TEST_F(AdmMainTest, OpensOverTheScreensAvailableArea)
{
    Tfrm_main& j = abrir();
    ASSERT_NE(j.screen(), nullptr);
    // The window has not been shown by the test, so this geometry is already in place when the
    // constructor returns. Containing the available area is enough; the window may be larger.
    EXPECT_TRUE(j.geometry().contains(j.screen()->availableGeometry())) << j.width() << "x" << j.height();
    EXPECT_TRUE(j.windowState() & Qt::WindowMaximized);
}

TEST_F(AdmMainTest, StartWithoutDatabaseWarnsAndEnds)
{
    // The successful start comes first, so the empty list proves that it shows nothing and the
    // single text counted later belongs to the failed start.
    EXPECT_TRUE(qv::adm::verificarInicializacao(true));
    EXPECT_TRUE(textos().isEmpty());
    EXPECT_FALSE(qv::adm::verificarInicializacao(false));
    ASSERT_EQ(textos().size(), 1);
    EXPECT_TRUE(textos()[0].startsWith(QStringLiteral("Ocorre algum erro durante a inicialização do sistema.\r")));
    EXPECT_EQ(textos()[0], qv::adm::msgErroInicializacao());
}

TEST_F(AdmMainTest, PrinterAndReaderSetUp)
{
    // One row of settings with the outcome expected from them. The last three flags are
    // independent: a printer failure gives a message but must not keep the reader from being set
    // up.
    struct Caso {
        const char* nome;
        const char* modelo;
        const char* colunas;
        bool falhaPorta;
        const char* usaSmartCard;
        const char* modeloSmartCard;
        bool impressoraAtiva;
        bool mensagem;
        bool leitora;
    };
    const Caso casos[] = {
        {"nothing configured", "", "48", false, "FALSE", "", false, false, false},
        {"printer and reader", "EPSON", "48", false, "TRUE", "PUA310V0", true, false, true},
        {"printer unreachable still sets up the reader", "EPSON", "48", true, "TRUE", "PUA310V0", false, true, true},
        {"columns not a number still sets up the reader", "EPSON", "x", false, "TRUE", "PUA310V0", false, true, true},
        {"reader of another model is not created", "EPSON", "48", false, "TRUE", "PROX-PADRAO", true, false, false},
        {"reader off", "DARUMA", "48", false, "FALSE", "PUA310V0", true, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        presenter->clear();
        // Cleared for each case; otherwise the pointer would still name the reader of an earlier
        // window, already destroyed.
        leitora = nullptr;
        setIni("PRINT", "MODELNAME", QString::fromLatin1(c.modelo));
        setIni("PRINT", "PORT", QStringLiteral("/dev/null"));
        setIni("PRINT", "COLUMNS", QString::fromLatin1(c.colunas));
        setIni("SMARTCARD", "USASMARTCARD", QString::fromLatin1(c.usaSmartCard));
        setIni("SMARTCARD", "SMARTCARDMODELO", QString::fromLatin1(c.modeloSmartCard));
        // The same printer object serves all the cases. Without this, the printer left active by
        // the second case could hide a failed activation in the third.
        impressora.impressora().desativar();
        impressora.falharAoAbrir(c.falhaPorta);
        Tfrm_main& j = abrir();
        EXPECT_EQ(impressora.impressora().ativo(), c.impressoraAtiva);
        EXPECT_EQ(textos().size(), c.mensagem ? 1 : 0) << textos().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(j.leitora() != nullptr, c.leitora);
        if (c.leitora) {
            // leitora is dereferenced only where a reader is expected. One start means that
            // construction both created the reader and started it.
            EXPECT_EQ(leitora->inicios, 1);
        }
        // Destroys the window before the next case changes the settings and the printer beneath
        // it.
        janela.reset();
    }
}

TEST_F(AdmMainTest, TextPrinterWritesToTheLogFolder)
{
    // This test sets only the model and no port, so the file path checked below follows from the
    // model TEXTO and the log folder.
    setIni("PRINT", "MODELNAME", QStringLiteral("TEXTO"));
    abrir();
    EXPECT_TRUE(impressora.impressora().ativo());
    EXPECT_EQ(impressora.impressora().porta(), funcoes->getPathLogApplication() + QStringLiteral("log_impressora.txt"));
    EXPECT_EQ(qv::adm::getURLSuporte(*funcoes), QStringLiteral("https://www.rq57.com.br/suporte"));
    // Asks with an empty default after getURLSuporte() has run, so the address has to come from
    // the settings and not from the fallback.
    EXPECT_EQ(funcoes->getINIParam(QStringLiteral("SUPORTE"), QStringLiteral("URL"), QString()),
              QStringLiteral("https://www.rq57.com.br/suporte"));
}

}  // namespace
