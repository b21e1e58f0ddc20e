#pragma once
// The settlement window of a cash entry: payments by method over the amount to receive, with
// the change a method that allows it gives back. The arithmetic is qv::PaymentGrid's; a method
// without change may take part of what is pending, never more.

#include "backoffice/framework/cadastro_ambiente.h"
#include "backoffice/framework/fm_FormBasico.h"
#include "services/payment_grid.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class Tfrm_Baixa_Lancamento : public Tfrm_FormBasico {
public:
    Tfrm_Baixa_Lancamento(TAmbienteCadastro& ambiente, std::vector<qv::PaymentMethod> formas, qv::Currency valorReceber,
                          QWidget* parent = nullptr);

    // The value in "Valor" on the chosen method.
    void adicionar();
    // Closes with success once nothing is pending; otherwise tells what is missing.
    void baixar();

    const qv::PaymentGrid& pagamentos() const { return FGrade; }
    // Closed by "Baixar" with nothing pending.
    bool baixado() const { return FBaixado; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void mostrar();

    std::vector<qv::PaymentMethod> FFormas;
    qv::PaymentGrid FGrade;
    bool FBaixado = false;

    QLabel* lblValorReceber;
    QComboBox* cbxFormaPagamento;
    QLineEdit* edtValor;
    QPushButton* btnAdicionar;
    QTableWidget* grdPagamentos;
    QLabel* lblTotal;
    QLabel* lblTroco;
    QPushButton* btnBaixar;
    QPushButton* btnCancelar;
};

namespace fm_baixa_lancamento {
// Shows the window for `valorReceber` over the active payment methods; true, with
// `pagamentos` holding what was taken, when it closed through "Baixar" with nothing pending.
bool baixar(TAmbienteCadastro& ambiente, qv::PaymentGrid& pagamentos, qv::Currency valorReceber);
// The same over these payment methods, over `parent`.
bool baixarComFormas(TAmbienteCadastro& ambiente, std::vector<qv::PaymentMethod> formas, qv::PaymentGrid& pagamentos,
            qv::Currency valorReceber, QWidget* parent);
}  // namespace fm_baixa_lancamento
