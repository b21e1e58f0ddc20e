#pragma once
// The operator terminal's main window: the command box that takes a plate, a ticket, a "/"
// command or a card, the dispatcher that turns it into an entry or an exit, the entry page,
// the counters, the clock, the screen reset after an operation, and the gate command.
//
// The exit page and the other central pages are filled by classes of their own: the exit
// through setSaida() (see TSaidaMain), the monthly-customer form and the back-office screens
// through the launchers of TLancadoresMain. A launcher that is not given leaves its menu
// entry disabled; the logo opens the about box unless another launcher is given.
//
// The window's members are defined by concern: fm_main.cpp (creation, layout, show, close),
// fm_main_comando.cpp (command dispatch, card events, keys), fm_main_entrada.cpp (the entry
// page), fm_main_contadores.cpp (counters, clock and the screen reset) and fm_main_menu.cpp.

#include "backoffice/framework/fm_FormBase.h"
#include "core/un_aviso_repetido.h"
#include "core/un_falha_banco.h"
#include "core/un_validacao_texto.h"
#include "platform/ui/qt/busy_cursor.h"
#include "services/un_ComandoTerminal.h"
#include "services/un_EntradaTerminal.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QWidget;
class TACSSMARTCARD;
class TCaixaPrompts;
class TDBFuncoesFIB;
class TFuncoes;
class TFuncoesAcesso;
class TFuncoesFinanceiro;
class TImpressaoRecibos;
class TParametros;
enum class TDocumentoNaoImpresso;
class TQVFSecSistema;
struct TEmpresaRecibo;

namespace qv::escpos {
class ErroImpressora;
class Impressora;
}
namespace qv::net {
class CommandSender;
}

class Tfrm_main;

// The passage in hand and the window's other state, shared with the pages it hosts.
struct TEstadoMain {
    enum Operacao : int { Nenhuma = 0, Entrada = 1, Saida = 2, Livre = 3, Barra = 4 };

    int FOperacao = Nenhuma;
    QString FCMD;
    QString FNURecibo;
    QString FDEPlaca;
    QString FNUSmartCard;
    QDateTime FDHEntrada;
    QString FCodCaixa;
    QString FCodEmpresa;
    bool FEhMensalista = false;
    std::int64_t FIDACSCredenciado = 0;
    std::optional<int> FCodTipoControleAcessoCred;
    std::int64_t FCodFatContrato = 0;
    QString FCodContratoVeiculo;
    QString FNMCliente;
    QString FCodCategoria;
    std::optional<std::int64_t> FCodModelo;
    QString FNomeModelo;
    QString FCodMarca;
    QString FNomeMarca;
    std::optional<std::int64_t> FCodCor;
    QString FNomeCor;
    bool FTrocarUsuario = false;

    // Clears the passage, contract, vehicle and command fields.
    void limparPassagem();
};

// The exit page: opens the exit of the movement in hand and clears itself at each reset.
class TSaidaMain {
public:
    virtual ~TSaidaMain() = default;
    // Called with estado().FNURecibo set (empty when no movement was found) and the exit
    // page (Tfrm_main::paginaSaida) to fill. Failures are thrown to the dispatcher.
    virtual void prepararSaida(Tfrm_main& janela) = 0;
    // The window went back to idle.
    virtual void limparTela(Tfrm_main& janela) = 0;
    // Loads the payment methods; run at each show of the window, a change of user included.
    virtual void carregarFormasPGTO(Tfrm_main&) {}
};

// What the menu and the command list open. Each is optional.
struct TLancadoresMain {
    std::function<void()> pessoa;
    // Docks the contract form into the panel, on the contract when one is given (0: none).
    std::function<void(QWidget* painel, std::int64_t contrato)> contratoEmPainel;
    std::function<void()> bloqueio;
    std::function<void()> movimento;
    // The movement window editing the movement of that HANDLE25.
    std::function<void(const QString& handle25)> alterarMovimento;
    std::function<void(const QString& codCaixaOperador)> fechamentoCaixa;
    std::function<void()> caixaGeral;
    std::function<void()> lancamento;
    std::function<void()> cartao;
    std::function<void()> patio;  // shows and reloads the patio page
    std::function<void()> patioSemOperador;  // the timer's reload: failures logged, never shown
    std::function<void()> monitoramentoPatio;
    std::function<void()> sobre;
    // The command list: the command chosen, empty when none.
    std::function<QString()> listaComandos;
};

