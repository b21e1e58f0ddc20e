/*
 * Keeps the clock, the yard counters and the idle state of the terminal window. Both counters come
 * from one database count, and a failure there goes to m_falhaEstatistica instead of the operator.
 * limparTela ends a vehicle's passage: it empties the state, brings back the command line and the
 * main page, and frees the window for the next vehicle. iniciarLimpezaTela starts the timer whose
 * interval setIntervalos sets.
 */
#include "terminal/fm_main.h"

#include "core/un_funcoes.h"
#include "services/un_ContadoresPatio.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>

using namespace qv::terminal;

// Counters and timers --------------------------------------------------------------------------

void Tfrm_main::setIntervalos(std::chrono::milliseconds limparTela, std::chrono::milliseconds estatistica)
{
    tmr_limparTela->setInterval(limparTela);
    tm_AtuEstatistica->setInterval(estatistica);
}

void Tfrm_main::atualizarDataHora()
{
    const QDateTime agora = QDateTime::currentDateTime();
    cxLblData->setText(agora.toString(QStringLiteral("dd/MM/yyyy")));
    cxLblHora->setText(agora.toString(QStringLiteral("hh:mm:ss")));
}

void Tfrm_main::atualizarEstatistica()
{
    try {
        const TContadoresPatio c = contarPatio(m_dep.db, m_estado.FCodEmpresa);
        cxLblRotativo->setText(QString::number(c.rotativo));
        cxLblMensalista->setText(QString::number(c.mensalista));
        m_falhaEstatistica.recuperou();
    } catch (const std::exception& e) {
        // A counter refresh that fails is tried again at the next tick.
        qv::falhaSemOperador(e, m_falhaEstatistica);
    }
}

// Reset --------------------------------------------------------------------------------------

void Tfrm_main::limparTela()
{
    // With no operation under way there is no passage to clear, so just the menu and patio pages
    // give way to the main page; another page, such as the docked contract form, stays open.
    if (m_estado.FOperacao == TEstadoMain::Livre) {
        const QWidget* atual = cxPgCentral->currentWidget();
        if (atual == cxTabMenu || atual == cxTabPatio) exibirPagina(cxTabMain);
        return;
    }
    exibirMensagem(QStringLiteral("Aguade..."));
    m_estado.limparPassagem();
    pnlComandos->setVisible(true);
    cxEdtComando->setEnabled(true);
    cxEdtComando->clear();
    cxEdtComando->setFocus();
    cxPgCtrlDados->setVisible(false);
    cxPgCtrlDados->setCurrentWidget(cxTabVazia);
    exibirPagina(cxTabMain);
    cxLkpModeloVeiculo->setCurrentIndex(-1);
    cxLkpCorVeiculo->setCurrentIndex(-1);
    lblMarca->setVisible(false);
    // A failed reload is logged and the reset goes on, since stopping here would leave FOperacao
    // short of Livre.
    try {
        carregarTabelasPreco();
    } catch (const std::exception& e) {
        m_dep.funcoes.addLog(QString::fromUtf8(e.what()));
    }
    if (m_saida) m_saida->limparTela(*this);
    exibirMensagem(kMsgCaixaLivre);
    m_estado.FOperacao = TEstadoMain::Livre;
}

void Tfrm_main::iniciarLimpezaTela() { tmr_limparTela->start(); }
