#pragma once
// Access control over credentialed persons and their contactless cards: whether a card may
// pass, the look-ups the equipment drivers and the screens need, card links, access credits
// and validity, the last access and synchronisation times, and the access logs. Keeps no
// state.
//
// Threads: the object works on the one attachment of the TDBFuncoesFIB it is given, which
// one thread at a time may use. A thread that works beside others makes its own object over
// its own TDBFuncoesFIB; the TFuncoes (settings and text log) may be shared.
//
// Failures: unless told otherwise an operation writes the error to the text log and answers
// its failure value (false, -1, 0 or an empty text); a caller's transaction is never
// committed or rolled back here.

#include "platform/fb/value.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>

class TDBFuncoesFIB;
class TFuncoes;

namespace qv::fb {
class DataSet;
class Statement;
class Transaction;
}  // namespace qv::fb

// What a piece of equipment does with a passage (equipment parameter NU_ACAO).
enum TQVPTipoAcao : int { tacNenhuma = 0, tacSaida = 1, tacEntrada = 2 };

namespace qv::acs {
// Access-control forms of a credentialed person (ACS_FORMA_CTRL_ACESSO).
inline constexpr int kFormaIsento = 1;
inline constexpr int kFormaCredito = 2;
inline constexpr int kFormaPeriodo = 3;
inline constexpr int kFormaFaturamentoPos = 4;

// Situations of a contract card (VORAN_CONTRATO_SMARTCARD.FK_SITUACAO).
inline const QString kSituacaoCartaoAtivo = QStringLiteral("I000000000000000000000001");
inline const QString kSituacaoCartaoBloqueado = QStringLiteral("I000000000000000000000005");

// The date-time 0 of the stored dates (30/12/1899 00:00).
QDateTime dataHoraZero();
}  // namespace qv::acs

// The look-ups of a passage decision with every database error thrown: at a gate a look-up
// that cannot answer must deny, never read as "no card", "no open stay" or "no credential".
// The equipment drivers use these; TFuncoesAcesso gives the logging forms of the same
// look-ups to every other caller. Card numbers are trimmed.
class TConsultasAcesso {
public:
    explicit TConsultasAcesso(TDBFuncoesFIB& prDB) : m_db(prDB) {}

    // See TFuncoesAcesso::podeAcessarSmartCard.
    bool podeAcessarSmartCard(std::int64_t prIDCredSmartCard, QString& prMensagem);
    bool EhSmartCardAtivo(const QString& prNumSmartCard);
    // -1 when there is no card with that number.
    std::int64_t getSmartCardCod(const QString& prNumSmartCard);
    bool ehSmartCardCredenciado(std::int64_t prCodSmartCard);
    // Empty when the card has no active link with a contract card.
    QString getSmartCardSituacaoCredenciado(std::int64_t prCodSmartCard);
    // Empty when the card has no active link.
    QString getCodCredenciadoSmartCard(std::int64_t prCodSmartCard);
    bool existeAcessoEntrada(const QString& prNumSmartCard);
    // 1 (free) / 0 for a person not found.
    int getTipoControleAcessoCred(const QString& prCodCred);
    std::int64_t getSaldoAcessoCred(const QString& prCodCred);
    // See TFuncoesAcesso::getUltLiberacaoSmartCard.
    std::unique_ptr<qv::fb::DataSet> getUltLiberacaoSmartCard(std::int64_t prIDSmartCard);
    // DH_ULT_ACESSO of the person of the card's first link (any situation), written in the
    // caller's transaction so that it stands or falls with the passage it records.
    void setUltimoAcessoCredenciadoSmartCard(qv::fb::Transaction& prTrans, std::int64_t prIDSmartCard,
                                             const QDateTime& prDHAcesso);

private:
    TDBFuncoesFIB& m_db;
};

class TFuncoesAcesso {
public:
    TFuncoesAcesso(TDBFuncoesFIB& prDB, const TFuncoes& prFuncoes);

    // The same look-ups with their errors thrown, for the gates.
    TConsultasAcesso& consultas() { return m_consultas; }

    // --- Decisions ------------------------------------------------------------------------
    // May the card (an ACS_SMARTCARD ID) pass? Decided on the active credentialed person with
    // the latest DT_INICIO among the active links of the card to an active contract. A person
    // of the period form passes through the whole of the last day of DT_VALIDADE and is
    // refused from the next day on (or with no validity at all); the other forms always pass.
    // On refusal prMensagem says why ("CRED NAO LOCALIZADO", "VALIDADE VENCIDA"); it is left
    // as it was when the card passes.
    bool podeAcessarSmartCard(std::int64_t prIDCredSmartCard, QString& prMensagem);
    // Simultaneous accesses are not counted: always true, with the limit message set.
    bool podeAcessar(std::int64_t prIDCredenciado, QString& prMensagem);
    // The master card of CONFIG.INI [SMARTCARD] CARTAOMASTER, compared exactly. A blank card
    // number or a blank setting is never the master card.
    bool EhCartaoMaster(const QString& prNumSmartCard) const;

