// The operator terminal's main window over a real database holding 100,000 movements:
// ENTRADA on the entry page until the ticket's bytes reach a memory printer (the pause after
// the ticket left out), a plate typed and Enter until the exit page shows, and the time the
// gate command costs the screen when the equipment service cannot be reached.

#include "core/un_QVFSegSistema.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/net/command_sender.h"
#include "platform/ui/msgbox.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesFinanceiro.h"
#include "terminal/caixa_prompts_janela.h"
#include "terminal/fm_main.h"
#include "tests/support/daemon_runner.h"
#include "tests/support/impressora_buffer.h"
#include "tests/support/schema_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kMovimentos = 100000;
constexpr int kRepeticoes = 50;

struct Figura {
    double medianaMs;
    double maximoMs;
};

Figura figura(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void movimentos(qv::fb::Database& db)
{
    qv::fb::Transaction t(db);
    qv::fb::Statement st(t, QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, DH_SAIDA, "
                                           "FK_SITUACAO, FL_STATUS, FK_EMPRESA, FK_CATEGORIA) values (:H, "
                                           "gen_id(GEN_VORAN_MOVTO_ID, 1), :P, :E, :S, 'i000000000000000000000001', 0, "
                                           "'i000000000000000000000001', 'i000000000000000000000001')"));
    const QDateTime agora = QDateTime::currentDateTime();
    for (int i = 0; i < kMovimentos; ++i) {
        // One in ten is still inside.
        st.setParam(QStringLiteral("H"), QStringLiteral("B%1").arg(i, 24, 10, QLatin1Char('0')));
        st.setParam(QStringLiteral("P"), QStringLiteral("B%1").arg(i, 7, 10, QLatin1Char('0')));
        st.setParam(QStringLiteral("E"), agora.addSecs(-60LL * i));
        st.setParam(QStringLiteral("S"), i % 10 == 0 ? qv::fb::Value() : qv::fb::Value(agora));
        st.run();
    }
    t.commit();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::ui::ScopedPresenter mensagens(std::make_shared<qv::ui::ScriptedPresenter>());

    qv::test::BancoComSchema banco;
    qv::test::SchemaDatabase& schema = banco.banco();
    movimentos(banco.database());
    qv::test::TestInstallation instalacao;
    instalacao.writeConfig({QStringLiteral("[PRINT]"), QStringLiteral("MODELNAME=EPSON"), QStringLiteral("PORT=/dev/null")});
    TFuncoes funcoes(qv::AppIdentity{QStringLiteral("RQ57"), QStringLiteral("Quadrivo"), instalacao.binFolder()});
    TParametros parametros(schema.db(), funcoes);
    TFuncoesAcesso acesso(schema.db(), funcoes);
    TQVFSecSistema seg(schema.db());
    seg.setSistemaID(1);
    TCaixaPromptsJanela prompts;
    TFuncoesFinanceiro financeiro(schema.db(), parametros, prompts, [&seg] { return seg.UsuarioID(); });
    qv::test::ImpressoraBuffer impressora;

    TDependenciasMain dep{seg, QStringLiteral("Quadrivo"), schema.db(), funcoes, parametros, acesso, financeiro,
                          impressora.impressora(),
                          [&seg] { return seg.login(QStringLiteral("ADMIN"), qv::test::SchemaDatabase::kSenhaAdmin); },
                          [] { return true; }, {}, [](std::chrono::milliseconds) {}, {}, {}};
    Tfrm_main janela(std::move(dep));
    janela.resize(1280, 800);
    janela.show();
    QTest::qWait(100);
    auto* comando = janela.findChild<QLineEdit*>(QStringLiteral("cxEdtComando"));
    auto* entrada = janela.findChild<QPushButton*>(QStringLiteral("btnEntrada"));
    auto* central = janela.findChild<QStackedWidget*>(QStringLiteral("cxPgCentral"));

    std::vector<double> ticket;
    std::vector<double> saida;
    QElapsedTimer relogio;
    for (int i = 0; i < kRepeticoes; ++i) {
        const QString placa = QStringLiteral("N%1").arg(i, 7, 10, QLatin1Char('0'));
        comando->setText(placa);
        QTest::keyClick(comando, Qt::Key_Return);
        const std::size_t antes = impressora.trabalhos().size();
        relogio.start();
        entrada->click();
        ticket.push_back(relogio.nsecsElapsed() / 1e6);
        if (impressora.trabalhos().size() != antes + 1) std::fprintf(stderr, "no ticket for %s\n", qPrintable(placa));

        // A plate among the 100,000 that is still inside.
        comando->setText(QStringLiteral("B%1").arg(i * 1000, 7, 10, QLatin1Char('0')));
        relogio.start();
        QTest::keyClick(comando, Qt::Key_Return);
        saida.push_back(relogio.nsecsElapsed() / 1e6);
        if (central->currentWidget()->objectName() != QLatin1String("cxTabSaida")) std::fprintf(stderr, "no exit page\n");
        QTest::keyClick(comando, Qt::Key_Escape);
    }

    // The entry's registration alone, without the window and the printer.
    std::vector<double> registro;
    for (int i = 0; i < kRepeticoes; ++i) {
        qv::terminal::TDadosEntrada d;
        d.placa = QStringLiteral("R%1").arg(i, 7, 10, QLatin1Char('0'));
        d.dhEntrada = QDateTime::currentDateTime();
        d.codTabelaPreco = qv::terminal::kTabelaPrecoPadrao;
        d.codEmpresa = qv::terminal::kTabelaPrecoPadrao;
        d.usuarioId = 1;
        relogio.start();
        janela.servicoEntrada().gravarMovtoEntrada(d);
        registro.push_back(relogio.nsecsElapsed() / 1e6);
    }

    // The service's port takes no more connections: a new one is never answered.
    const int ouvinte = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(ouvinte, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(ouvinte, 0);
    socklen_t len = sizeof a;
    ::getsockname(ouvinte, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> cheios;
    for (int i = 0; i < 4; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        cheios.push_back(c);
    }
    QElapsedTimer gate;
    double chamadaUs = 0;
    double desistenciaMs = 0;
    {
        qv::net::CommandSender sender(QStringLiteral("127.0.0.1"), ntohs(a.sin_port));
        gate.start();
        sender.send(Tfrm_main::kComandoLiberar);
        chamadaUs = gate.nsecsElapsed() / 1e3;
        sender.waitIdle(std::chrono::seconds(5));
        desistenciaMs = gate.nsecsElapsed() / 1e6;
    }
    for (const int c : cheios) ::close(c);
    ::close(ouvinte);

    const Figura t = figura(ticket);
    const Figura s = figura(saida);
    std::printf("movements in VORAN_MOVTO: %d\n", kMovimentos + kRepeticoes);
    std::printf("ENTRADA -> ticket bytes at the printer: median %.1f ms, max %.1f ms (%d entries)\n", t.medianaMs,
                t.maximoMs, kRepeticoes);
    const Figura r = figura(registro);
    std::printf("entry registration alone: median %.1f ms, max %.1f ms\n", r.medianaMs, r.maximoMs);
    std::printf("plate + Enter -> exit page: median %.1f ms, max %.1f ms (%d plates)\n", s.medianaMs, s.maximoMs,
                kRepeticoes);
    std::printf("gate command, service unreachable: %.0f us on the screen's thread, given up after %.0f ms\n",
                chamadaUs, desistenciaMs);
    return 0;
}
