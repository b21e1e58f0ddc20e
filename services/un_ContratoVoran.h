#pragma once
// What the monthly-customer window does to a contract besides its save: the billing of a
// credit contract, the settlement and the cancellation of a pending billing, a new validity,
// blocking a card, checking a card before it is linked, and what a deleted contract takes
// with it. Each operation tests the screen's change right and runs in one transaction;
// refusals answer their message (empty when the work was done), database errors are thrown.

#include "platform/currency/currency.h"
#include "services/payment_grid.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class TDBFuncoesFIB;
class TFuncoesAcesso;
class TFuncoesFaturamento;
class TFuncoesFinanceiro;

namespace qv::fb {
class Transaction;
}

namespace qv::contrato {

inline const QString kFuncaoAlterarCartao = QStringLiteral("FN_CAD_VORANCREDENCIADO_CARTAO_ALTERAR");

inline const QString kMsgSemDireito = QStringLiteral("Sem permissão para essa função.");
inline const QString kMsgSemCaixa = QStringLiteral("É necessário um caixa aberto para baixar o faturamento.");
inline const QString kMsgFaturamentoNaoPendente = QStringLiteral("Somente um faturamento pendente pode ser baixado ou excluído.");
inline const QString kMsgQuantidadeInvalida = QStringLiteral("A quantidade deve ser de pelo menos 1.");
inline const QString kMsgNaoCredito = QStringLiteral("O contrato não é da forma de cobrança Crédito/Acesso.");
inline const QString kMsgPagamentoIncompleto = QStringLiteral("Os pagamentos não cobrem o valor do faturamento.");
inline const QString kMsgValidadeInvalida = QStringLiteral("Informe uma data de validade válida.");
inline const QString kMsgCredenciadoNaoLocalizado = QStringLiteral("Credenciado não localizado.");
inline const QString kMsgCartaoNaoLocalizado = QStringLiteral("Cartão do contrato não localizado.");
inline const QString kMsgCartaoNaoCadastrado =
    QStringLiteral("Cartão não cadastrado.\nO cartão deve ser cadastrado antes de ser vinculado ao um contrato.");
inline const QString kMsgCartaoJaVinculado = QStringLiteral("Cartão já vinculado a um contrato.");

// A pending billing ready for its payments.
struct TFaturamentoABaixar {
    std::int64_t codFaturamento = 0;
    std::int64_t codContrato = 0;
    qv::Currency total;
    QString codCaixa;  // the operator's open register
};

struct TPreparoBaixaFaturamento {
    std::optional<TFaturamentoABaixar> preparado;
    QString mensagem;  // why not, when there is nothing to settle
};

// A card number checked for linking: its ACS_SMARTCARD ID, or why it cannot be linked.
struct TCartaoParaVinculo {
    std::int64_t codCartao = 0;
    QString mensagem;
};

class TOperacoesContrato {
public:
    using PermissaoFn = std::function<bool(const QString& tela, const QString& funcao)>;

    TOperacoesContrato(TDBFuncoesFIB& db, TFuncoesFinanceiro& financeiro, TFuncoesFaturamento& faturamento,
                       TFuncoesAcesso& acesso, PermissaoFn permissao, std::int64_t usuarioId);

    // A pending billing of a credit contract: one item of `quantidade` accesses at the unit
    // value rounded to cents, with the contract's product, dated now.
    QString gerarCredito(std::int64_t codContrato, int quantidade, qv::Currency valorUnitario);

    // Checks the right, that the billing is pending, and the user's open register (offering
    // to open one). Writes nothing.
    TPreparoBaixaFaturamento prepararBaixa(std::int64_t codFaturamento);
    // Settles the billing with payments that cover it: the financial entry, its apportionment
    // to the product's account and its settlement rows, the billing closed, and then the
    // credits of a credit contract, or the new validity and the next billing of a period
    // contract. A billing no longer pending, or a register closed meanwhile, writes nothing.
    QString baixar(const TFaturamentoABaixar& faturamento, const qv::PaymentGrid& pagamentos);

    // Cancels a pending billing and its items.
    QString excluirFaturamento(std::int64_t codFaturamento);

    // DT_VALIDADE of the credentialed person.
    QString definirValidade(std::int64_t codCredenciado, const QDate& validade);

    // Blocks or unblocks a card link with its contract card; needs the card's change right.
    QString bloquearCartao(std::int64_t codCredSmartCard, bool bloquear);

    // The answer of the last billing's or settlement's commit was lost and its rows were found
    // stored: the window says so.
    bool gravadoAposQueda() const { return m_gravadoAposQueda; }

private:
    bool pode(const QString& funcao) const;

    TDBFuncoesFIB& m_db;
    TFuncoesFinanceiro& m_financeiro;
    TFuncoesFaturamento& m_faturamento;
    TFuncoesAcesso& m_acesso;
    PermissaoFn m_permissao;
    std::int64_t m_usuarioId;
    bool m_gravadoAposQueda = false;
};

// The billing item dialog's arithmetic. The total shown is quantity × the unit value rounded
// to cents, so that what is stored is what is shown; a typed total gives the unit value only
// for a quantity of at least 1.
qv::Currency totalDoItem(int quantidade, qv::Currency unitario);
std::optional<qv::Currency> unitarioDoTotal(int quantidade, qv::Currency total);

// A typed or read card number: an active card not tied (active or blocked) to an active
// credentialed person.
TCartaoParaVinculo verificarCartaoParaVinculo(TDBFuncoesFIB& db, TFuncoesAcesso& acesso, const QString& numero);

// A deleted contract's parking part, credentialed persons, their card links and the contract
// cards become inactive, in the caller's transaction. Its billings stay.
void inativarDependentesContrato(qv::fb::Transaction& trans, std::int64_t codContrato);

// How the contract search paints a row by its validity, against today's date.
enum class TCorValidade { Normal, Vencida, Ate5Dias, Ate10Dias };
TCorValidade corValidade(const std::optional<QDate>& validade, const QDate& hoje);

}  // namespace qv::contrato
