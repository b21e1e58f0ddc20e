#pragma once
// The general register's registration and search: what the screens are, the record engine
// that stamps a new register, and the search's statement with its date filters.

#include "backoffice/framework/cadastro_pesquisa.h"
#include "backoffice/framework/cadastro_registro.h"

#include <QDate>

#include <optional>

const TDescricaoCadastro& descricaoCaixaGeral();
const TDescricaoPesquisa& pesquisaCaixaGeral();

// A new general register: keyed by GEN_FIN_CAIXA_ID, opened by the logged user at the
// server's time unless the user types another opening time, active once saved.
class TRegistroCaixaGeral : public TRegistroCadastro {
public:
    static inline const QString kSemAbertura = QStringLiteral("Informe a data de abertura do caixa geral.");

    explicit TRegistroCaixaGeral(TAmbienteCadastro& ambiente);

protected:
    void novoRegistro() override;
    bool validarDados() override;
};

// The registers opened on or after `abertura` and closed by the end of the day `fechamento`,
// each filter used when given; newest opening first.
TConsultaPesquisa montarPesquisaCaixaGeral(const std::optional<QDate>& abertura, const std::optional<QDate>& fechamento);
