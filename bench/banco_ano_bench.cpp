// The everyday actions over a year (or three) of a busy site, driven through the real
// services and windows: the terminal's entry, exit page, settlement and patio, the search
// windows, the contract window, the register's closing figures and the month's reports.
// Each is measured twice: with the index statistics as the schema build left them (after one
// more program start on the filled database, as on the site's next morning) and after every
// index's statistics were computed afresh.
//
//   bench_banco_ano_bench [--anos N] [--repeticoes R] [--copia FILE]  (FILE: one kept by --gerar)
//   bench_banco_ano_bench --gerar FILE [--anos N]   builds and fills FILE and leaves it there

#include "backoffice/cash/fm_FechamentoCaixa.h"
#include "backoffice/cash/fm_pesq_CAIXA_LANCAMENTO.h"
#include "backoffice/parking/fm_cad_VORAN_CONTRATO.h"
#include "backoffice/parking/fm_pesq_CONTRATO.h"
#include "backoffice/parking/fm_pesq_VORAN_MOVTO.h"
#include "backoffice/people/fm_pesq_entidade.h"
#include "backoffice/reports/fm_relFINFechamentoCaixa.h"
#include "backoffice/reports/fm_relVORANFaturamentoMes.h"
#include "backoffice/reports/fm_relVORANMovtoPeriodo.h"
#include "core/un_QVFSegSistema.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "manager/fm_relFINLancamentos.h"
#include "platform/fb/database.h"
#include "platform/fb/local_zone.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_preview.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/qt/editor_data.h"
#include "services/un_BaixaSaida.h"
#include "services/un_FechamentoCaixa.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesCaixa.h"
#include "services/un_FuncoesFaturamento.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_FuncoesVoran.h"
#include "services/un_SaidaTerminal.h"
#include "terminal/caixa_prompts_janela.h"
#include "terminal/fm_main.h"
#include "terminal/fm_main_patio.h"
#include "terminal/fm_main_saida.h"
#include "tests/support/banco_ano.h"
#include "tests/support/daemon_runner.h"
#include "tests/support/impressora_buffer.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/test_database.h"
#include "tests/support/textos_mostrados.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QThread>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

using qv::test::SchemaDatabase;

// Connection ---------------------------------------------------------------------------------------

QString alvoDe(const QString& arquivo) { return QStringLiteral("127.0.0.1/3050:") + QFileInfo(arquivo).absoluteFilePath(); }

// Prepares a connection without opening it, because criarBancoAno has to call createDatabase on
// one whose database does not exist yet. The user and password come from the environment.
std::unique_ptr<qv::fb::Database> conexao(const QString& alvo)
{
    const qv::test::Credentials credenciais = qv::test::Credentials::fromEnvironment();
    auto banco = std::make_unique<qv::fb::Database>();
    banco->setDatabaseName(alvo);
    banco->setParams({QStringLiteral("user_name=") + credenciais.user,
                      QStringLiteral("password=") + credenciais.password, QStringLiteral("lc_ctype=UTF8")});
    return banco;
}

// The caller owns the attachment. Used as a temporary, as in the call that fills the database, it
// lasts until the end of that statement.
std::unique_ptr<qv::fb::Database> anexar(const QString& alvo)
{
    auto banco = conexao(alvo);
    banco->attach();
    return banco;
}

QString cargaMaquina()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

void imprimirResumo(const qv::test::ResumoBancoAno& r)
{
    std::printf("history %s .. %s: %lld people, %lld contracts, %lld operator registers, %lld stays (%lld open), "
                "%lld cash entries, %lld access log lines\n",
                qPrintable(r.primeiroDia.toString(Qt::ISODate)), qPrintable(r.ultimoDia.toString(Qt::ISODate)),
                static_cast<long long>(r.pessoas), static_cast<long long>(r.contratos),
                static_cast<long long>(r.caixasOperador), static_cast<long long>(r.movtos),
                static_cast<long long>(r.movtosAbertos), static_cast<long long>(r.lancamentos),
                static_cast<long long>(r.logsAcesso));
}

// Creates the database at `alvo`, builds the schema as a program's start does and fills it;
// every attachment is gone when it returns.
qv::test::ResumoBancoAno criarBancoAno(const QString& alvo, int anos)
{
    QElapsedTimer relogio;
    relogio.start();
    // The database's own character set is ISO8859_1 while the connection speaks UTF8, so the
    // server converts the text between the two.
    conexao(alvo)->createDatabase(QStringLiteral("ISO8859_1"));
    SchemaDatabase::sobre(alvo)->construir();
    // restart() returns the time so far and begins again, so the later "filled in" line counts the
    // filling without the schema build.
    std::printf("%s\nschema built in %.1f s; filling %d year(s):\n", qPrintable(alvo), relogio.restart() / 1000.0, anos);
    qv::test::OpcoesBancoAno opcoes;
    opcoes.anos = anos;
    opcoes.progresso = [](const QString& etapa, qint64 ms) {
        std::printf("  %-14s %7.1f s\n", qPrintable(etapa), ms / 1000.0);
        std::fflush(stdout);
    };
    const qv::test::ResumoBancoAno resumo = qv::test::preencherBancoAno(*anexar(alvo), opcoes);
    std::printf("filled in %.1f s\n", relogio.elapsed() / 1000.0);
    imprimirResumo(resumo);
    return resumo;
}

