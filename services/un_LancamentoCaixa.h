#pragma once
// Hand-made entries of an operator register: their apportionment over the plan of accounts,
// which keeps the entry's VL_MOVTO equal to its active apportionments, and their settlement
// by payment method. Each operation runs in one transaction and answers why it was refused
// (empty when it was done); database errors are thrown.

#include "platform/currency/currency.h"
#include "services/payment_grid.h"

#include <QString>

#include <cstdint>

class TDBFuncoesFIB;

namespace qv::fb {
class Transaction;
}

// Settles the entry when it is pending and active and its register is open, locking the
// register's row first so that a closing waits for it. Empty when settled, else the reason.
QString baixarMovtoPendente(qv::fb::Transaction& trans, std::int64_t codMovto);

class TLancamentoCaixa {
public:
    explicit TLancamentoCaixa(TDBFuncoesFIB& db);

    enum class Acao { Alterar, Excluir };
    // Why the entry may not be changed or deleted: linked to another process, or of a closed
    // register; empty when it may.
    QString bloqueio(std::int64_t codMovto, Acao acao);

    struct TRateioIncluido {
        QString erro;
        std::int64_t id = 0;
        bool gravadoAposQueda = false;  // the commit's answer was lost and the row was found
    };
    // The value must be above zero in whole cents; the account active and not a root.
    TRateioIncluido incluirRateio(std::int64_t codMovto, std::int64_t codConta, qv::Currency valor);
    QString alterarRateio(std::int64_t codRateio, std::int64_t codConta, qv::Currency valor);
    QString excluirRateio(std::int64_t codRateio);

    // Settles a pending entry with the payments of a grid that covers its amount: the status
    // change and one FIN_MOVTO_BAIXA row per payment, together.
    QString baixar(std::int64_t codMovto, const qv::PaymentGrid& pagamentos);
    // The answer of the last settlement's commit was lost and the settlement was found stored:
    // the window says so.
    bool gravadoAposQueda() const { return m_gravadoAposQueda; }

    // The same rules inside a caller's transaction (the registration screens' engines).
    static QString bloqueio(qv::fb::Transaction& trans, std::int64_t codMovto, Acao acao);
    static QString validarRateio(qv::fb::Transaction& trans, std::int64_t codConta, qv::Currency valor);
    static QString validarValorRateio(qv::Currency valor);
    // An inactive account passes only as `contaGravada`, the one the apportionment already has.
    static QString validarContaRateio(qv::fb::Transaction& trans, std::int64_t codConta, std::int64_t contaGravada = 0);
    // VL_MOVTO := the sum of the entry's active apportionments.
    static void recalcularTotal(qv::fb::Transaction& trans, std::int64_t codMovto);

private:
    TDBFuncoesFIB& m_db;
    bool m_gravadoAposQueda = false;
};
