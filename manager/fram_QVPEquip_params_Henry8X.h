#pragma once
// The parameters of a Henry 8X: communication, readers and snapshot, on three pages.

#include "manager/fram_qvp_equip_params.h"

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace qv::adm {

class Tframe_QVPEquip_params_Henry8X : public Tframe_QVPEquip_Params {
public:
    explicit Tframe_QVPEquip_params_Henry8X(QWidget* parent = nullptr);

    void SetParams(const QString& texto) override;
    QString GetParams() override;
    std::optional<qv::TRecusaParametro> validar(std::span<const int> portasOutros) const override;

protected:
    std::unique_ptr<qv::TQVPEquipParams> criarParams() const override;

private:
    qv::TQVPEquipParams_Henry8X& henry();
    qv::TCamposHenry8X campos() const;

    QTabWidget* pgcHenry;
    QComboBox* cmbTipoComunicacao;
    QLineEdit* edtIP;
    QLineEdit* edtPorta;
    QComboBox* cmbModoTrabalho;
    QLineEdit* edtPortaServico;
    QLineEdit* edtLeitoraRotativo;
    QLineEdit* edtLeitoraCredenciado;
    QComboBox* cmbTipoLeitoraRotativo;
    QLineEdit* edtURLSnapShot;
};

}  // namespace qv::adm
