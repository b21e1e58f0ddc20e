/*
 * Fits the edit window to a form kind and adds a button that switches the row between active and
 * inactive. Kinds other than tfEdicaoNormal trade the top bar for the footer and close after
 * confirming or cancelling. The button is reconsidered at every atualizarBotoes, from the open
 * data set and the engine's state.
 */
#include "backoffice/framework/fm_FormBasicoEdicao3.h"

#include "backoffice/framework/cadastro_mensagens.h"

#include <QMetaObject>
#include <QPushButton>

Tfrm_FormBasicoEdicao3::Tfrm_FormBasicoEdicao3(TAmbienteCadastro& ambiente, TTipoForm prTipoForm,
                                               std::unique_ptr<TRegistroCadastro> registro, QWidget* parent)
    : Tfrm_FormBasicoEdicao2(ambiente, std::move(registro), parent), FTipoForm(prTipoForm)
{
    btnSituacao = adicionarBotaoTop(QStringLiteral("btnSituacao"), QStringLiteral("Situação"));
    connect(btnSituacao, &QPushButton::clicked, this, [this] { trocarSituacao(); });
    if (FTipoForm != tfEdicaoNormal) {
        setExibirBarraBotoesRodape(true);
        pnlBotoesTop->hide();
        setFecharAposGravar(true);
        setFecharAposCancelar(true);
    }
}

void Tfrm_FormBasicoEdicao3::confirmar()
{
    // A reading window has no edit to save; the inherited path would get false from Gravar and
    // stay open.
    if (FTipoForm == tfLeituraSimples) {
        accept();
        return;
    }
    Tfrm_FormBasicoEdicao2::confirmar();
}

void Tfrm_FormBasicoEdicao3::cancelarRodape()
{
    if (FTipoForm == tfLeituraSimples) {
        reject();
        return;
    }
    Tfrm_FormBasicoEdicao2::cancelarRodape();
}

void Tfrm_FormBasicoEdicao3::atualizarBotoes()
{
    Tfrm_FormBasicoEdicao2::atualizarBotoes();
    btnSituacao->hide();
    const qv::fb::DataSet& dados = registro().dados();
    if (!dados.isOpen()) return;
    if (!dados.hasField(QStringLiteral("FL_STATUS")) && !dados.hasField(QStringLiteral("GEN_SITUACAO_ID"))) {
        if (FSemStatusAvisado) return;
        // Set before the message, so that further refreshes do not repeat it.
        FSemStatusAvisado = true;
        TFuncoes::msgAvisoOK(comSuporte(MsgCadastro::kSemCampoStatus));
        registro().Cancelar();
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // isVisibleTo also answers before the window appears, and is false for the kinds whose top bar
    // was hidden.
    if (!registro().emEdicao() && pnlBotoesTop->isVisibleTo(this) && registro().temRegistro()) {
        // The caption names the action, not the state: an active row offers "INATIVAR".
        btnSituacao->setText(registro().ativo() ? QStringLiteral("INATIVAR") : QStringLiteral("ATIVAR"));
        btnSituacao->show();
        btnSituacao->setEnabled(true);
    }
}

bool Tfrm_FormBasicoEdicao3::trocarSituacao()
{
    if (registro().emEdicao() || !registro().temRegistro()) return false;
    if (TFuncoes::msgConfirmacaoSimNao(MsgCadastro::kTrocaSituacao) != 0) return false;
    const bool ok = registro().trocarSituacao();
    depoisMudarRegistro();
    return ok;
}
