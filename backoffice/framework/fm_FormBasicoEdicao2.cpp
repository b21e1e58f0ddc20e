/*
 * Adds a footer under the edit window's contents, hidden until setExibirBarraBotoesRodape shows
 * it. Its two buttons run the inherited save and cancel, and two flags decide whether the dialog
 * then closes with accept or reject.
 */
#include "backoffice/framework/fm_FormBasicoEdicao2.h"

#include "backoffice/framework/rodape_botoes.h"

#include <QPushButton>
#include <QVBoxLayout>

Tfrm_FormBasicoEdicao2::Tfrm_FormBasicoEdicao2(TAmbienteCadastro& ambiente, std::unique_ptr<TRegistroCadastro> registro,
                                               QWidget* parent)
    : Tfrm_FormBasicoEdicao(ambiente, std::move(registro), parent)
{
    pnlRodape = rodapeBotoes(pnlCliente, {{QStringLiteral("btnCancelarRodape"), QStringLiteral("Cancelar"), &btnCancelarRodape},
                                          {QStringLiteral("btnConfirmar"), QStringLiteral("Confirmar"), &btnConfirmar}});
    layoutCliente->addWidget(pnlRodape);
    // Enter confirms the dialog (the footer shows only in the dialog kinds).
    btnConfirmar->setDefault(true);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { confirmar(); });
    connect(btnCancelarRodape, &QPushButton::clicked, this, [this] { cancelarRodape(); });
    pnlRodape->hide();
}

void Tfrm_FormBasicoEdicao2::setExibirBarraBotoesRodape(bool v)
{
    FExibirBarraBotoesRodape = v;
    pnlRodape->setVisible(v);
}

void Tfrm_FormBasicoEdicao2::confirmar()
{
    // A refused or failed save leaves the dialog open, whatever the flag says.
    if (Gravar() && FFecharAposGravar) accept();
}

void Tfrm_FormBasicoEdicao2::cancelarRodape()
{
    // The result is Rejected even when the flag keeps the window open.
    setResult(QDialog::Rejected);
    Cancelar();
    if (FFecharAposCancelar) reject();
}
