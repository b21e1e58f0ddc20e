// The terminal's exit over a real database holding 100,000 movements: a plate typed and Enter
// until the exit page shows the stay, the price and the payments (the price queried over the
// bands), and the settlement alone (BAIXAR up to its commit) with three payment rows and an
// RPS number drawn.

#include "core/un_QVFSegSistema.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/ui/msgbox.h"
#include "services/un_BaixaSaida.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesCaixa.h"
#include "services/un_FuncoesFaturamento.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_FuncoesVoran.h"
#include "services/un_SaidaTerminal.h"
#include "terminal/caixa_prompts_janela.h"
#include "terminal/fm_main.h"
#include "terminal/fm_main_saida.h"
#include "tests/support/daemon_runner.h"
#include "tests/support/impressora_buffer.h"
#include "tests/support/schema_model.h"
#include "tests/support/test_database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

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

QString chave(int i) { return QStringLiteral("B%1").arg(i, 24, 10, QLatin1Char('0')); }
QString placa(int i) { return QStringLiteral("B%1").arg(i, 7, 10, QLatin1Char('0')); }

// One in ten still inside, entered one minute apart.
void movimentos(qv::fb::Database& db)
{
    qv::fb::Transaction t(db);
    qv::fb::Statement st(t, QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, DH_SAIDA, "
                                           "FK_SITUACAO, FL_STATUS, FK_EMPRESA, FK_CATEGORIA) values (:H, "
                                           "gen_id(GEN_VORAN_MOVTO_ID, 1), :P, :E, :S, 'i000000000000000000000001', 0, "
                                           "'i000000000000000000000001', 'i000000000000000000000001')"));
    const QDateTime agora = QDateTime::currentDateTime();
    for (int i = 0; i < kMovimentos; ++i) {
        st.setParam(QStringLiteral("H"), chave(i));
        st.setParam(QStringLiteral("P"), placa(i));
        st.setParam(QStringLiteral("E"), agora.addSecs(-60LL * (i % 600) - 600));
        st.setParam(QStringLiteral("S"), i % 10 == 0 ? qv::fb::Value() : qv::fb::Value(agora));
        st.run();
    }
    t.commit();
}

