#pragma once
// A card of a monthly customer's contract: the number typed, or read from the station's
// reader where the reader model requires it, linked to the contract's credentialed person.

#include "backoffice/framework/fm_CadastroSimples.h"

#include <cstdint>

class QLineEdit;
class TRegistroContratoCartao;

class Tfrm_cad_VORAN_CONTRATO_SMARTCARD : public Tfrm_CadastroSimples {
public:
    static inline const QString kModeloLeitor = QStringLiteral("PUA310V0");
    static inline const QString kSemCartaoNoLeitor =
        QStringLiteral("Sem cartão no leitor.\nColoque um cartão no leitor e tente novamente.");
    static inline const QString kCartaoLocalizado = QStringLiteral("Cartão localizado com sucesso.");

    Tfrm_cad_VORAN_CONTRATO_SMARTCARD(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);
    bool _Novo(std::int64_t prCodContrato, std::int64_t prIDCredenciado);

    // The read-card button: the reader's card, checked and put in the field.
    void lerCartao();

protected:
    void depoisMudarRegistro() override;
    bool transferirCampos() override;

private:
    TRegistroContratoCartao& cartao();
    bool modeloComLeitor() const;

    QLineEdit* edtNumeroCartao;
    QPushButton* btnLerCartao;
};

namespace fm_cad_VORAN_CONTRATO_SMARTCARD {
bool Novo(TAmbienteCadastro& ambiente, std::int64_t prCodContrato, std::int64_t prIDCredenciado);
// By the contract card's HANDLE25.
bool Excluir(TAmbienteCadastro& ambiente, const QString& prCod);
}  // namespace fm_cad_VORAN_CONTRATO_SMARTCARD