int gerar(const QString& arquivo, int anos)
{
    const QString pasta = QFileInfo(arquivo).absolutePath();
    QDir().mkpath(pasta);
    // The server process creates the file, possibly under another account, so the folder must be
    // writable for it.
    chmod(QFile::encodeName(pasta).constData(), 0777);
    // Checked before anything is created, so that a history kept earlier is never filled a second
    // time.
    if (QFileInfo::exists(arquivo)) throw std::runtime_error(qPrintable(arquivo + QStringLiteral(" already exists")));
    criarBancoAno(alvoDe(arquivo), anos);
    return 0;
}

// A database of the benchmark's own in a folder the server may write in, dropped at the end.
class BancoDoBench {
public:
    BancoDoBench()
    {
        // mkdtemp replaces the XXXXXX inside this buffer, so the name is valid only after the call
        // and the array must be writable.
        QByteArray pasta = QDir::tempPath().toLocal8Bit() + "/qv-ano-XXXXXX";
        if (!mkdtemp(pasta.data())) throw std::runtime_error("cannot create a folder for the database");
        // mkdtemp makes the folder for its owner only; the server needs to create the database
        // file inside it.
        chmod(pasta.constData(), 0777);
        m_pasta = QString::fromLocal8Bit(pasta);
        m_alvo = alvoDe(m_pasta + QStringLiteral("/ano.fdb"));
    }
    // Drops the database through a connection of its own, then removes the folder. The attach
    // fails when the database was never created, and an exception may not leave a destructor, so
    // it is swallowed here.
    ~BancoDoBench()
    {
        try {
            anexar(m_alvo)->dropDatabase();
        } catch (const std::exception&) {
            // The folder goes anyway.
        }
        QDir(m_pasta).removeRecursively();
    }
    // A copy would drop the same database and folder twice.
    BancoDoBench(const BancoDoBench&) = delete;
    BancoDoBench& operator=(const BancoDoBench&) = delete;

    const QString& alvo() const { return m_alvo; }

private:
    QString m_pasta;
    QString m_alvo;
};

// Figures ------------------------------------------------------------------------------------------

struct Medida {
    QString acao;
    // The goal; imprimirTabela marks a median above it with an asterisk.
    double metaMs = 0;
    // One entry per run, in the order they ran. baixas() skips a stay that is no longer open, so
    // there can be fewer entries than repetitions.
    std::vector<double> ms;
    QString nota;  // rows found, or what went wrong

