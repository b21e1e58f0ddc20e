#pragma once
// Checks of a price table's hour bands before one is saved. The price adds each band's
// length in HR_INICIO order, so the bands must follow one another from the start of the
// stay: an overlap or a band that ends where it starts would price what the table does not
// show; a gap prices the stay in the next band early and is accepted only when confirmed.

#include "services/voran_price.h"

#include <QString>

#include <span>
#include <vector>

namespace qv {

struct TVerificacaoFaixas {
    enum class Situacao { Aceita, Lacuna, Recusada };
    Situacao situacao = Situacao::Aceita;
    QString mensagem;  // the refusal, or the question about the gap
};

// The active bands of one table, in any order.
TVerificacaoFaixas verificarFaixas(std::span<const VoranBand> faixas);

// The table's active bands with `faixa` saved: it replaces the band of the same HANDLE25, or
// is added when new. A refusal names the band being saved.
TVerificacaoFaixas verificarFaixa(const VoranBand& faixa, std::span<const VoranBand> ativasDaTabela);

}  // namespace qv
