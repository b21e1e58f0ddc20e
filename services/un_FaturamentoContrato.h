#pragma once
// The billing of a period contract: its first, pro-rata billing from the start day up to the
// due day. Needs the contract screen's change right; written whole or not at all.

#include <QString>

#include <cstdint>
#include <functional>

class TDBFuncoesFIB;
class TFuncoesFaturamento;

namespace qv::fb {
class Transaction;
}

namespace qv::contrato {

inline const QString kTelaContrato = QStringLiteral("FRM_CAD_VORANCREDENCIADO");
inline const QString kFuncaoAlterarContrato = QStringLiteral("FN_CAD_VORANCREDENCIADO_ALTERAR");

enum class TResultadoGeracao {
    Gerado,
    SemDireito,
    NaoPeriodo,         // the contract's person is not of the period form: nothing to do
    ValorZerado,        // VL_CONTRATO of 0 or less
    SemDias,            // the start day leaves no day up to the due day: no billing
    PendenteExistente,  // a pending billing already exists
    GeradoAposQueda,    // the commit's answer was lost and the billing was found stored
};

// The message shown for a result; empty for Gerado and NaoPeriodo.
QString mensagem(TResultadoGeracao resultado);

class TFaturamentoContrato {
public:
    using PermissaoFn = std::function<bool(const QString& tela, const QString& funcao)>;

    TFaturamentoContrato(TDBFuncoesFIB& db, TFuncoesFaturamento& faturamento, PermissaoFn permissao);

    // The pro-rata billing of the contract, dated its start, pending, with its product. With
    // `trans` (the contract's own save) it is written there and left to the caller; without,
    // in a transaction of its own. The contract row is locked first, so that two windows
    // generating at once write one billing. Database errors are thrown; nothing remains of
    // this operation in a transaction of its own. Throws std::invalid_argument for a due day
    // outside 1-31.
    TResultadoGeracao gerarPeriodo(qv::fb::Transaction* trans, std::int64_t codContrato);

private:
    TDBFuncoesFIB& m_db;
    TFuncoesFaturamento& m_faturamento;
    PermissaoFn m_permissao;
};

}  // namespace qv::contrato
