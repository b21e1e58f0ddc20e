#pragma once
// The small dialogs' frame: their fields over a "Confirmar" / "Cancelar" pair.

class QDialog;
class QFormLayout;
class QPushButton;

struct TBotoesConfirmacao {
    QPushButton* confirmar;  // "btnConfirmar"
    QPushButton* cancelar;   // "btnCancelar"
};

// Lays out `dialogo`: `campos` over the two buttons, which the caller connects.
TBotoesConfirmacao camposComConfirmacao(QDialog& dialogo, QFormLayout* campos);
