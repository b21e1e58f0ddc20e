#pragma once
// The payment dialog of a settlement: one row per active payment method, the amount typed on
// each, what is still pending; "Confirmar" only once the payments cover what is owed.

#include "services/payment_grid.h"

#include <QDialog>

#include <vector>

class QLabel;
class QTableWidget;

class Tfrm_pagamento : public QDialog {
public:
    Tfrm_pagamento(std::vector<qv::PaymentMethod> formas, qv::Currency devido, QWidget* parent = nullptr);

    // The payments typed; false, with the reason told, when they do not settle the amount.
    bool confirmar();
    const qv::PaymentGrid& pagamentos() const { return FGrade; }

private:
    void recalcular();

    std::vector<qv::PaymentMethod> FFormas;
    qv::Currency FDevido;
    qv::PaymentGrid FGrade;
    QTableWidget* grdFormaPGTO;
    QLabel* lblPendente;
};

// Shows the dialog for `grade.due()` and fills `grade` with what was confirmed.
bool pedirPagamento(const std::vector<qv::PaymentMethod>& formas, qv::PaymentGrid& grade, QWidget* parent = nullptr);
