/*
 * Puts the terminal's main window together from the program's context and services.
 * lancadoresTerminal supplies the screens that need no window, and lancadoresJanela adds those
 * that open the window's own pages or use it as parent. TJanelaTerminal passes them to Tfrm_main,
 * then creates the patio and exit pages on the finished window. The launchers hold references to
 * the context and services, so both must outlive the window that criarJanelaTerminal returns.
 */
#include "terminal/fm_main_programa.h"

#include "backoffice/cash/fm_CaixaGeral.h"
#include "backoffice/cash/fm_FechamentoCaixa.h"
#include "backoffice/cash/fm_cad_CAIXA_LANCAMENTO.h"
#include "backoffice/parking/fm_cad_ACSSMARTCARD.h"
#include "backoffice/parking/fm_cad_VORAN_BLOQUEIO.h"
#include "backoffice/parking/fm_cad_VORAN_CONTRATO.h"
#include "backoffice/parking/fm_cad_voran_movto.h"
#include "backoffice/people/fm_cad_entidade.h"
#include "backoffice/program/ambiente_programa.h"
#include "core/program_context.h"
#include "platform/escpos/impressora.h"
#include "services/servicos_programa.h"
#include "services/un_BaixaSaida.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_MovtoManual.h"
#include "services/un_SaidaTerminal.h"
#include "terminal/fm_CMD.h"
#include "terminal/fm_MonitoramentoPatio.h"
#include "terminal/fm_main.h"
#include "terminal/fm_main_patio.h"
#include "terminal/fm_main_saida.h"
#include "terminal/programa_janelas.h"

#include <QApplication>

