#pragma once
// Registration of the contactless cards known to the system: typed numbers, or read from
// the station's card reader (model "PUA310V0") three times alike.

#include "backoffice/framework/fm_CadastroSimples.h"

#include <functional>
#include <optional>

class TRegistroCartao;

class Tfrm_cad_ACSSMARTCARD : public Tfrm_CadastroSimples {
public:
    static inline const QString kModeloLeitor = QStringLiteral("PUA310V0");

    Tfrm_cad_ACSSMARTCARD(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);
    ~Tfrm_cad_ACSSMARTCARD() override;

    void Pesquisar() override;
    void atualizarBotoes() override;
    // The read-card button.
    void lerCartao();
    // Asks a number for the search; nothing when the user cancelled. An input box unless
    // replaced (tests).
    void setPerguntarNumero(std::function<std::optional<QString>()> perguntar) { FPerguntarNumero = std::move(perguntar); }

protected:
    bool transferirCampos() override;

private:
    TRegistroCartao& cartao();
    bool leitorDoModelo() const;

    QPushButton* btnLerCartao;
    std::function<std::optional<QString>()> FPerguntarNumero;
};

namespace fm_cad_ACSSMARTCARD {
bool execute(TAmbienteCadastro& ambiente);
bool Novo(TAmbienteCadastro& ambiente);
bool Alterar(TAmbienteCadastro& ambiente, const QString& prCod);
bool Excluir(TAmbienteCadastro& ambiente, const QString& prCod);
}  // namespace fm_cad_ACSSMARTCARD
