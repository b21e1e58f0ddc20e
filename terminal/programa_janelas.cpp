#include "terminal/programa_janelas.h"

#include "core/program_context.h"
#include "core/un_estatisticas_indices.h"
#include "core/un_falha_banco.h"
#include "platform/fb/local_zone.h"
#include "platform/ui/qt/end_on_signal.h"
#include "platform/ui/qt/guarded_application.h"
#include "platform/ui/qt/localiser.h"
#include "platform/ui/qt/portugues.h"
#include "platform/ui/qt/qt_message_presenter.h"
#include "schema/schema_start.h"
#include "services/servicos_programa.h"
#include "terminal/telas_caixa.h"
#include "terminal/fm_login.h"
#include "terminal/fm_splash.h"

#include <QApplication>

bool efetuarLoginDoPrograma(TProgramContext& context)
{
    const auto addLog = [&context](const QString& texto) { context.funcoes().addLog(texto); };
    TQVFSecSistema& seg = context.app().SegSistema();
    if (!efetuarLogin(context.app(), seg, addLog)) return false;
    context.funcoes().setIDUsuarioLogado(QString::number(seg.UsuarioID()));
    context.funcoes().setNomeUsuarioLogado(seg.UsuarioNome());
    return true;
}

int executarProgramaJanelas(int argc, char* argv[], const TInicioJanelas& inicio)
{
    qv::fb::pinLocalTimeZone();
    qv::ui::GuardedApplication application(argc, argv);
    qv::ui::usarPortuguesDoBrasil(application);
    // Before anything can open a box; each stage below ends the program once it was asked to.
    qv::ui::EndOnSignal parada;
    qv::ui::setPresenter(std::make_shared<qv::ui::QtMessagePresenter>());

    TProgramContext context(inicio.programa);
    // A lost connection is attached again through the program's own connection.
    const qv::TFalhaBancoEmVigor falhas(std::make_shared<TFalhaBanco>(
        context.app().oConn(), [&context](const QString& texto) { context.funcoes().addLog(texto); }));
    application.setFailureHandler(qv::relatarFalhaEscapada);
    TServicosPrograma* servicosCriados = nullptr;
    TCaixaPromptsJanela prompts(telasCaixa(
        context.dbFuncoesFIB(), context.app().SegSistema(), [&servicosCriados] { return servicosCriados->FuncoesFinanceiro()->getCodCaixaGeral(); },
        [&context](std::int64_t) { return context.app().SegSistema().UsuarioNome(); },
        [&context] { return context.dbFuncoesFIB().getDataHoraServidor(); }));
    TServicosPrograma servicos(context, &prompts);
    servicosCriados = &servicos;
    if (parada.requested()) return 0;
    Tfrm_splash splash;
    splash.exibir();
    if (inicio.ajustarAmbiente) context.funcoes().setVariaveisAmbiente();
    TFuncoes::TraduzirMensagens();
    qv::ui::Localiser localiser;
    const auto carregarTextos = [&localiser](const QString& langIni) {
        if (!localiser.load(langIni)) return;
        localiser.setActive(true);
        localiser.setLocale(1046);
    };
    const auto progresso = [&splash](const QString& mensagem) { splash.addMensagem(mensagem); };
    context.app().start({carregarTextos, [&context, &progresso] { construirBancoDoPrograma(context, progresso); },
                         [&parada] { parada.reassert(); }});
    if (inicio.definirTitulo) QApplication::setApplicationName(context.app().NomeSistema());
    splash.close();
    if (parada.requested()) return 0;
    // Plans that keep up with the history, with nobody waiting for them.
    TRecalculoEstatisticas estatisticas([&context](const QString& texto) { context.funcoes().addLog(texto); });
    if (const auto& db = context.dbFuncoesFIB().getDatabase(); db && db->isAttached()) estatisticas.iniciar(*db);

    if (inicio.verificarInicio && !inicio.verificarInicio(context)) return 1;

    if (!inicio.loginNaJanelaPrincipal && !efetuarLoginDoPrograma(context)) return 0;
    if (parada.requested()) return 0;
    const std::unique_ptr<QWidget> principal = inicio.criarJanelaPrincipal(context, servicos);
    principal->show();
    // The main loop would start afresh and wait: a signal during the window's making ends here.
    if (parada.requested()) return 0;
    return QApplication::exec();
}
