/*
 * Declares a settings frame that supplies the controls and their exchange with a plain field
 * structure, while its base class template handles loading and storing.
 */
#pragma once
// The parameters of a Henry 8X: communication, readers and snapshot, on three pages.

#include "manager/fram_qvp_equip_campos.h"

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace qv::adm {

// The two function arguments fix how fields are read from and written to the parameter set, so
// this class never touches the set itself.
class Tframe_QVPEquip_params_Henry8X
    : public Tframe_QVPEquip_ParamsCampos<qv::TQVPEquipParams_Henry8X, qv::TCamposHenry8X, &qv::lerCamposHenry8X,
                                          &qv::gravarCamposHenry8X> {
public:
    explicit Tframe_QVPEquip_params_Henry8X(QWidget* parent = nullptr);

    std::optional<qv::TRecusaParametro> validar(std::span<const int> portasOutros) const override;

protected:
    qv::TCamposHenry8X campos() const override;
    void exibirCampos(const qv::TCamposHenry8X& c) override;

private:

    QTabWidget* pgcHenry;
    // Shown disabled and left out of the exchanged fields.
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
