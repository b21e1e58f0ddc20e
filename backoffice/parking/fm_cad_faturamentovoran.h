#pragma once
// The billing item dialog of a credit contract: quantity, unit value and total.

#include "platform/currency/currency.h"

#include <QDialog>

class QLineEdit;
class QSpinBox;

class Tfrm_cad_faturamentovoran : public QDialog {
public:
    explicit Tfrm_cad_faturamentovoran(QWidget* parent = nullptr);

    // Shows the dialog with these values; after "Confirmar" the quantity and the unit value
    // typed, after "Cancelar" -1 and -1.
    bool execute(int& prQtde, qv::Currency& prValor);

    // Leaving "Valor Unit." / "Valor total".
    void sairValorUnitario();
    void sairValorTotal();

private:
    int FQtde = -1;
    qv::Currency FValor;
    QSpinBox* edtQtde;
    QLineEdit* edtValorUnit;
    QLineEdit* edtValorTotal;
};

namespace fm_cad_faturamentovoran {
bool execute(int& prQtde, qv::Currency& prValor, QWidget* parent = nullptr);
}
