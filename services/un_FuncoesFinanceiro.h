#pragma once
// Cash registers and financial entries: the general register of the installation, the
// operators' registers inside it, and the entries (FIN_MOVTO) with their apportionment over
// the plan of accounts and their settlement per payment method. Keeps no state.

#include "core/un_transacao_operacao.h"
#include "platform/currency/currency.h"
#include "platform/fb/transaction.h"
#include "platform/fb/value.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TCaixaPrompts;
class TDBFuncoesFIB;
class TParametros;

// Situations of a financial entry (GEN_SIT_LANC) and its kinds (TP_LANCAMENTO).
namespace qv::fin {
inline constexpr int kSitLancPendente = 101;
inline constexpr int kSitLancBaixado = 102;
inline constexpr int kLancamentoReceita = 1;
inline constexpr int kLancamentoDespesa = 2;
}  // namespace qv::fin

class TFuncoesFinanceiro {
public:
    // The SEG_USUARIO ID of whoever is logged in now, 0 when nobody is.
    using UsuarioLogadoFn = std::function<std::int64_t()>;

    TFuncoesFinanceiro(TDBFuncoesFIB& prDB, const TParametros& prParametros, TCaixaPrompts& prPrompts,
                       UsuarioLogadoFn prUsuarioLogado);

    // General register. getCodCaixaGeral answers the latest open one, opening one when none
    // is open and, with FL_ENCERRARCAIXAAUTOMATICAMENTE, closing one opened on an earlier day
    // (with its operator registers) and opening a new one. Terminals deciding this at the
    // same moment are serialised by a row lock, so that only one of them opens a register.
    QString getCodCaixaGeral();
    QString abrirCaixaGeral();
    // Closes the still-open operator registers of the general register and then the general
    // register itself, in one transaction; a closed register is left as it is.
    void fecharCaixaGeral(const QString& prCodCaixaGeral);
    void fecharCaixaOperadores(const QString& prCodCaixaGeral);

    // Operator register of a user: the first open one, in any general register; empty when
    // none. Runs getCodCaixaGeral first, so the first use of a day may close yesterday's.
    QString getCodCaixaOperador(std::int64_t prCodOperador);
    bool existeCaixaAberto(std::int64_t prCodOperador);
    // Asks whether to open one now and, on Yes, runs the opening screen; its key or empty.
    QString abrirCaixaOperador(std::int64_t prCodOperador);
    // True when the operator register exists and has a closing time; false when it is open or
    // does not exist.
    bool caixaFechado(const QString& prCodCaixaOperador);
    // The historical name of caixaFechado: it answers true for a closed register.
    bool caixaAberto(const QString& prCodCaixaOperador) { return caixaFechado(prCodCaixaOperador); }

    // Notes on the logged-in user's open operator register; false without one.
    bool addAnotacaoCaixa();
    bool addAnotacaoCaixa(const QString& prMensagem, bool prFlagAutomatica);
    bool addAnotacaoCaixaAutomatica(const QString& prMensagem);

    // Entries. With prTrans the rows are written in it and nothing is committed; without,
    // each operation commits its own transaction. Database errors reach the caller.
    QString addFinMovto(qv::fb::Transaction* prTrans, int prTipoLancamento, const QString& prCodCaixa,
                        const QString& prCodPessoa, qv::Currency prValor, const QDateTime& prDataMovto,
                        bool prVinculado, const QString& prMsgVinculado, const QString& prHistorico,
                        bool prBaixado);
    QString addFinMovto(qv::fb::Transaction* prTrans, int prTipoLancamento, const QString& prCodCaixa,
                        qv::Currency prValor, const QDateTime& prDataMovto, bool prVinculado,
                        const QString& prMsgVinculado, const QString& prHistorico, bool prBaixado);
    QString addFinMovtoRateio(qv::fb::Transaction* prTrans, const QString& prCodFinMovto, qv::Currency prValor,
                              const QString& prCodPlanoConta);
    std::int64_t addFinMovtoBaixa(qv::fb::Transaction* prTrans, std::int64_t prCodFinMovto,
                                  std::int64_t prCodFinFormaPGTO, qv::Currency prValor);
    // Marks a pending active entry of an open register settled (baixarMovtoPendente). False
    // when it is not, or on any error (its own transaction is then rolled back).
    bool baixarMovto(qv::fb::Transaction* prTrans, const QString& prCodMovto);

    // Highest NU_ORDEM of the active payment methods; 0 when there are none.
    std::int64_t getMaiorOrdemFormaPGTO();

private:
    struct CaixaGeral {
        std::int64_t id;
        QDateTime abertura;
    };
    enum class Decisao { Manter, Abrir, Renovar };

    // One decision on the general register in a transaction of its own; nothing when another
    // terminal changed the state while this one waited for the lock.
    std::optional<std::int64_t> tentarCaixaGeral();
    std::optional<CaixaGeral> caixaGeralAtual(qv::fb::Transaction& prTrans);
    Decisao decidir(const std::optional<CaixaGeral>& prAtual) const;
    // Locks the row that every terminal deciding on the same state locks first.
    void bloquearDecisao(qv::fb::Transaction& prTrans, const std::optional<CaixaGeral>& prAtual);
    std::int64_t inserirCaixaGeral(qv::fb::Transaction& prTrans);
    void fecharOperadores(qv::fb::Transaction& prTrans, std::int64_t prCodCaixaGeral);
    void fecharGeral(qv::fb::Transaction& prTrans, std::int64_t prCodCaixaGeral);

    TDBFuncoesFIB& m_db;
    const TParametros& m_parametros;
    TCaixaPrompts& m_prompts;
    UsuarioLogadoFn m_usuarioLogado;
};
