#pragma once
// The contract base form: a billing contract of a customer for a product, with its value,
// start, issue and due day on "Geral" and its notes on "Observação".

#include "backoffice/framework/fm_FormBasicoEdicao3.h"

class QFormLayout;
class QHBoxLayout;
class QTabWidget;
class QVBoxLayout;

class Tfrm_cad_CONTRATO : public Tfrm_FormBasicoEdicao3 {
public:
    Tfrm_cad_CONTRATO(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, std::unique_ptr<TRegistroCadastro> registro,
                      QWidget* parent = nullptr);

protected:
    QVBoxLayout* layoutArea;      // the whole field area, top to bottom
    QHBoxLayout* layoutCabecalho; // "Cliente" and what a derived form adds beside it
    QHBoxLayout* layoutCentro;    // the contract's tabs and what a derived form adds beside them
    QTabWidget* cxPageControl;    // "Geral", "Observação"
};