    // --- Card look-ups (card numbers are trimmed) ------------------------------------------
    // Active card with that number. A database error is logged and thrown again as
    // std::runtime_error with the same message.
    bool EhSmartCardAtivo(const QString& prNumSmartCard);
    bool existeNumSmartCard(const QString& prNumSmartCard);
    // The card's ID; -1 when there is none.
    std::int64_t getSmartCardCod(const QString& prNumSmartCard);
    // GEN_SITUACAO_ID of the card as text.
    QString getSmartCardSituacao(std::int64_t prCodSmartCard);
    // The card has an active link to a credentialed person.
    bool ehSmartCardCredenciado(std::int64_t prCodSmartCard);
    // FK_SITUACAO of the contract card of an active link of the card.
    QString getSmartCardSituacaoCredenciado(std::int64_t prCodSmartCard);
    QString getCodCredenciadoSmartCard(std::int64_t prCodSmartCard);
    QString getCodContratoCredenciado(std::int64_t prCodCred);
    QString getCodCredenciadoContrato(std::int64_t prCodContrato);
    QString getCodContratoCredPlaca(const QString& prNumPlaca);
    // A movement of that card has no exit yet.
    bool existeAcessoEntrada(const QString& prNumSmartCard);

    // --- Credentialed persons ---------------------------------------------------------------
    // ACS_FCA_ID; 1 (free) for a person not found. Database errors are thrown.
    int getTipoControleAcessoCred(const QString& prCodCred);
    // VL_SALDOACESSOS; 0 for a person not found. Database errors are thrown.
    std::int64_t getSaldoAcessoCred(const QString& prCodCred);
    // Balance changes and the new validity. With oTrans they are written in it and left to
    // the caller to commit; without, in a transaction of their own, committed. False for a
    // person not found or on error. The balance may go below 0.
    bool addCreditoAcesso(qv::fb::Transaction* oTrans, const QString& prCodCred, int prCreditos);
    bool baixaSaldoAcessoCred(qv::fb::Transaction* oTrans, const QString& prCodCred, int prQtde);
    bool setNovaValdiadeo(qv::fb::Transaction* oTrans, const QString& prCodCred, const QDateTime& prValdiade);
    // DH_ULT_ACESSO, committed at once.
    void setUltimoAcessoCredenciado(std::int64_t prIDCredenciado, const QDateTime& prDHAcesso);
    // The same for the person of the card's first link, whatever its situation.
    void setUltimoAcessoCredenciadoSmartCard(std::int64_t prIDSmartCard, const QDateTime& prDHAcesso);

    // --- Movements -------------------------------------------------------------------------
    // Open dataset (owned by the caller) with at most one row: HANDLE25, DH_SAIDA, DH_ENTRADA,
    // DH_LIBERADO of the newest released movement of that card number that has not left.
    // Database errors are thrown.
    std::unique_ptr<qv::fb::DataSet> getUltLiberacaoSmartCard(std::int64_t prIDSmartCard);
    // DH_SAIDA := today's date of this machine, at midnight; committed at once.
    void setSaidaSnartCard(const QString& prCodMovto);

    // --- Card links (ACS_CRED_SMARTCARD) ---------------------------------------------------
    // The new active link's ID, committed; 0 when nothing was written.
    std::int64_t addCredenciadoSmartCard(std::int64_t prIDCredenciado, std::int64_t prIDSmartCard);
    // The same in the caller's transaction (with oTrans nothing is committed).
    std::int64_t addCredenciadoSmartCard(qv::fb::Transaction* oTrans, std::int64_t prIDCredenciado,
                                         std::int64_t prIDSmartCard);
    // A link ID: the link and its contract card are blocked / made active again together, in
    // one transaction. False when there is no such link or on error.
    bool bloquearSmartcard(const QString& prCodSmartCard);
    bool desbloquearSmartcard(const QString& prCodSmartCard);
    // The link's situation becomes 2. False when there is no such link or on error.
    bool inativarCredSmartCard(const QString& prCodCredSmartCard);
    bool inativarCredSmartCard(qv::fb::Transaction* oTrans, const QString& prCodCredSmartCard);
    // A new status row of the card, all its status rows with situation 1; prCodSituacao is
    // not stored (the table keeps situation 1 only).
    void addStatusSmartCard(const QString& prCodSituacao, std::int64_t prCodSmartCard);

    // --- Logs ------------------------------------------------------------------------------
    // Every log row is written and committed in a transaction of its own: it survives a later
    // rollback of the caller's work and never commits that work. A caller's transaction is
    // accepted and left untouched. A blank text is stored as "LOG VAZIO."; a text longer
    // than the column is cut to fit. Answers the new ACS_LOG ID, -1 when no row was written.
    // Never throws.
    std::int64_t addLog(qv::fb::Transaction* oTrans, const QString& prLog);
    std::int64_t addLog(const QString& prLog);
    // An ACS_LOG row and its link to the equipment.
    void addLogEquipamento(std::int64_t prCodEquipamento, const QString& prLog);
    // A card log row that becomes the card's newest, in one transaction with the marking of
    // the older rows.
    void addLogSmartCard(const QString& prLog, std::int64_t prCodSmartCard);