    // Sorts a copy, so ms keeps its run order. With an even count the upper of the two middle
    // values is taken: 10, 20, 30 and 40 ms give index 2, which is 30. No runs give -1.
    double mediana() const
    {
        if (ms.empty()) return -1;
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double maximo() const { return ms.empty() ? -1 : *std::max_element(ms.begin(), ms.end()); }
};

// Milliseconds of each of n runs of fn(i).
template <typename Fn>
std::vector<double> cronometrar(int n, Fn&& fn)
{
    std::vector<double> ms;
    QElapsedTimer relogio;
    for (int i = 0; i < n; ++i) {
        // Restarted on every run, so storing the previous figure is not counted. Nanoseconds
        // divided by 1e6 keep the fraction: 1,500,000 ns become 1.5 ms.
        relogio.start();
        fn(i);
        ms.push_back(relogio.nsecsElapsed() / 1e6);
    }
    return ms;
}

// The window's widget of that name; a window laid out otherwise stops the benchmark.
template <typename T>
T& filho(QWidget& janela, const QString& nome)
{
    // findChild needs both the type and the object name to match, so renaming a widget in a window
    // ends up in the throw below.
    T* w = janela.findChild<T*>(nome);
    if (!w) throw std::runtime_error(qPrintable(janela.objectName() + QStringLiteral(" has no ") + nome));
    return *w;
}

void processarEventos()
{
    // Handling one event may post others, such as a repaint after a layout change. A fixed three
    // passes let these follow without waiting for a queue that might not run dry.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// What the measurements work on, read from the filled database.
struct Alvos {
    QStringList placasAbertas;      // plates of stays in the patio, entered at the terminal
    QStringList chavesAbertas;      // their HANDLE25, in the same order
    // The highest ID among the closed registers, or 0 when none is closed.
    std::int64_t caixaDia = 0;      // the register of the last closed day
    QDate inicioMes;                // the last whole month of history
    QDate fimMes;
    QString contrato;               // a contract's ID
};

// Reads everything through one attachment and one transaction, both gone on return, so no
// connection of this function is open during the measurements.
Alvos lerAlvos(const QString& alvo)
{
    Alvos a;
    auto db = anexar(alvo);
    qv::fb::Transaction t(*db);
    {
        // The fixed order matters, since the stays are later handed out by position in these
        // lists. Stays marked SEMPLACA are left out because the exit page is reached by typing the
        // plate.
        qv::fb::Statement st(t, QStringLiteral("select DE_PLACA, HANDLE25 from VORAN_MOVTO where DH_SAIDA is null "
                                               "and DE_PLACA <> 'SEMPLACA' order by HANDLE25"));
        st.open();
        while (st.fetch()) {
            // Trimmed because the plate is typed into the terminal and the key is looked up as it
            // stands; padding would become part of both.
            a.placasAbertas << st.field(0).asString().trimmed();
            a.chavesAbertas << st.field(1).asString().trimmed();
        }
    }
    const auto caixa = qv::fb::firstRow(t, QStringLiteral("select max(ID) from FIN_CAIXAOPERADOR where DH_FECHAMENTO is not null"));
    a.caixaDia = caixa ? (*caixa)[0].asInt64() : 0;
    const auto ultimo = qv::fb::firstRow(t, QStringLiteral("select cast(max(DH_ABERTURA) as date) from FIN_CAIXAOPERADOR "
                                                           "where DH_FECHAMENTO is not null"));
    const QDate ultimoDia = ultimo ? (*ultimo)[0].asDate() : QDate::currentDate();
    // The month before the one of the last closed register's opening, as that last month may be
    // incomplete. An opening on 15 March of a leap year gives 1 February here and 29 February in
    // fimMes.
    a.inicioMes = QDate(ultimoDia.year(), ultimoDia.month(), 1).addMonths(-1);
    a.fimMes = a.inicioMes.addMonths(1).addDays(-1);
    // Skips 1500 contracts to take one from within the history instead of its first. With fewer
    // contracts the ID stays empty.
    const auto contrato = qv::fb::firstRow(t, QStringLiteral("select first 1 skip 1500 ID from FAT_CONTRATO order by ID"));
    a.contrato = contrato ? (*contrato)[0].asString() : QString();
    t.commit();
    return a;
}

// One station of the site over the database: the program's connection and the services and
// environment its windows work with, logged in as the operator of the registers.
class Estacao {
public:
    // The members are built in the order they are declared, and most take references to earlier
    // ones. db() needs m_programa and instalacao() writes into m_instalacao, so those two come
    // first. The callback given to m_financeiro asks m_seg for the user on each call, so it works
    // although the login happens only in the body.
    explicit Estacao(const QString& alvo)
        : m_programa(SchemaDatabase::sobre(alvo)), m_funcoes(instalacao()),
          m_parametros(db(), m_funcoes), m_acesso(db(), m_funcoes), m_seg(db()),
          m_financeiro(db(), m_parametros, m_prompts, [this] { return m_seg.UsuarioID(); }), m_faturamento(db()),
          m_caixa(db(), m_parametros, m_prompts), m_voran(db(), m_funcoes, m_parametros, m_acesso),
          m_segAdm(db()),
          ambiente{db(), m_seg, QStringLiteral("Quadrivo"), [] { return QStringLiteral("1"); }, &m_parametros, &m_acesso,
                   nullptr, &m_financeiro},
          ambienteAdm{db(), m_segAdm, QStringLiteral("QuadrivoADM"), [] { return QStringLiteral("1"); }, &m_parametros,
                      &m_acesso, nullptr, &m_financeiro}
    {
        // Two separate logins, since the terminal's windows and the administration program's
        // reports run under different system IDs.
        logar(m_seg, kSistemaTerminal);
        logar(m_segAdm, kSistemaAdministracao);
    }

    TDBFuncoesFIB& db() { return m_programa->db(); }

    // Takes the place of the terminal's surroundings: the memory printer receives the tickets, the
    // login needs no window, and the callback that takes a duration returns at once, so no such
    // wait enters the timings.
    TDependenciasMain dependenciasMain()
    {
        return {m_seg, QStringLiteral("Quadrivo"), db(), m_funcoes, m_parametros, m_acesso, m_financeiro,
                m_impressora.impressora(),
                [this] { return m_seg.login(QStringLiteral("ADMIN"), SchemaDatabase::kSenhaAdmin); },
                [] { return true; }, {}, [](std::chrono::milliseconds) {}, {}, {}};
    }
    // The exit page shares the services of the entry page, so both work on the same connection and
    // parameters.
    TDependenciasSaida dependenciasSaida()
    {
        return {m_seg, QStringLiteral("Quadrivo"), db(), m_funcoes, m_parametros, m_financeiro, m_faturamento,
                m_caixa, m_acesso, m_voran, {}, {}};
    }
    // Builds a new settlement service on each call, over the station's shared services.
    qv::terminal::TBaixaSaida baixa() { return {db(), m_parametros, m_financeiro, m_faturamento, m_caixa, m_acesso, m_voran}; }
    TQVP_FuncoesVORAN& voran() { return m_voran; }
    TFuncoesFinanceiro& financeiro() { return m_financeiro; }
    TParametros& parametros() { return m_parametros; }
    // The number of print jobs so far. terminal() compares it before and after an entry to see
    // whether exactly one ticket came out.
    std::size_t tickets() const { return m_impressora.trabalhos().size(); }
    TIdentidadeRelatorio identidade() const { return identidadeRelatorio(m_funcoes); }
    TCabecalhoRelatorio cabecalho() { return lerCabecalhoRelatorio(db(), m_funcoes); }

private:
    static constexpr std::int64_t kSistemaTerminal = 1;
    static constexpr std::int64_t kSistemaAdministracao = 2;

    // The system ID is set before the login. A refused login throws, since measuring windows
    // without a user would tell nothing.
    static void logar(TQVFSecSistema& seg, std::int64_t sistema)
    {
        seg.setSistemaID(sistema);
        if (!seg.login(QStringLiteral("ADMIN"), SchemaDatabase::kSenhaAdmin)) throw std::runtime_error("ADMIN cannot log in");
    }

    // The installation the terminal reads: a memory printer and bar-code tickets.
    qv::AppIdentity instalacao()
    {
        // Runs while m_funcoes is being initialised, so m_instalacao must stay declared above it.
        // The port is /dev/null, so nothing reaches a real printer.
        m_instalacao.writeConfig({QStringLiteral("[PRINT]"), QStringLiteral("MODELNAME=EPSON"), QStringLiteral("PORT=/dev/null"),
                                  QStringLiteral("[CODBAR]"), QStringLiteral("USACODBAR=TRUE")});
        return qv::AppIdentity{QStringLiteral("RQ57"), QStringLiteral("Quadrivo"), m_instalacao.binFolder()};
    }

    // Declared first, so it is destroyed last: the services below work on its connection until
    // their own end.
    std::unique_ptr<SchemaDatabase> m_programa;
    qv::test::TestInstallation m_instalacao;
    TFuncoes m_funcoes;
    TParametros m_parametros;
    TFuncoesAcesso m_acesso;
    TQVFSecSistema m_seg;
    // m_financeiro and m_caixa take this object in their constructors, so it stays declared before
    // them.
    TCaixaPromptsJanela m_prompts;
    TFuncoesFinanceiro m_financeiro;
    TFuncoesFaturamento m_faturamento;
    TFuncoesCaixa m_caixa;
    TQVP_FuncoesVORAN m_voran;
    qv::test::ImpressoraBuffer m_impressora;
    TQVFSecSistema m_segAdm;

public:
    // Declared after the services because it holds pointers to them.
    TAmbienteCadastro ambiente;     // the terminal's screens
    TAmbienteCadastro ambienteAdm;  // the administration program's (its reports)
};

// The measurements of one statistics state. `rodada` keeps the plates and stays of the two
// states apart.
class Medicao {
public:
    // Keeps references to the station, the targets and the messages, so all three must outlive it.
    Medicao(Estacao& e, const Alvos& a, int repeticoes, int rodada, const qv::ui::ScriptedPresenter& mensagens)
        : m_e(e), m_a(a), m_n(repeticoes), m_rodada(rodada), m_mensagens(mensagens)
    {
    }

    // The order of the steps is the order of the table's rows; imprimirTabela pairs the two rounds
    // by position, so it must be the same in both. The terminal step writes entries and
    // settlements that the later steps then find. The result is moved out, so a Medicao is run
    // once.
    std::vector<Medida> executar()
    {
        terminal();
        pesquisas();
        contrato();
        fechamento();
        relatorios();
        return std::move(m_medidas);
    }

private:
    // `nota` is read once the runs are over; a message shown meanwhile is added to it.
    void anotar(QString acao, double meta, std::vector<double> ms, const std::function<QString()>& nota = {})
    {
        QStringList notas;
        if (nota) notas << nota();
        // Returns all the messages since medir cleared them, so m_mensagensVistas tells where the
        // new ones begin and each is attached to one action only.
        const QStringList mostradas = qv::test::textosMostrados(m_mensagens);
        for (qsizetype i = m_mensagensVistas; i < mostradas.size(); ++i)
            notas << QStringLiteral("message \"%1\"").arg(mostradas[i].simplified());
        m_mensagensVistas = mostradas.size();
        // A note callback returns an empty text when all went well; removing it keeps a lone
        // separator out of the joined note.
        notas.removeAll(QString());
        m_medidas.push_back({std::move(acao), meta, std::move(ms), notas.join(QStringLiteral("; "))});
    }

    // A slice of the patio's stays of this round: the exit pages take the first n, the
    // settlements the next n.
    int abertoDaRodada(int parte, int i) const { return (m_rodada * 2 + parte) * m_n + i; }

    void terminal()
    {
        // The window needs its callbacks before the patio page can exist, as the page takes the
        // window. The callback therefore captures this pointer by reference and sees the page
        // assigned further down.
        TPatioPagina* patio = nullptr;
        TDependenciasMain dep = m_e.dependenciasMain();
        dep.lancadores.patio = [&patio] { patio->atualizarPatio(); };
        Tfrm_main janela(std::move(dep));
        janela.setSaida(std::make_unique<TSaidaPagina>(janela, m_e.dependenciasSaida()));
        patio = new TPatioPagina(janela, TDependenciasPatio{m_e.db(), m_e.parametros()});
        janela.resize(1280, 800);
        janela.show();
        // Lets the first layout and paint finish, so they do not fall into the first timed entry.
        QTest::qWait(100);
        auto* comando = &filho<QLineEdit>(janela, QStringLiteral("cxEdtComando"));
        auto* entrada = &filho<QPushButton>(janela, QStringLiteral("btnEntrada"));
        auto* central = &filho<QStackedWidget>(janela, QStringLiteral("cxPgCentral"));

        int semTicket = 0;
        anotar(QStringLiteral("terminal entry: plate, Enter, ENTRADA to the ticket"), 20, cronometrar(m_n, [&](int i) {
                   const std::size_t antes = m_e.tickets();
                   // The round is part of the plate because the entries of round 0 are still in
                   // the database in round 1. Round 0, run 7 gives QB00007; round 1, run 7 gives
                   // QB10007.
                   comando->setText(QStringLiteral("QB%1%2").arg(m_rodada).arg(i, 4, 10, QLatin1Char('0')));
                   QTest::keyClick(comando, Qt::Key_Return);
                   entrada->click();
                   // A run without its ticket is still timed; the count goes into the note, so a
                   // fast but failed entry can be told apart.
                   if (m_e.tickets() != antes + 1) ++semTicket;
               }),
               [&] { return semTicket ? QStringLiteral("%1 without a ticket").arg(semTicket) : QString(); });

        int semPagina = 0;
        std::vector<double> saida;
        // Written out instead of using cronometrar, because typing the plate before and leaving
        // the page after are not to be timed.
        for (int i = 0; i < m_n; ++i) {
            // Part 0 of the round's slice. With 5 repetitions round 0 shows stays 0 to 4 here and
            // settles 5 to 9; round 1 shows 10 to 14 and settles 15 to 19.
            comando->setText(m_a.placasAbertas.value(abertoDaRodada(0, i)));
            QElapsedTimer relogio;
            relogio.start();
            QTest::keyClick(comando, Qt::Key_Return);
            saida.push_back(relogio.nsecsElapsed() / 1e6);
            if (central->currentWidget()->objectName() != QLatin1String("cxTabSaida")) ++semPagina;
            // Leaves the page without settling, so the stay remains in the patio and the next
            // plate starts from the command field.
            QTest::keyClick(comando, Qt::Key_Escape);
        }
        anotar(QStringLiteral("terminal exit page: plate, Enter to the priced page"), 20, saida,
               [&] { return semPagina ? QStringLiteral("%1 without the exit page").arg(semPagina) : QString(); });

        anotar(QStringLiteral("settlement, one cash payment, to its commit"), 20, baixas());

        auto* grade = &filho<QTableView>(janela, QStringLiteral("cxGrdPatio"));
        // Brings the patio grid to the front first; otherwise the repaint that belongs to this
        // measure would have nothing visible to paint.
        filho<QPushButton>(janela, QStringLiteral("btnPatio")).click();
        processarEventos();
        anotar(QStringLiteral("patio reload (query, grid, repaint)"), 100, cronometrar(m_n, [&](int) {
                   patio->atualizarPatio();
                   // Runs the pending paint inside the clock, as the reload is finished for the
                   // operator only when the rows are on screen.
                   QCoreApplication::processEvents();
               }),
               [&] { return QStringLiteral("%1 rows").arg(grade->model()->rowCount()); });
    }

    // Settles the round's second slice of stays. Reading the stay, pricing it and filling in the
    // payment happen before the clock starts, so only baixar() is measured.
    std::vector<double> baixas()
    {
        qv::terminal::TBaixaSaida baixa = m_e.baixa();
        qv::terminal::TConsultaSaida consulta(m_e.db());
        const QString caixa = m_e.financeiro().getCodCaixaOperador(1);
        const qv::PaymentMethod dinheiro{1, QStringLiteral("Dinheiro"), 0, true};
        std::vector<double> ms;
        for (int i = 0; i < m_n; ++i) {
            // Part 1 of the slice, which the exit pages do not touch. A stay that is not found
            // open is skipped and leaves no figure.
            const auto movto = consulta.movtoAberto(m_a.chavesAbertas.value(abertoDaRodada(1, i)));
            if (!movto) continue;
            qv::terminal::TBaixa b;
            b.handle25 = movto->handle25;
            b.placa = movto->placa;
            b.cartao = movto->nuSmartCard;
            b.dhSaida = QDateTime::currentDateTime();
            b.codCategoria = movto->codCategoria;
            b.codProduto = movto->codProduto;
            qv::VoranPriceInput in;
            in.dhEntrada = movto->dhEntrada;
            // The price and the settlement share this one exit time, so the amount paid is the one
            // due at the moment recorded.
            in.dhSaida = b.dhSaida;
            const auto faixas = m_e.voran().getFaixas(movto->codCategoria, 0);
            b.preco = qv::priceOverBands(faixas, in);
            b.pagamentos = qv::PaymentGrid(b.preco.valorPedenteBaixa());
            // One cash payment of exactly the pending amount, so the stay is paid in full without
            // change.
            b.pagamentos.enter(dinheiro, b.preco.valorPedenteBaixa());
            b.codCaixa = caixa;
            b.usuarioId = 1;
            QElapsedTimer relogio;
            relogio.start();
            const auto feita = baixa.baixar(b);
            ms.push_back(relogio.nsecsElapsed() / 1e6);
            // A refusal is reported on the error output, apart from the table, and the loop goes
            // on with the next stay.
            if (feita.situacao != qv::terminal::TSituacaoBaixa::Baixada)
                std::fprintf(stderr, "settlement of %s refused: %s\n", qPrintable(b.handle25), qPrintable(feita.mensagem()));
        }
        return ms;
    }

    // A search window opened, its first search shown; then, when given, a filter typed and
    // "Filtrar".
    template <typename Janela>
    void pesquisa(const QString& nome, double meta, const std::function<void(Janela&)>& filtrar = {},
                  const QString& nomeFiltro = {}, double metaFiltro = 0)
    {
        int linhas = 0;
        // Shown with its first page painted; a search read page by page goes on afterwards.
        anotar(nome, meta, cronometrar(m_n, [&](int) {
                   // The window is created and destroyed within the run, so each figure holds the
                   // construction, the first search, the paint and the teardown.
                   Janela janela(m_e.ambiente);
                   janela.show();
                   QCoreApplication::processEvents();
                   linhas = janela.grade().model()->rowCount();
               }),
               [&] { return QStringLiteral("%1 rows shown").arg(linhas); });
        // A search measured without a filter ends here and gives one row in the table instead of
        // two.
        if (!filtrar) return;
        // One window serves all the filtered runs and is opened and filled in before the clock;
        // each run is the click, the query and the paint.
        Janela janela(m_e.ambiente);
        janela.show();
        processarEventos();
        filtrar(janela);
        auto* botao = &filho<QPushButton>(janela, QStringLiteral("btnFiltrar"));
        anotar(nomeFiltro, metaFiltro, cronometrar(m_n, [&](int) {
                   botao->click();
                   QCoreApplication::processEvents();
                   linhas = janela.grade().model()->rowCount();
               }),
               [&] { return QStringLiteral("%1 rows shown").arg(linhas); });
    }

    void pesquisas()
    {
        pesquisa<Tfrm_pesq_entidade>(QStringLiteral("people search opened (first search)"), 300,
                                     [](Tfrm_pesq_entidade& j) {
                                         // Position 1 is Nome in TFiltroEntidade::Chave; the value
                                         // typed below is searched under that key.
                                         filho<QComboBox>(j, QStringLiteral("cbxChave")).setCurrentIndex(1);
                                         filho<QLineEdit>(j, QStringLiteral("edtValor")).setText(QStringLiteral("MARIA"));
                                     },
                                     QStringLiteral("people search, name \"MARIA\""), 300);
        pesquisa<Tfrm_pesq_CONTRATO>(QStringLiteral("contract search opened (first search)"), 100,
                                     [](Tfrm_pesq_CONTRATO& j) {
                                         filho<QComboBox>(j, QStringLiteral("cbxChave")).setCurrentIndex(1);
                                         filho<QLineEdit>(j, QStringLiteral("edtValor")).setText(QStringLiteral("MARIA"));
                                     },
                                     QStringLiteral("contract search, \"Nome do cliente\" MARIA"), 100);
        // Position 0 belongs to the exit-page slice of round 0 and to no settlement slice, so this
        // stay is still open when either round searches for it.
        const QString placa = m_a.placasAbertas.value(0);
        const QDate dia = m_a.fimMes;
        pesquisa<Tfrm_pesq_VORAN_MOVTO>(QStringLiteral("movement search opened (first search)"), 300,
                                        [placa](Tfrm_pesq_VORAN_MOVTO& j) {
                                            filho<QLineEdit>(j, QStringLiteral("edtPlaca")).setText(placa);
                                        },
                                        QStringLiteral("movement search, a plate"), 300);
        // The same window class again, because the filtered part starts from a new window: the day
        // is searched without the plate of the measure before.
        pesquisa<Tfrm_pesq_VORAN_MOVTO>(QStringLiteral("movement search opened again"), 300,
                                        [dia](Tfrm_pesq_VORAN_MOVTO& j) {
                                            filho<qv::ui::EditorData>(j, QStringLiteral("edtDataAcesso")).setData(dia);
                                        },
                                        QStringLiteral("movement search, one entry day"), 300);
        pesquisa<TfRm_pesq_CAIXA_LANCAMENTO>(QStringLiteral("cash entry search opened (last 30 days)"), 300);
    }

    void contrato()
    {
        bool carregado = true;
        anotar(QStringLiteral("contract window opened on a contract"), 300, cronometrar(m_n, [&](int) {
                   Tfrm_cad_VORAN_CONTRATO janela(m_e.ambiente, tfEdicaoNormal);
                   // GetSQL stands to the left of &&, so the contract is loaded in every run even
                   // after a failure, and one failure is enough to set the note.
                   carregado = janela.GetSQL(m_a.contrato) && carregado;
                   janela.show();
                   processarEventos();
               }),
               [&] { return carregado ? QString() : QStringLiteral("contract not loaded"); });
    }

    void fechamento()
    {
        // Built once and not shown here; the runs time only the loading of the register into it.
        Tfrm_FechamentoCaixa tela(m_e.ambiente, nullptr, {});
        const QString caixa = QString::number(m_a.caixaDia);
        // The count of entries is read while the label is made, outside the timed runs.
        anotar(QStringLiteral("register closing screen, one day (%1 entries)").arg(lancamentosDoCaixa()), 100,
               cronometrar(m_n, [&](int) { tela.abrirCaixa(caixa); }));
        TFechamentoCaixa fechamento(m_e.db());
        // The scope ends at midnight after the last day, so the whole of that day counts: February
        // runs from 1 February 0:00 to 1 March 0:00. The last argument is operator 1, whose
        // register baixas() also uses.
        const TEscopoCaixa mes = TEscopoCaixa::periodo(QDateTime(m_a.inicioMes, QTime(0, 0)),
                                                       QDateTime(m_a.fimMes.addDays(1), QTime(0, 0)), 1);
        qv::Currency total;
        anotar(QStringLiteral("register closing figures, one month of the operator"), 500, cronometrar(m_n, [&](int) {
                   total = fechamento.figuras(mes).total();
               }),
               [&] { return QStringLiteral("total %1").arg(QString::fromStdString(total.toString())); });
    }

    // Counts the entries of the measured register, so that the time in the table can be judged
    // against the amount of work.
    qint64 lancamentosDoCaixa()
    {
        const auto linha = qv::fb::firstRow(*m_e.db().getNovaTransaction(),
                                            QStringLiteral("select count(*) from FIN_MOVTO where FIN_CAIXAOPERADOR_ID = :C"),
                                            {{QStringLiteral("C"), m_a.caixaDia}});
        return linha ? (*linha)[0].asInt64() : 0;
    }

    // A report window for the month, "Visualizar" to its preview.
    template <typename Janela>
    void relatorio(const QString& nome, const char* campoDe, const char* campoAte,
                   const std::function<QString(Janela&)>& nota = {})
    {
        // The administration program's own windows take its identity, the back-office ones their head.
        const auto criar = [this] {
            // Decided at compile time from the constructors Janela has. The branch not taken is
            // discarded, so a window needs only one of the two constructors for this template to
            // compile.
            if constexpr (std::is_constructible_v<Janela, TAmbienteCadastro&, TIdentidadeRelatorio>)
                return std::make_unique<Janela>(m_e.ambienteAdm, m_e.identidade());
            else
                return std::make_unique<Janela>(m_e.ambienteAdm, m_e.cabecalho());
        };
        const std::unique_ptr<Janela> tela = criar();
        Janela& janela = *tela;
        janela.resize(1200, 800);
        janela.show();
        processarEventos();
        // The period is set before the clock, and each run then builds the same month.
        filho<qv::ui::EditorData>(janela, QLatin1String(campoDe)).setData(m_a.inicioMes);
        filho<qv::ui::EditorData>(janela, QLatin1String(campoAte)).setData(m_a.fimMes);
        // The back-office screens' pages and the administration program's.
        auto* abas = janela.template findChild<QTabWidget*>(QStringLiteral("pgcPrincipal"));
        if (!abas) abas = &filho<QTabWidget>(janela, QStringLiteral("pgcRelatorio"));
        auto* visualizar = &filho<QPushButton>(janela, QStringLiteral("btnVisualizar"));
        anotar(nome, 1000, cronometrar(m_n, [&](int) {
                   // Each run starts from the first page, so that none begins on the preview left
                   // by the one before.
                   abas->setCurrentIndex(0);
                   visualizar->click();
                   processarEventos();
               }),
               [&] {
                   // Read after the last run, so the page count is the one of the last preview. A
                   // report without pages would show up here beside its time.
                   return QStringLiteral("%1 pages%2")
                       .arg(janela.preview().report().pageCount())
                       .arg(nota ? QStringLiteral(", ") + nota(janela) : QString());
               });
    }

    void relatorios()
    {
        relatorio<Tfrm_relVORANMovtoPeriodo>(QStringLiteral("report \"Acessos por período\", a month"), "edtSaidaDe", "edtSaidaAte");
        relatorio<Tfrm_relFINFechamentoCaixa>(QStringLiteral("report \"Demonstrativo de Movimentação\", a month"),
                                              "edtDataInicio", "edtDataFinal", [](Tfrm_relFINFechamentoCaixa& j) {
                                                  // Adds up the AVULSO rows of the data the window
                                                  // kept from its last report, without another query,
                                                  // to give a figure the result can be checked by.
                                                  int avulso = 0;
                                                  qv::Currency total;
                                                  for (const auto& l : j.dados().faturamento) {
                                                      if (l.tipo != u"AVULSO") continue;
                                                      ++avulso;
                                                      total += l.vlTotal;
                                                  }
                                                  return QStringLiteral("AVULSO block %1 rows, %2").arg(avulso).arg(
                                                      QString::fromStdString(total.toString()));
                                              });
        relatorio<Tfrm_relVORANFaturamentoMes>(QStringLiteral("report \"Faturamento por mês\", a month"), "edtDataInicio",
                                               "edtDataFinal");
        // This window names its date fields differently, which is why the field names are passed
        // in with each report.
        relatorio<Tfrm_relFINLancamento>(QStringLiteral("report \"Lançamentos\", a month"), "dtInicio", "dtFinal");
    }

    Estacao& m_e;
    const Alvos& m_a;
    int m_n;
    // 0 for the statistics as built and 1 for the fresh ones; it goes into the plates and picks
    // the slice of stays.
    int m_rodada;
    const qv::ui::ScriptedPresenter& m_mensagens;
    // The position of the first message not yet attached to an action.
    qsizetype m_mensagensVistas = 0;
    std::vector<Medida> m_medidas;
};

std::vector<Medida> medir(const QString& alvo, const Alvos& alvos, int repeticoes, int rodada,
                          qv::ui::ScriptedPresenter& mensagens)
{
    // Cleared because a new Medicao starts counting messages at 0 and would otherwise report those
    // of the round before.
    mensagens.clear();
    // Each round gets a station, and thus a connection, of its own. It is gone when this returns,
    // so the index statistics are recomputed without the station attached and the second round
    // starts on a new connection.
    Estacao estacao(alvo);
    return Medicao(estacao, alvos, repeticoes, rodada, mensagens).executar();
}

void imprimirTabela(const std::vector<Medida>& a, const std::vector<Medida>& b)
{
    std::printf("\n%-58s %6s | %21s | %21s\n", "", "", "statistics as built", "fresh statistics");
    std::printf("%-58s %6s | %10s %10s | %10s %10s\n", "action", "goal", "median ms", "max ms", "median ms", "max ms");
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Medida& x = a[i];
        // Rows are paired by position. When b is shorter, its columns show -1.
        const Medida* y = i < b.size() ? &b[i] : nullptr;
        // Only a median above the goal is marked: 20.0 ms against a goal of 20 is not. An action
        // without runs has a median of -1 and stays unmarked too.
        const auto marca = [&](const Medida& m) { return m.mediana() > m.metaMs ? '*' : ' '; };
        // The note of the second round is printed when it has one, otherwise that of the first.
        std::printf("%-58s %6.0f | %9.1f%c %10.1f | %9.1f%c %10.1f   %s\n", qPrintable(x.acao), x.metaMs, x.mediana(),
                    marca(x), x.maximo(), y ? y->mediana() : -1.0, y ? marca(*y) : ' ', y ? y->maximo() : -1.0,
                    qPrintable(y && !y->nota.isEmpty() ? y->nota : x.nota));
    }
    std::printf("(* median over the goal)\n");
}

// `copia`: a database kept by --gerar, measured on a copy of its file instead of a new one.
int medirTudo(int anos, int repeticoes, const QString& copia)
{
    // Takes the messages the windows show while escopo lives, so that they are recorded and can be
    // added to the notes.
    auto mensagens = std::make_shared<qv::ui::ScriptedPresenter>();
    qv::ui::ScopedPresenter escopo(mensagens);
    std::printf("load average at start: %s\n", qPrintable(cargaMaquina()));
    // Lives until the function ends, also when an exception leaves it, so the database is dropped
    // after the stations of both rounds are gone.
    BancoDoBench banco;
    if (copia.isEmpty()) {
        criarBancoAno(banco.alvo(), anos);
    } else {
        // Takes the file path out of the connection target: host/port:/tmp/x/ano.fdb gives
        // /tmp/x/ano.fdb.
        const QString arquivo = banco.alvo().section(QLatin1Char(':'), 1);
        // The measurements write entries and settlements, so they work on a copy and the kept file
        // can serve again.
        if (!QFile::copy(copia, arquivo)) throw std::runtime_error(qPrintable(QStringLiteral("cannot copy ") + copia));
        // The copy belongs to the user running the benchmark, and the server must be able to write
        // to it.
        chmod(QFile::encodeName(arquivo).constData(), 0666);
        std::printf("measuring a copy of %s\n", qPrintable(copia));
    }

    QElapsedTimer relogio;
    relogio.start();
    // Run again although the schema exists, since a program's start does so and the first round is
    // to measure the state it leaves.
    SchemaDatabase::sobre(banco.alvo())->construir();
    std::printf("next morning's program start (schema build on the filled database): %.1f s\n", relogio.elapsed() / 1000.0);
    // Read once for both rounds, before any settlement, so that the positions in the lists mean
    // the same stays in each.
    const Alvos alvos = lerAlvos(banco.alvo());
    // Two rounds with two slices each: 5 repetitions need at least 20 open stays. Below that the
    // slices would run past the end of the lists.
    if (alvos.placasAbertas.size() < 4 * repeticoes) throw std::runtime_error("too few stays in the patio for the repetitions");
    std::printf("month measured: %s .. %s; register of one day: %lld; load average: %s\n",
                qPrintable(alvos.inicioMes.toString(Qt::ISODate)), qPrintable(alvos.fimMes.toString(Qt::ISODate)),
                static_cast<long long>(alvos.caixaDia), qPrintable(cargaMaquina()));

    // Must come before the recalculation, which replaces the statistics this round is about.
    const std::vector<Medida> comoConstruido = medir(banco.alvo(), alvos, repeticoes, 0, *mensagens);
    std::printf("statistics as built measured; load average: %s\n", qPrintable(cargaMaquina()));

    relogio.restart();
    const int indices = qv::test::recalcularEstatisticas(*anexar(banco.alvo()));
    std::printf("statistics of %d indexes computed in %.1f s\n", indices, relogio.elapsed() / 1000.0);
    const std::vector<Medida> novas = medir(banco.alvo(), alvos, repeticoes, 1, *mensagens);

    std::printf("\n%d year(s) of history, %d repetitions per action\n", anos, repeticoes);
    imprimirTabela(comoConstruido, novas);
    std::printf("load average at the end: %s (%d processors)\n", qPrintable(cargaMaquina()), QThread::idealThreadCount());
    return 0;
}

int valorDe(const QStringList& args, const char* opcao, int padrao)
{
    // Position 0 is the program's name, so only later ones count. "--anos 3" gives 3, an option
    // missing or without a value gives padrao, and a value that is no number gives 0.
    const qsizetype i = args.indexOf(QLatin1String(opcao));
    return i > 0 && i + 1 < args.size() ? args[i + 1].toInt() : padrao;
}

}  // namespace

