#pragma once
// Parent of every registration form: the form kind and the "Situação" button.

#include "backoffice/framework/fm_FormBasicoEdicao2.h"

class Tfrm_FormBasicoEdicao3 : public Tfrm_FormBasicoEdicao2 {
public:
    Tfrm_FormBasicoEdicao3(TAmbienteCadastro& ambiente, TTipoForm prTipoForm,
                           std::unique_ptr<TRegistroCadastro> registro, QWidget* parent = nullptr);

    TTipoForm TipoForm() const { return FTipoForm; }
    void atualizarBotoes() override;
    // "Situação": asks, then toggles the row between active and inactive.
    bool trocarSituacao();

protected:
    void confirmar() override;
    void cancelarRodape() override;
    // A read-only kind is never put into edit by typing.
    bool digitarIniciaEdicao() const override { return FTipoForm != tfLeituraSimples; }

    QPushButton* btnSituacao;

private:
    TTipoForm FTipoForm;
    bool FSemStatusAvisado = false;
};
