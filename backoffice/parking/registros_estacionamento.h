#pragma once
// The record engines of the vehicle block and the access card: what each screen adds to the
// framework's (defaults of a new row, checks, the writes that go with a save or a delete).

#include "backoffice/framework/cadastro_registro.h"

#include <QString>

#include <cstdint>
#include <optional>

// Vehicle block: a new block is in force from the server's current time.
class TRegistroBloqueio : public TRegistroCadastro {
public:
    explicit TRegistroBloqueio(TAmbienteCadastro& ambiente);

protected:
    void novoRegistro() override;
};

// Access card: a number of up to 10 digits that no other card has; the chosen situation is
// kept by a save; a deleted card's links to credentialed people are inactivated with it.
class TRegistroCartao : public TRegistroCadastro {
public:
    static inline const QString kNumeroInvalido =
        QStringLiteral("O número do cartão deve ter somente dígitos, no máximo 10.");
    static inline const QString kJaCadastrado = QStringLiteral("Cartão já cadastrado!");
    static inline const QString kNaoCadastrado = QStringLiteral("Cartão não cadastrado.");

    explicit TRegistroCartao(TAmbienteCadastro& ambiente);

    // Stores a typed number; a refusal is told and answers false.
    bool definirNumero(const QString& texto);
    // The card of that number; nothing when none.
    std::optional<std::int64_t> cartaoDoNumero(const QString& numero);

protected:
    void novoRegistro() override;
    bool validarDados() override;
    bool marcarAtivoAoGravar() const override { return false; }
    void depoisExcluir() override;

private:
    bool numeroValido(const QString& numero);
};