// The offscreen platform's complaint at every window shown says nothing about the measures.
void semAvisoDaPlataforma(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto)
{
    // Drops the messages with this text and passes the others on to the error output, apart from
    // the table.
    if (texto.contains(QLatin1String("propagateSizeHints"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(tipo, contexto, texto)));
}

int main(int argc, char** argv)
{
    // Writes line by line even when the output goes to a file or a pipe, so the progress of a long
    // run can be followed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qInstallMessageHandler(semAvisoDaPlataforma);
    qv::fb::pinLocalTimeZone();  // as the programs do at start
    // Qt reads this when the application object is created, so it has to be set before app. The
    // windows then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int anos = valorDe(args, "--anos", 1);
    try {
        // With --gerar the database is only built and kept; nothing is measured and --repeticoes
        // and --copia are not read.
        if (const qsizetype i = args.indexOf(QStringLiteral("--gerar")); i > 0) {
            if (i + 1 >= args.size()) throw std::runtime_error("--gerar needs a file");
            return gerar(args[i + 1], anos);
        }
        const qsizetype copia = args.indexOf(QStringLiteral("--copia"));
        // At least one repetition, so that a 0 or an unreadable number still gives figures. With
        // --copia the number of years fills nothing and only appears in the closing line.
        return medirTudo(anos, std::max(1, valorDe(args, "--repeticoes", 5)),
                         copia > 0 && copia + 1 < args.size() ? args[copia + 1] : QString());
    } catch (const std::exception& e) {
        // Reached after the stack has unwound, so the benchmark's own database has already been
        // through its destructor.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
