#pragma once
// The parameters of a Gertec G2: the lane's direction, its address and the card layouts.

#include "manager/fram_qvp_equip_campos.h"

class QComboBox;
class QLineEdit;

namespace qv::adm {

class Tframe_QVPEquip_params_GertecBuscaPrecoG2
    : public Tframe_QVPEquip_ParamsCampos<qv::TQVPEquipParams_GertecBuscaPrecoG2, qv::TCamposGertecG2,
                                          &qv::lerCamposGertecG2, &qv::gravarCamposGertecG2> {
public:
    explicit Tframe_QVPEquip_params_GertecBuscaPrecoG2(QWidget* parent = nullptr);

    std::optional<qv::TRecusaParametro> validar(std::span<const int> portasOutros) const override;

protected:
    qv::TCamposGertecG2 campos() const override;
    void exibirCampos(const qv::TCamposGertecG2& c) override;

private:

    QComboBox* cmbDirecao;
    QLineEdit* edtIP;
    QLineEdit* edtCartaoCarro;
    QLineEdit* edtCartaoMoto;
    QLineEdit* edtCartaoCaminhonete;
};

}  // namespace qv::adm
