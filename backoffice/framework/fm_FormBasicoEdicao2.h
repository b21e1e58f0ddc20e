#pragma once
// The registration window with its footer ("Cancelar", "Confirmar") for dialog use.

#include "backoffice/framework/fm_FormBasicoEdicao.h"

class Tfrm_FormBasicoEdicao2 : public Tfrm_FormBasicoEdicao {
public:
    Tfrm_FormBasicoEdicao2(TAmbienteCadastro& ambiente, std::unique_ptr<TRegistroCadastro> registro,
                           QWidget* parent = nullptr);

    bool FecharAposCancelar() const { return FFecharAposCancelar; }
    void setFecharAposCancelar(bool v) { FFecharAposCancelar = v; }
    bool FecharAposGravar() const { return FFecharAposGravar; }
    void setFecharAposGravar(bool v) { FFecharAposGravar = v; }
    bool ExibirBarraBotoesRodape() const { return FExibirBarraBotoesRodape; }
    void setExibirBarraBotoesRodape(bool v);

protected:
    // "Confirmar": Gravar, closing after a save when set. "Cancelar": Cancelar and close.
    virtual void confirmar();
    virtual void cancelarRodape();

    QWidget* pnlRodape;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelarRodape;

private:
    bool FFecharAposCancelar = false;
    bool FFecharAposGravar = false;
    bool FExibirBarraBotoesRodape = false;
};
