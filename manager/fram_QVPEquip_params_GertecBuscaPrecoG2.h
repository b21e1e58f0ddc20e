#pragma once
// The parameters of a Gertec G2: the lane's direction, its address and the card layouts.

#include "manager/fram_qvp_equip_params.h"

class QComboBox;
class QLineEdit;

namespace qv::adm {

class Tframe_QVPEquip_params_GertecBuscaPrecoG2 : public Tframe_QVPEquip_Params {
public:
    explicit Tframe_QVPEquip_params_GertecBuscaPrecoG2(QWidget* parent = nullptr);

    void SetParams(const QString& texto) override;
    QString GetParams() override;
    std::optional<qv::TRecusaParametro> validar(std::span<const int> portasOutros) const override;

protected:
    std::unique_ptr<qv::TQVPEquipParams> criarParams() const override;

private:
    qv::TQVPEquipParams_GertecBuscaPrecoG2& gertec();
    qv::TCamposGertecG2 campos() const;

    QComboBox* cmbDirecao;
    QLineEdit* edtIP;
    QLineEdit* edtCartaoCarro;
    QLineEdit* edtCartaoMoto;
    QLineEdit* edtCartaoCaminhonete;
};

}  // namespace qv::adm
