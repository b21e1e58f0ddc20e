// The terminal's patio over a real database holding 10,000 vehicles inside (and as many
// gone): the patio page's reload and the counters' refresh, which the 30 s timer runs on
// the screen's thread.

#include "core/un_QVFSegSistema.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/fb/local_zone.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/ui/msgbox.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesFinanceiro.h"
#include "terminal/caixa_prompts_janela.h"
#include "terminal/fm_main.h"
#include "terminal/fm_main_patio.h"
#include "tests/support/daemon_runner.h"
#include "tests/support/impressora_buffer.h"
#include "tests/support/schema_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDentro = 10000;
constexpr int kRepeticoes = 20;

double mediana(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void movimentos(qv::fb::Database& db)
{
    qv::fb::Transaction t(db);
    qv::fb::Statement st(t, QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, DH_SAIDA, "
                                           "FK_SITUACAO, FL_STATUS, FK_EMPRESA, FK_CATEGORIA) values (:H, "
                                           "gen_id(GEN_VORAN_MOVTO_ID, 1), :P, :E, :S, 'i000000000000000000000001', 0, "
                                           "'i000000000000000000000001', 'i000000000000000000000001')"));
    const QDateTime agora = QDateTime::currentDateTime();
    for (int i = 0; i < 2 * kDentro; ++i) {
        st.setParam(QStringLiteral("H"), QStringLiteral("P%1").arg(i, 24, 10, QLatin1Char('0')));
        st.setParam(QStringLiteral("P"), QStringLiteral("P%1").arg(i, 7, 10, QLatin1Char('0')));
        st.setParam(QStringLiteral("E"), agora.addSecs(-60LL * i));
        st.setParam(QStringLiteral("S"), i % 2 == 0 ? qv::fb::Value() : qv::fb::Value(agora));
        st.run();
    }
    t.commit();
}

}  // namespace

int main(int argc, char** argv)
{
    qv::fb::pinLocalTimeZone();  // as the programs do at start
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

    TPatioPagina* patio = nullptr;
    TDependenciasMain dep{seg, QStringLiteral("Quadrivo"), schema.db(), funcoes, parametros, acesso, financeiro,
                          impressora.impressora(),
                          [&seg] { return seg.login(QStringLiteral("ADMIN"), qv::test::SchemaDatabase::kSenhaAdmin); },
                          [] { return true; }, {}, [](std::chrono::milliseconds) {}, {}, {}};
    dep.lancadores.patio = [&patio] { patio->atualizarPatio(); };
    Tfrm_main janela(std::move(dep));
    patio = new TPatioPagina(janela, TDependenciasPatio{schema.db(), parametros});
    janela.resize(1280, 800);
    janela.show();
    QTest::qWait(100);
    janela.findChild<QPushButton*>(QStringLiteral("btnPatio"))->click();
    QTest::qWait(50);
    auto* grade = janela.findChild<QTableView*>(QStringLiteral("cxGrdPatio"));

    std::vector<double> recarga;
    std::vector<double> contadores;
    QElapsedTimer relogio;
    for (int i = 0; i < kRepeticoes; ++i) {
        relogio.start();
        patio->atualizarPatio();
        QCoreApplication::processEvents();  // the grid repaints
        recarga.push_back(relogio.nsecsElapsed() / 1e6);
        relogio.start();
        janela.atualizarEstatistica();
        contadores.push_back(relogio.nsecsElapsed() / 1e6);
    }
    // The query alone, without the grid.
    std::vector<double> consulta;
    qv::terminal::TConsultaPatio somenteConsulta(schema.db());
    for (int i = 0; i < kRepeticoes; ++i) {
        relogio.start();
        somenteConsulta.atualizar();
        consulta.push_back(relogio.nsecsElapsed() / 1e6);
    }
    std::printf("vehicles inside: %d (of %d movements), rows on the grid: %d\n", kDentro, 2 * kDentro,
                grade->model()->rowCount());
    std::printf("patio reload (query, grid model, repaint): median %.1f ms, max %.1f ms (%d reloads)\n",
                mediana(recarga), *std::max_element(recarga.begin(), recarga.end()), kRepeticoes);
    std::printf("patio query alone: median %.1f ms\n", mediana(consulta));
    std::printf("counters refresh: median %.1f ms, max %.1f ms\n", mediana(contadores),
                *std::max_element(contadores.begin(), contadores.end()));
    return 0;
}
