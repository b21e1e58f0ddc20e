#pragma once
// Registration of a parking movement: its fields, the length of the stay, and "Baixar",
// which settles the open stay up to its stored exit through the terminal's settlement.

#include "backoffice/fm_CadastroSimples.h"
#include "services/payment_grid.h"

#include <functional>
#include <vector>

class QLabel;

namespace qv::voran {
class TMovtoManual;
}

struct TDependenciasMovto {
    qv::voran::TMovtoManual& manual;
    // Active payment methods for the payment dialog.
    std::function<std::vector<qv::PaymentMethod>()> formasPagamento;
    // Fills the grid for its amount; whether the operator confirmed. Without it, the dialog.
    std::function<bool(const std::vector<qv::PaymentMethod>&, qv::PaymentGrid&)> pagamento;
};

class Tfrm_cad_voran_movto : public Tfrm_CadastroSimples {
public:
    Tfrm_cad_voran_movto(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, TDependenciasMovto dependencias,
                         QWidget* parent = nullptr);

    // Settles the loaded open movement; whether it was settled.
    bool baixar();
    QString textoPermanencia() const;

protected:
    void depoisMudarRegistro() override;

private:
    TDependenciasMovto FDep;
    QLabel* lblPermanencia = nullptr;
    QPushButton* btnBaixar = nullptr;
};

namespace fm_cad_voran_movto {
bool execute(TAmbienteCadastro& ambiente, TDependenciasMovto dependencias);
bool Alterar(TAmbienteCadastro& ambiente, TDependenciasMovto dependencias, const QString& prCod);
}  // namespace fm_cad_voran_movto