struct TDependenciasMain {
    TQVFSecSistema& segSistema;
    QString nomeSistema;
    TDBFuncoesFIB& db;
    TFuncoes& funcoes;
    TParametros& parametros;
    TFuncoesAcesso& acesso;
    TFuncoesFinanceiro& financeiro;
    qv::escpos::Impressora& impressora;
    // Runs the login dialog; whether somebody is logged in afterwards.
    std::function<bool()> efetuarLogin;
    // Whether the database connection is up.
    std::function<bool()> conectado = [] { return true; };
    // The card reader of model "PUA310V0"; the PC/SC one unless given.
    std::function<std::unique_ptr<TACSSMARTCARD>()> criarLeitora;
    // The pause after a ticket; blocking, unless given.
    std::function<void(std::chrono::milliseconds)> pausaImpressao;
    TLancadoresMain lancadores;
    // The access decision of a monthly customer; the access functions' unless given.
    qv::terminal::TEntradaTerminal::PodeAcessarFn podeAcessar;
};

class Tfrm_main : public Tfrm_FormBase {
    Q_OBJECT

public:
    static inline const QString kPerdaSmartCard = QStringLiteral("**PERDASMARTCARD");
    static inline const QString kRevalidarSmartCard = QStringLiteral("**REVALIDARSMARTCARD");
    // Caption of the command box, named when what was typed cannot be sought.
    static inline const QString kRotuloComando = QStringLiteral("Placa/Ticket");
    static inline const QString kMsgCaixaLivre = QStringLiteral("CAIXA LIVRE");
    static inline const QString kMsgEntrada = QStringLiteral("ENTRADA DE VEÍCULO");
    static inline const QString kMsgErroLeitura = QStringLiteral("Erro na leitura do cartão.");
    static inline const QString kMsgMensalistaNaoLocalizado = QStringLiteral("Mensalista não localizado.");
    static inline const QString kMsgColoqueCartao = QStringLiteral("Coloque o cartão na leitora.");
    static inline const QString kMsgFinalizar = QStringLiteral("Deseja finalizar o sistema?");
    static inline const QByteArray kComandoLiberar = QByteArrayLiteral("ACS-LIBERAR");

    explicit Tfrm_main(TDependenciasMain dependencias, QWidget* parent = nullptr);
    ~Tfrm_main() override;

    // For the hosted pages ------------------------------------------------------------------
    TEstadoMain& estado() { return m_estado; }
    QWidget* paginaSaida() const { return cxTabSaida; }
    QWidget* paginaPatio() const { return cxTabPatio; }
    void exibirPaginaSaida();
    void exibirMensagem(const QString& texto);
    void limparTela();
    // Starts the screen reset that follows a registered entry or settled exit.
    void iniciarLimpezaTela();
    // Sends the gate command when the terminal drives the gate; silent on failure.
    void liberarAcesso();
    // Tells that the saved operation's document did not print; the system's text goes to the log.
    void avisarImpressaoFalhou(TDocumentoNaoImpresso documento, const qv::escpos::ErroImpressora& erro);
    TACSSMARTCARD* leitora() const { return m_leitora.get(); }
    TImpressaoRecibos& impressao() { return *m_impressao; }
    TEmpresaRecibo empresa() const;
    qv::terminal::TEntradaTerminal& servicoEntrada() { return m_entrada; }
    void setSaida(std::unique_ptr<TSaidaMain> saida);

    // Everything the operator starts runs inside one of these: the screen reset waits and
    // card events are ignored until it ends, so that neither cuts into a question on screen.
    class TOperacaoEmCurso {
    public:
        explicit TOperacaoEmCurso(Tfrm_main& janela);
        ~TOperacaoEmCurso();
        TOperacaoEmCurso(const TOperacaoEmCurso&) = delete;
        TOperacaoEmCurso& operator=(const TOperacaoEmCurso&) = delete;

    private:
        Tfrm_main& m_janela;
        // Lock waits and printer ports of the operation keep the window's thread.
        qv::ui::BusyCursor m_cursor;
    };
    bool operacaoEmCurso() const { return m_operacoes > 0; }

    // The dispatcher and the card events, as the command box and the reader run them.
    void processarComando();
    void aoInserirCartao();
    void aoRetirarCartao();
    void exibirListaComandos();
    void exibirMenu();
    void atualizarEstatistica();
    // Opens the movement window on a movement; whether the window was opened.
    bool alterarMovimento(const QString& handle25);

    // Timer intervals; tests shorten them.
    void setIntervalos(std::chrono::milliseconds limparTela, std::chrono::milliseconds estatistica);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    struct TTabelaPreco {
        QString handle25;
        QString descricao;
        int viasEntrada = 1;
    };

