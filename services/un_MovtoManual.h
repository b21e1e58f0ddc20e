#pragma once
// What the movement screen does to one movement by hand: settle an open stay up to the exit
// typed on it, through the terminal's own settlement so that both write the same rows, and
// attach a casual stay to a monthly-customer contract. Each needs the screen's change right;
// the settlement also an open operator register.

#include "services/payment_grid.h"
#include "services/un_BaixaSaida.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class TDBFuncoesFIB;
class TFuncoesAcesso;
class TFuncoesFinanceiro;
class TQVP_FuncoesVORAN;

namespace qv::voran {

inline const QString kTelaMovto = QStringLiteral("FRM_CAD_VORAN_MOVTO");
inline const QString kFuncaoAlterarMovto = QStringLiteral("FN_CAD_VORAN_MOVTO_ALTERAR");

// An open movement priced up to its exit, ready for the payments.
struct TBaixaPreparada {
    qv::terminal::TBaixa baixa;
    // What the operator takes in the payment dialog; nothing for a contract or a free stay.
    qv::Currency aReceber() const;
};

struct TPreparoBaixa {
    std::optional<TBaixaPreparada> preparada;
    QString mensagem;  // why not, when there is nothing to settle
};

enum class TResultadoConversao { Convertido, JaTemContrato, SemDireito };

class TMovtoManual {
public:
    // The logged profile's right on a function of a screen.
    using PermissaoFn = std::function<bool(const QString& tela, const QString& funcao)>;

    TMovtoManual(TDBFuncoesFIB& db, TFuncoesFinanceiro& financeiro, TFuncoesAcesso& acesso, TQVP_FuncoesVORAN& voran,
                 qv::terminal::TBaixaSaida& baixa, PermissaoFn permissao, std::int64_t usuarioId);

    // Checks the right, the exit and the user's open register (offering to open one), and
    // prices the open movement up to `dhSaida`. Writes nothing. Database and pricing errors
    // are thrown.
    TPreparoBaixa preparar(const QString& handle25, const QDateTime& dhSaida);

    // Settles the prepared movement with these payments (ignored when nothing is owed). A
    // movement no longer open, or a register closed meanwhile, writes nothing and says why.
    qv::terminal::TBaixaFeita baixar(const TBaixaPreparada& preparada, const qv::PaymentGrid& pagamentos);

    // Attaches the movement to the contract, dropping its agreement, and takes one access of
    // a credit-form person, all in one transaction. A movement that already has a contract is
    // left alone. Database errors roll everything back and are thrown.
    TResultadoConversao converterParaMensalista(const QString& handle25, std::int64_t codContrato);

private:
    bool podeAlterar() const;

    TDBFuncoesFIB& m_db;
    TFuncoesFinanceiro& m_financeiro;
    TFuncoesAcesso& m_acesso;
    TQVP_FuncoesVORAN& m_voran;
    qv::terminal::TBaixaSaida& m_baixa;
    PermissaoFn m_permissao;
    std::int64_t m_usuarioId;
};

// Messages of the settlement's refusals.
inline const QString kMsgSemDireitoMovto = QStringLiteral("Sem permissão para essa função.");
inline const QString kMsgSemSaida = QStringLiteral("É necessário preencher o campo data de hora de saída.");
inline const QString kMsgSaidaAntesEntrada = QStringLiteral("Data de saída deve ser maior que a data de entrada.");
inline const QString kMsgMovtoNaoAberto = QStringLiteral("Somente um movimento em aberto pode ser baixado.");
inline const QString kMsgSemCaixa = QStringLiteral("É necessário um caixa aberto para baixar o movimento.");

}  // namespace qv::voran
