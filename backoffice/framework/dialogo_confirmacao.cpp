/*
 * Stacks a dialog's fields above its two buttons and returns the buttons unconnected, so neither
 * closes the dialog until the caller wires it.
 */
#include "backoffice/framework/dialogo_confirmacao.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

TBotoesConfirmacao camposComConfirmacao(QDialog& dialogo, QFormLayout* campos)
{
    auto* layout = new QVBoxLayout(&dialogo);
    // The new layout takes ownership of campos, which must not already belong to another layout.
    layout->addLayout(campos);
    auto* botoes = new QDialogButtonBox(&dialogo);
    QPushButton* btnConfirmar = botoes->addButton(QStringLiteral("Confirmar"), QDialogButtonBox::AcceptRole);
    QPushButton* btnCancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Enter in the dialog then presses this button.
    btnConfirmar->setDefault(true);
    layout->addWidget(botoes);
    return {btnConfirmar, btnCancelar};
}
