#pragma once
// The figures of a cash closing: receipts and expenses rolled up over the plan of accounts,
// totals per payment method, billing per kind, payers and notes, for one operator register,
// every register of a general register, or the registers opened in a period. Also closes an
// operator register with figures taken inside the closing transaction.

#include "platform/currency/currency.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class TDBFuncoesFIB;

namespace qv::fb {
class Transaction;
}

// Which operator registers the figures cover.
class TEscopoCaixa {
public:
    static TEscopoCaixa caixaOperador(std::int64_t codCaixaOperador);
    static TEscopoCaixa caixaGeral(std::int64_t codCaixaGeral);
    // Registers opened from `inicio` up to, not including, `fim`; of one operator when given.
    static TEscopoCaixa periodo(const QDateTime& inicio, const QDateTime& fim,
                                std::optional<std::int64_t> operador = std::nullopt);

    enum class Tipo { CaixaOperador, CaixaGeral, Periodo };
    Tipo tipo() const { return m_tipo; }
    std::int64_t codigo() const { return m_codigo; }
    const QDateTime& inicio() const { return m_inicio; }
    const QDateTime& fim() const { return m_fim; }
    const std::optional<std::int64_t>& operador() const { return m_operador; }

private:
    Tipo m_tipo = Tipo::CaixaOperador;
    std::int64_t m_codigo = 0;
    QDateTime m_inicio;
    QDateTime m_fim;
    std::optional<std::int64_t> m_operador;
};

// An account of the plan as the roll-up needs it.
struct TContaPlano {
    std::int64_t id = 0;
    std::optional<std::int64_t> pai;  // none for a root
    QString numero;                   // NU_PLCONTA
    QString descricao;                // DE_PLCONTA
};

// A row of the account list: the account's own amount plus its children's.
struct TContaFechamento {
    std::int64_t codPlConta = 0;
    std::optional<std::int64_t> codPlContaPai;
    QString descPlConta;  // NU_PLCONTA " - " DE_PLCONTA
    qv::Currency valorPlConta;
};

struct TRollupContas {
    std::vector<TContaFechamento> contas;  // ordered by descPlConta
    qv::Currency receitas;                 // total of the receipt root
    qv::Currency despesas;                 // total of the expense root
};

inline constexpr std::int64_t kContaReceita = 1;
inline constexpr std::int64_t kContaDespesa = 10;

// Every account with an amount and all its ancestors; each total is the account's own amount
// plus the totals of its children. Accounts missing from the plan are left out.
TRollupContas rolarPlanoContas(const std::vector<TContaPlano>& plano, const std::map<std::int64_t, qv::Currency>& somas);

struct TFormaPgtoFechamento {
    QString deFormaPgto;
    std::int64_t nuOrdem = 0;
    qv::Currency vlTotal;  // settled receipts minus settled expenses
};

struct TFaturamentoFechamento {
    QString tipo;           // "AVULSO", "POS", "TOLERANCIA"
    QString deTabelaPreco;  // product or price table
    qv::Currency vlQtde;
    qv::Currency vlTotal;
};

struct TPaganteFechamento {
    QString nmPessoa;
    qv::Currency qtTotal;
    qv::Currency vlTotal;  // each entry counted once
};

struct TAnotacaoFechamento {
    std::int64_t id = 0;
    QString txObservacao;
    QDateTime dhObservacao;
    bool automatico = false;
    QString nmLogin;
};

struct TFigurasFechamento {
    TRollupContas contas;
    qv::Currency vlAbertura;  // sum of the registers' opening amounts
    std::vector<TFormaPgtoFechamento> formasPgto;
    std::vector<TFaturamentoFechamento> faturamento;
    qv::Currency totalPos;
    qv::Currency totalAvulso;
    std::vector<TPaganteFechamento> pagantes;
    std::vector<TAnotacaoFechamento> anotacoes;  // newest first

    qv::Currency total() const { return contas.receitas - contas.despesas; }
    qv::Currency totalFaturamento() const { return totalPos + totalAvulso; }
};

// An operator register with its operator.
struct TCaixaOperadorResumo {
    std::int64_t id = 0;
    QString operador;  // NM_LOGIN
    QDateTime abertura;
    std::optional<QDateTime> fechamento;
    qv::Currency vlAbertura;
    std::optional<qv::Currency> vlFechamento;
    QString txAnotacao;
    bool aberto() const { return !fechamento.has_value(); }
};

class TFechamentoCaixa {
public:
    explicit TFechamentoCaixa(TDBFuncoesFIB& db);

    // In a read-only transaction of its own, or in the caller's.
    TFigurasFechamento figuras(const TEscopoCaixa& escopo);
    TFigurasFechamento figuras(qv::fb::Transaction& trans, const TEscopoCaixa& escopo);
    // Only the accounts' roll-up and the opening amount, in the caller's transaction; the
    // other fields stay empty.
    TFigurasFechamento contasEAbertura(qv::fb::Transaction& trans, const TEscopoCaixa& escopo);
    // One part of the figures, for a screen that reads each page when it is shown: the
    // accounts with the payment methods, the billing with the payers, or the notes. The
    // fields of the other parts stay empty.
    enum class Parte { Resumo, Faturamento, Anotacoes };
    TFigurasFechamento parte(const TEscopoCaixa& escopo, Parte parte);
    std::optional<TCaixaOperadorResumo> caixaOperador(std::int64_t codCaixaOperador);
    // The operator registers of a general register, newest opening first.
    std::vector<TCaixaOperadorResumo> caixasDoGeral(std::int64_t codCaixaGeral);

    // EmUso: another station held the register past the closing's wait (a settlement).
    enum class Resultado { Fechado, JaFechado, Inexistente, EmUso };
    struct TFechamento {
        Resultado resultado = Resultado::Inexistente;
        std::optional<TCaixaOperadorResumo> caixa;  // as stored afterwards
        // The answer of the commit was lost and the register was found closed: the window
        // says so.
        bool gravadoAposQueda = false;
    };
    // Closes the register with VL_FECHAMENTO = receipts - expenses computed in the closing
    // transaction, at the server's time. A register closed meanwhile (by another screen or
    // terminal) is left as it is: JaFechado. A write holding the register is waited for a few
    // seconds; still held, nothing changes: EmUso. Other database errors are thrown.
    TFechamento fechar(std::int64_t codCaixaOperador);
    // The same inside the caller's transaction, which commits: Fechado, JaFechado (also for
    // a register that does not exist) or EmUso.
    Resultado fecharNa(qv::fb::Transaction& trans, std::int64_t codCaixaOperador);

private:
    TDBFuncoesFIB& m_db;
};