using qv::test::execCommitted;

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::ui::ScopedPresenter mensagens(std::make_shared<qv::ui::ScriptedPresenter>());

    qv::test::BancoComSchema banco;
    qv::test::SchemaDatabase& schema = banco.banco();
    movimentos(banco.database());
    execCommitted(banco.database(), QStringLiteral("update VORAN_TABPRECOHORARIO set FIN_PLCONTA_ID = 2"));
    execCommitted(banco.database(), QStringLiteral("insert into NFS_CURITIBA (HANDLE25, NU_RPS, NU_SERIERPS) "
                                                   "values ('1000000000000000000000001', 1, 'A1')"));
    execCommitted(banco.database(), QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, "
                                                   "GEN_SITUACAO_ID) values (gen_id(GEN_FIN_CAIXA_ID, 1), 1, current_timestamp, 1)"));
    execCommitted(banco.database(), QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, "
                                                   "SEG_USUARIO_ID, GEN_SITUACAO_ID) select gen_id(GEN_FIN_CAIXAOPERADOR_ID, 1), "
                                                   "max(ID), current_timestamp, 0, 1, 1 from FIN_CAIXA"));
    qv::test::TestInstallation instalacao;
    instalacao.writeConfig({QStringLiteral("[PRINT]"), QStringLiteral("MODELNAME=EPSON"), QStringLiteral("PORT=/dev/null"),
                            QStringLiteral("[NFS]"), QStringLiteral("USANFS=TRUE"), QStringLiteral("CIDADE=CURITIBA")});
    TFuncoes funcoes(qv::AppIdentity{QStringLiteral("RQ57"), QStringLiteral("Quadrivo"), instalacao.binFolder()});
    TDBFuncoesFIB& db = schema.db();
    TParametros parametros(db, funcoes);
    TFuncoesAcesso acesso(db, funcoes);
    TQVFSecSistema seg(db);
    seg.setSistemaID(1);
    TCaixaPromptsJanela prompts;
    TFuncoesFinanceiro financeiro(db, parametros, prompts, [&seg] { return seg.UsuarioID(); });
    TFuncoesFaturamento faturamento(db);
    TFuncoesCaixa caixa(db, parametros, prompts);
    TQVP_FuncoesVORAN voran(db, funcoes, parametros, acesso);
    qv::test::ImpressoraBuffer impressora;

    TDependenciasMain dep{seg, QStringLiteral("Quadrivo"), db, funcoes, parametros, acesso, financeiro,
                          impressora.impressora(),
                          [&seg] { return seg.login(QStringLiteral("ADMIN"), qv::test::SchemaDatabase::kSenhaAdmin); },
                          [] { return true; }, {}, [](std::chrono::milliseconds) {}, {}, {}};
    Tfrm_main janela(std::move(dep));
    janela.setSaida(std::make_unique<TSaidaPagina>(
        janela, TDependenciasSaida{seg, QStringLiteral("Quadrivo"), db, funcoes, parametros, financeiro, faturamento,
                                   caixa, acesso, voran, {}, {}}));
    janela.resize(1280, 800);
    janela.show();
    QTest::qWait(100);
    auto* comando = janela.findChild<QLineEdit*>(QStringLiteral("cxEdtComando"));
    auto* subTotal = janela.findChild<QLabel*>(QStringLiteral("cxEdtValSubTotal"));

    std::vector<double> abertura;
    QElapsedTimer relogio;
    for (int i = 0; i < kRepeticoes; ++i) {
        comando->setText(placa(i * 1000));
        relogio.start();
        QTest::keyClick(comando, Qt::Key_Return);
        abertura.push_back(relogio.nsecsElapsed() / 1e6);
        if (janela.estado().FOperacao != TEstadoMain::Saida || subTotal->text().isEmpty())
            std::fprintf(stderr, "no exit page for %s\n", qPrintable(placa(i * 1000)));
        QTest::keyClick(comando, Qt::Key_Escape);
    }

    // The settlement alone: three payments over 12.00 and an RPS number.
    qv::terminal::TBaixaSaida baixa(db, parametros, financeiro, faturamento, caixa, acesso, voran);
    qv::terminal::TConsultaSaida consulta(db);
    const QString codCaixa = QString::number(financeiro.getCodCaixaOperador(1).toLongLong());
    const auto faixas = voran.getFaixas(QStringLiteral("i000000000000000000000001"), 0);
    const qv::PaymentMethod formas[] = {{1, QStringLiteral("Dinheiro"), 0, true},
                                        {2, QStringLiteral("Cheque"), 1, true},
                                        {3, QStringLiteral("Débito"), 2, true}};
    std::vector<double> baixas;
    int rps = 0;
    for (int i = 0; i < kRepeticoes; ++i) {
        const int n = (kRepeticoes + i) * 1000;
        const auto movto = consulta.movtoAberto(chave(n));
        if (!movto) continue;
        qv::terminal::TBaixa b;
        b.handle25 = movto->handle25;
        b.placa = movto->placa;
        b.dhSaida = movto->dhEntrada.addSecs(100 * 60);
        b.codCategoria = movto->codCategoria;
        b.codProduto = movto->codProduto;
        qv::VoranPriceInput in;
        in.dhEntrada = movto->dhEntrada;
        in.dhSaida = b.dhSaida;
        b.preco = qv::priceOverBands(faixas, in);
        b.pagamentos = qv::PaymentGrid(b.preco.valorPedenteBaixa());
        const qv::Currency terco = qv::Currency::fromCents(b.preco.valorPedenteBaixa().toScaled(2) / 3);
        b.pagamentos.enter(formas[0], terco);
        b.pagamentos.enter(formas[1], terco);
        b.pagamentos.enter(formas[2], b.pagamentos.pending());
        b.codCaixa = codCaixa;
        b.usuarioId = 1;
        relogio.start();
        const auto feita = baixa.baixar(b);
        baixas.push_back(relogio.nsecsElapsed() / 1e6);
        if (feita.situacao != qv::terminal::TSituacaoBaixa::Baixada || b.pagamentos.rows().size() != 3)
            std::fprintf(stderr, "settlement refused for %s\n", qPrintable(b.handle25));
        rps = feita.numRPS;
    }

    const Figura a = figura(abertura);
    const Figura s = figura(baixas);
    std::printf("movements in VORAN_MOVTO: %d\n", kMovimentos);
    std::printf("plate + Enter -> exit page priced: median %.1f ms, max %.1f ms (%d plates)\n", a.medianaMs, a.maximoMs,
                kRepeticoes);
    std::printf("settlement with 3 payment rows and an RPS number, to its commit: median %.1f ms, max %.1f ms "
                "(%zu exits, last RPS %d)\n",
                s.medianaMs, s.maximoMs, baixas.size(), rps);
    return 0;
}
