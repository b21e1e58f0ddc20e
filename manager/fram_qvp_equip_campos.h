#pragma once
// A parameters frame whose controls stand for the fields of one set class: loading reads the
// set into the fields and shows them, storing gathers the controls into the fields and writes
// them into the set, through the service's functions of that class.

#include "manager/fram_qvp_equip_params.h"

class QLineEdit;

namespace qv::adm {

// A line edit named `nome` holding `inicial`.
QLineEdit* campoTexto(const char* nome, const QString& inicial, QWidget* pai);

template <class TParams, class TCampos, TCampos (*Ler)(TParams&), QString (*Gravar)(const TCampos&, TParams&)>
class Tframe_QVPEquip_ParamsCampos : public Tframe_QVPEquip_Params {
public:
    using Tframe_QVPEquip_Params::Tframe_QVPEquip_Params;

    void SetParams(const QString& texto) override
    {
        Tframe_QVPEquip_Params::SetParams(texto);
        exibirCampos(Ler(conjunto()));
    }

    QString GetParams() override { return Gravar(campos(), conjunto()); }

protected:
    std::unique_ptr<qv::TQVPEquipParams> criarParams() const override { return std::make_unique<TParams>(); }
    // The values of the controls.
    virtual TCampos campos() const = 0;
    virtual void exibirCampos(const TCampos& c) = 0;

private:
    TParams& conjunto() { return static_cast<TParams&>(params()); }
};

}  // namespace qv::adm