    // --- Equipment synchronisation ---------------------------------------------------------
    // DH_ULTIMA_SINC; the server's clock when it is empty; dataHoraZero() for an unknown
    // equipment. Database errors are thrown.
    QDateTime getDataHoraUltimaSinc(int prIDEquipamento);
    // Committed at once; an error is logged and rolled back.
    void setDataHoraUltimaSinc(int prIDEquipamento, const QDateTime& prUltSinc);
    // Open datasets owned by the caller. Database errors are thrown.
    // Persons created since prUltSinc and not changed since, with a parking contract tied to
    // a billing contract: ID, NM_PESSOA (the name of the person's entity).
    std::unique_ptr<qv::fb::DataSet> getCredenciadoNovo(const QDateTime& prUltSinc);
    // That person's links created since prUltSinc and not changed since: the card's ID and
    // NU_SMARTCARD.
    std::unique_ptr<qv::fb::DataSet> getSmartCardCredenciadoNovo(std::int64_t prIDCredenciado,
                                                                 const QDateTime& prUltSinc);

    // --- Equipment actions -----------------------------------------------------------------
    static TQVPTipoAcao getTipoAcao(std::int16_t prCodTipoAcao);
    static int getCodTipoAcao(TQVPTipoAcao prTipoAcao);
    static QString getNomeTipoAcao(TQVPTipoAcao prTipoAcao);

private:
    // A statement and its parameters.
    struct Comando {
        QString sql;
        qv::fb::Params params;
    };

    // Runs prPasso; an error it throws is logged and answers prFalha.
    template <class F>
    std::invoke_result_t<F&> ouFalha(F&& prPasso, std::invoke_result_t<F&> prFalha) const;
    // The statements in order, in one transaction of their own, committed; an error is logged
    // and rolls them all back.
    void gravar(std::initializer_list<Comando> prComandos);
    // One update of the person prCodCred, whose key it binds as :ID, in oTrans or in a
    // transaction of its own. False for a person not found or on error.
    bool alterarCredenciado(qv::fb::Transaction* oTrans, const QString& prCodCred, const QString& prSql,
                            qv::fb::Params prParams);
    // The first column of the first row as text; empty, with the error logged, on failure.
    QString textoOuVazio(const QString& prSql, const qv::fb::Params& prParams) const;
    void logErro(const QString& prTexto) const noexcept;
    void logErro(const std::exception& prErro) const noexcept;
    bool mudarSituacaoLink(qv::fb::Transaction* oTrans, const QString& prCodLink, const QString& prSituacaoContrato,
                           int prSituacaoLink);

    TDBFuncoesFIB& m_db;
    const TFuncoes& m_funcoes;
    TConsultasAcesso m_consultas;
};

// ACS_LOG rows written in the caller's transaction and committed with it: the lines of a
// decision, which stand or fall with what it decided. Its insert is prepared once and reused
// for every transaction given (of one attachment at a time).
class TLogAcessoTransacao {
public:
    TLogAcessoTransacao();
    ~TLogAcessoTransacao();
    TLogAcessoTransacao(const TLogAcessoTransacao&) = delete;
    TLogAcessoTransacao& operator=(const TLogAcessoTransacao&) = delete;

    // The new row's ID; the text as TFuncoesAcesso::addLog stores it. Throws the database's
    // error, after which the transaction is still usable (only the row is undone). Never
    // commits, rolls back or ends the transaction.
    std::int64_t addLog(qv::fb::Transaction& oTrans, const QString& prLog);

private:
    std::unique_ptr<qv::fb::Statement> m_insert;
};

// The checks of a card read at a lane, in the caller's transaction, so that a card's checks
// and what it registers are one transaction; their statements are prepared once and reused
// card after card (of one attachment at a time). Database errors are thrown.
class TConsultasCartaoTransacao {
public:
    TConsultasCartaoTransacao();
    ~TConsultasCartaoTransacao();
    TConsultasCartaoTransacao(const TConsultasCartaoTransacao&) = delete;
    TConsultasCartaoTransacao& operator=(const TConsultasCartaoTransacao&) = delete;

    // As TConsultasAcesso::EhSmartCardAtivo.
    bool EhSmartCardAtivo(qv::fb::Transaction& oTrans, const QString& prNumSmartCard);
    // As TConsultasAcesso::existeAcessoEntrada.
    bool existeAcessoEntrada(qv::fb::Transaction& oTrans, const QString& prNumSmartCard);

private:
    std::unique_ptr<qv::fb::Statement> m_ativo;
    std::unique_ptr<qv::fb::Statement> m_entrada;
};