namespace {

// Built before the window and freed after it, which keeps references to them.
struct TPartesTerminal {
    TPartesTerminal(TProgramContext& context, TServicosPrograma& servicos) : ambiente(ambienteDoPrograma(context, servicos))
    {
        // ambiente points at the printer beside it. The printer is declared first, so it is built
        // earlier and freed later than the environment using it.
        ambiente.impressora = &impressora;
    }
    qv::escpos::Impressora impressora;
    TAmbienteCadastro ambiente;
};

// The screens the terminal's menu opens; `leitora` is the window's card reader, when it has one.
TLancadoresMain lancadoresTerminal(TProgramContext& context, TServicosPrograma& servicos, qv::escpos::Impressora& impressora,
                                   std::function<TACSSMARTCARD*()> leitora)
{
    TLancadoresMain lancadores;
    // Turns a screen's execute function into a launcher. The environment is built at each click,
    // so leitora() is asked for the reader of that moment; while the window is being constructed
    // there may be none yet. The screen's bool result is dropped.
    const auto cadastro = [&context, &servicos, leitora](bool (*lancar)(TAmbienteCadastro&)) {
        return [&context, &servicos, leitora, lancar] {
            TAmbienteCadastro ambiente = ambienteDoPrograma(context, servicos, leitora());
            lancar(ambiente);
        };
    };
    lancadores.pessoa = cadastro(fm_cad_entidade::execute);
    lancadores.bloqueio = cadastro(fm_cad_VORAN_BLOQUEIO::execute);
    lancadores.cartao = cadastro(fm_cad_ACSSMARTCARD::execute);
    lancadores.lancamento = cadastro(fm_cad_CAIXA_LANCAMENTO::execute);
    lancadores.contratoEmPainel = [&context, &servicos, leitora](QWidget* painel, std::int64_t contrato) {
        fm_cad_VORAN_CONTRATO::abrirEmPainel(ambienteDoPrograma(context, servicos, leitora()), *painel, contrato);
    };
    lancadores.fechamentoCaixa = [&context, &servicos, &impressora](const QString& codCaixaOperador) {
        // The closing screen gets no card reader, but it does get the window's printer, both
        // inside the environment and as an argument.
        const TAmbienteCadastro ambiente = ambienteDoPrograma(context, servicos, nullptr, &impressora);
        fm_FechamentoCaixa::execute(ambiente, &impressora, fm_CaixaGeral::telasFechamento(ambiente, context.funcoes()),
                                    codCaixaOperador);
    };
    lancadores.movimento = [&context, &servicos, &impressora] {
        // Each launch has its own TMovtoPrograma, which stays alive until execute returns because
        // the screen works on its environment and dependencies.
        TMovtoPrograma movto(context, servicos, &impressora);
        fm_cad_voran_movto::execute(movto.ambiente, movto.dependencias());
    };
    lancadores.alterarMovimento = [&context, &servicos, &impressora](const QString& handle25) {
        TMovtoPrograma movto(context, servicos, &impressora);
        fm_cad_voran_movto::Alterar(movto.ambiente, movto.dependencias(), handle25);
    };
    return lancadores;
}

// The order of the bases matters: TPartesTerminal comes first, so the printer exists before
// Tfrm_main receives a reference to it and is freed after Tfrm_main is gone.
class TJanelaTerminal : private TPartesTerminal, public Tfrm_main {
public:
    TJanelaTerminal(TProgramContext& context, TServicosPrograma& servicos)
        : TPartesTerminal(context, servicos),
          Tfrm_main(TDependenciasMain{context.app().SegSistema(), context.app().NomeSistema(), context.dbFuncoesFIB(),
                                      context.funcoes(), servicos.Parametros(), servicos.FuncoesAcesso(), *servicos.FuncoesFinanceiro(),
                                      impressora, [&context] { return efetuarLoginDoPrograma(context); },
                                      [&context] { return context.app().oConn().connected(); }, {}, {},
                                      lancadoresJanela(this, context, lancadoresTerminal(context, servicos, impressora, [this] { return leitora(); })), {}})
    {
        // Has to wait for the body of the constructor: the patio page builds its controls into
        // paginaPatio(), which the Tfrm_main part must have made. Until this line m_patio is null,
        // and the patio launchers would fail if run.
        m_patio = new TPatioPagina(*this, TDependenciasPatio{context.dbFuncoesFIB(), servicos.Parametros()});
        // The exit page is handed to the window through a unique_ptr, unlike the patio page, which
        // lives through its QObject parent.
        setSaida(std::make_unique<TSaidaPagina>(
            *this, TDependenciasSaida{context.app().SegSistema(), context.app().NomeSistema(), context.dbFuncoesFIB(),
                                      context.funcoes(), servicos.Parametros(), *servicos.FuncoesFinanceiro(),
                                      *servicos.FuncoesFaturamento(), *servicos.FuncoesCaixa(),
                                      servicos.FuncoesAcesso(), servicos.FuncoesVORAN(), {}, {}}));
    }

private:
    // The launchers that open the window's own pages and dialogs; run only once it is built.
    static TLancadoresMain lancadoresJanela(TJanelaTerminal* janela, TProgramContext& context, TLancadoresMain l)
    {
        // Called while Tfrm_main is still unbuilt, this function just stores the pointer. m_patio
        // is read when a launcher runs, so the null it holds now does no harm.
        l.patio = [janela] { janela->m_patio->atualizarPatio(); };
        l.patioSemOperador = [janela] { janela->m_patio->atualizarPatioSemOperador(); };
        // Replaces nothing from lancadoresTerminal, which leaves this launcher unset. It uses the
        // window's lasting environment, where the registration screens build a new one at each
        // launch.
        l.caixaGeral = [janela, &context] { fm_CaixaGeral::execute(janela->ambiente, context.funcoes(), janela); };
        l.monitoramentoPatio = [janela, &context] {
            fm_MonitoramentoPatio::execute(context.dbFuncoesFIB(), janela->impressao(), janela);
        };
        l.listaComandos = [janela, &context] {
            return fm_CMD::getCMD(context.app().SegSistema(), context.app().NomeSistema(), janela);
        };
        return l;
    }

    TPatioPagina* m_patio = nullptr;  // owned by the window
};

}  // namespace

// The caller owns the window and sees it as a plain QWidget, whose virtual destructor frees the
// pages and the printer with it.
std::unique_ptr<QWidget> criarJanelaTerminal(TProgramContext& context, TServicosPrograma& servicos)
{
    return std::make_unique<TJanelaTerminal>(context, servicos);
}