    void montarTela();
    QWidget* montarBarraSuperior();
    QWidget* montarColunaComandos();
    QWidget* montarPaginaMain();
    QWidget* montarPaginaMenu();
    QWidget* montarPaginaEntrada();
    QPushButton* botaoMenu(const char* nome, const QString& texto, const std::function<void()>& acao);
    void criarLeitora();

    void aoExibir();
    bool tratarTecla(QKeyEvent* evento);
    void teclaEsc();
    void aoDigitarComando(QKeyEvent* evento);
    void trocarUsuario();
    void imprimirPaginaTeste();

    // Dispatcher steps.
    void despachar();
    void processarComandoBarra(const QString& texto);
    void abrirMensalista(const QString& texto);
    // Closing the docked form (Esc, "Sair") leads back to the command box.
    void acompanharFormularioDocado();
    void voltarAoComando();
    void passagemCartao();
    void prepararSaida();
    void prepararEntrada();
    bool verificarBloqueio(const QString& placa);
    bool verificarContrato(const QString& placa);
    void confirmarEntrada(int etapa);
    void registrarEntrada();
    QString gravarMovtoEntrada();
    // The operator's register, offered when none is open; false when there is still none.
    bool garantirCaixaAberto();
    // Runs an operator action under the dispatcher's failure handling.
    void executarOperacao(const std::function<void()>& acao, const qv::TContextoFalha& contexto = {});
    // The command box's text against the column it is sought in: its characters, or (with
    // `comprimento`) its length; otherwise warns, keeps the text selected for correction and
    // answers false.
    bool comandoCabe(bool comprimento);
    qv::terminal::TConfigComando configComando();
    void reiniciarTela();

    void carregarEmpresa();
    void carregarTabelasPreco();
    void carregarModelosCores();
    void ativarImpressora();
    void registrarNoLog(const QString& texto) const;
    void atualizarDataHora();
    void atualizarBotaoAbrirCaixa();
    void exibirPagina(QWidget* pagina);

    TDependenciasMain m_dep;
    TEstadoMain m_estado;
    qv::terminal::TEntradaTerminal m_entrada;
    qv::TColunasBanco m_colunas;
    std::unique_ptr<TImpressaoRecibos> m_impressao;
    std::unique_ptr<qv::net::CommandSender> m_gate;
    std::unique_ptr<TACSSMARTCARD> m_leitora;
    std::unique_ptr<TSaidaMain> m_saida;
    std::vector<TTabelaPreco> m_tabelasPreco;
    struct TEmpresa;
    std::unique_ptr<TEmpresa> m_empresa;
    int m_operacoes = 0;
    bool m_usaMarcaModelo = false;
    bool m_usaCorVeiculo = false;

    QTimer* tmr_limparTela;
    QTimer* tm_AtuDataHora;
    QTimer* tm_AtuEstatistica;
    TAvisoRepetido m_falhaEstatistica;

    QLabel* cxlblMensagem = nullptr;
    QLabel* cxlblDisplayEmpresa = nullptr;
    QLabel* cxLblDisplayCNPJ = nullptr;
    QLabel* lblUsuario = nullptr;
    QLabel* cxLblData = nullptr;
    QLabel* cxLblHora = nullptr;
    QWidget* pnlComandos = nullptr;
    QLineEdit* cxEdtComando = nullptr;
    QStackedWidget* cxPgCtrlDados = nullptr;
    QWidget* cxTabEntrada = nullptr;
    QWidget* cxTabVazia = nullptr;
    QComboBox* cxLkpCmbTabelaPreco = nullptr;
    QComboBox* cxLkpModeloVeiculo = nullptr;
    QLabel* lblMarca = nullptr;
    QWidget* pnlMarcaModelo = nullptr;
    QComboBox* cxLkpCorVeiculo = nullptr;
    QWidget* pnlCor = nullptr;
    QPushButton* btnEntrada = nullptr;
    QStackedWidget* cxPgCentral = nullptr;
    QWidget* cxTabMain = nullptr;
    QWidget* cxTabMenu = nullptr;
    QWidget* cxTabPatio = nullptr;
    QWidget* cxTabSaida = nullptr;
    QWidget* cxTabDadosMensalista = nullptr;
    QWidget* pnlFormsInPanel = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* cxLblRotativo = nullptr;
    QLabel* cxLblMensalista = nullptr;
    QPushButton* btnAbrirCaixa = nullptr;
    QPushButton* btnListaComandos = nullptr;
};
