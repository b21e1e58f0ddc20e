/*
 * Decides whether a card may pass and reads or writes cards, their links to persons, balances,
 * logs and synchronisation times. The TConsultasAcesso methods let errors through; TFuncoesAcesso
 * often wraps them in ouFalha, which logs the error and answers a fixed value. Its writes run in a
 * TTransacaoOperacao and count only after concluir. TConsultasCartaoTransacao and
 * TLogAcessoTransacao run the same SQL inside the caller's transaction and keep their statements
 * prepared between calls.
 */
#include "services/un_FuncoesAcesso.h"

#include "core/un_conversao.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "core/un_transacao_operacao.h"
#include "platform/error/error_text.h"
#include "platform/fb/dataset.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_LogFalha.h"
#include "services/un_TransacaoLeitura.h"

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using qv::fb::Params;

// ACS_LOG.DE_LOG is VARCHAR(500): a longer line is cut rather than lost.
constexpr qsizetype kTamanhoDeLog = 500;

const QString kLogVazio = QStringLiteral("LOG VAZIO.");
// Shared by both ways of logging; "returning ID" hands back the new key without a second query.
const QString kInsereLog = QStringLiteral("insert into ACS_LOG (ID, DE_LOG, DH_LOG, GEN_SITUACAO_ID) "
                                          "values (gen_id(GEN_ACS_LOG_ID, 1), :DE_LOG, current_timestamp, 1) "
                                          "returning ID");
const QString kMsgCredNaoLocalizado = QStringLiteral("CRED NAO LOCALIZADO");
const QString kMsgValidadeVencida = QStringLiteral("VALIDADE VENCIDA");
const QString kMsgLimiteAcessos = QStringLiteral("Limite de acesso simultâneas atingido.");

// Card numbers are compared as the longest text a movement keeps, so that a number longer
// than the card column is simply not found instead of failing the statement.
const QString kNumeroCartao = QStringLiteral("cast(:NUM as varchar(100))");

// Text made only of blanks becomes the fixed line, so a log row is never blank. Otherwise the text
// is kept as it came, blanks at the ends included, up to the column's size: of 600 characters the
// first 500 stay.
QString textoDeLog(const QString& prLog)
{
    return prLog.trimmed().isEmpty() ? kLogVazio : prLog.left(kTamanhoDeLog);
}

// A card's checks, with the card number as :NUM.
const QString kSqlCartaoAtivo =
    QStringLiteral("select first 1 ID from ACS_SMARTCARD where NU_SMARTCARD = ") + kNumeroCartao
    + QStringLiteral(" and GEN_SITUACAO_ID = 1");
// An open stay is a movement without an exit time. Only its existence matters to the callers, so
// first 1 needs no order.
const QString kSqlEntradaAberta =
    QStringLiteral("select first 1 HANDLE25 from VORAN_MOVTO where NU_SMARTCARD = ") + kNumeroCartao
    + QStringLiteral(" and DH_SAIDA is null");

// `st`, prepared with `sql` at its first use and then reused, bound to `trans`.
qv::fb::Statement& preparadoEm(std::unique_ptr<qv::fb::Statement>& st, const QString& sql, qv::fb::Transaction& trans)
{
    // The SQL is used only when the statement is created; later calls just move it to the
    // transaction given. Each pointer must therefore always be passed with the same SQL, or the
    // first one would run again.
    if (!st)
        st = std::make_unique<qv::fb::Statement>(trans, sql);
    else
        st->setTransaction(trans);
    return *st;
}

// Whether the statement, run in `trans` with the card number, answers a row.
bool cartaoTemLinha(std::unique_ptr<qv::fb::Statement>& st, const QString& sql, qv::fb::Transaction& trans,
                    const QString& numero)
{
    qv::fb::Statement& consulta = preparadoEm(st, sql, trans);
    consulta.setParam(QStringLiteral("NUM"), numero.trimmed());
    consulta.open();
    const bool achou = consulta.fetch();
    // The cursor is closed at once, so that the kept statement can be bound to another transaction
    // and opened again by the next call.
    consulta.close();
    return achou;
}

// The first column of the first row as text; empty when there is no row.
QString primeiroTexto(TDBFuncoesFIB& prDB, const QString& prSql, const Params& prParams)
{
    // A missing row and a blank value both come back as empty text; callers that must tell them
    // apart need another query.
    const auto linha = qv::lerPrimeiraLinha(prDB, prSql, prParams);
    return linha ? linha->front().asString().trimmed() : QString();
}

// The first row of a select whose text has the card number's comparison value between
// prAntes and prDepois; the number is trimmed.
std::optional<qv::fb::Row> linhaDoCartao(TDBFuncoesFIB& prDB, const QString& prAntes, const QString& prNumSmartCard,
                                         const QString& prDepois = {})
{
    return qv::lerPrimeiraLinha(prDB, prAntes + kNumeroCartao + prDepois,
                                {{QStringLiteral("NUM"), prNumSmartCard.trimmed()}});
}

// Hands over the dataset already open and owned by the caller. Errors are not caught here, so
// callers without a try of their own pass them on.
std::unique_ptr<qv::fb::DataSet> abrir(TDBFuncoesFIB& prDB, const QString& prSql, const Params& prParams)
{
    auto dataSet = prDB.getNovoDataSetSelect(prSql);
    dataSet->setParams(prParams);
    dataSet->open();
    return dataSet;
}

}  // namespace

// Day zero of the Delphi date-time type. getDataHoraUltimaSinc answers it for an equipment that
// does not exist.
QDateTime qv::acs::dataHoraZero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

TFuncoesAcesso::TFuncoesAcesso(TDBFuncoesFIB& prDB, const TFuncoes& prFuncoes)
    : m_db(prDB), m_funcoes(prFuncoes), m_consultas(prDB)
{
}

// Runs the step and, on a std::exception, logs it and answers prFalha. The fallback has the step's
// own return type, so a caller cannot tell a failure from a genuine answer of the same value,
// except through the log.
template <class F>
std::invoke_result_t<F&> TFuncoesAcesso::ouFalha(F&& prPasso, std::invoke_result_t<F&> prFalha) const
{
    try {
        return prPasso();
    } catch (const std::exception& e) {
        logErro(e);
        return prFalha;
    }
}

// Runs the commands in the order given, in a single transaction. An error in one leaves the block
// before concluir, so the earlier ones are not confirmed either. The caller is not told: the error
// only goes to the log.
void TFuncoesAcesso::gravar(std::initializer_list<Comando> prComandos)
{
    try {
        TTransacaoOperacao trans(m_db, nullptr);
        for (const Comando& comando : prComandos) trans.executar(comando.sql, comando.params);
        trans.concluir();
    } catch (const std::exception& e) {
        logErro(e);
    }
}

// Common path of the updates on one credentialed person. prSql must name the key as :ID, and
// prParams must not bring it, because it is added here. Answers true only when a row was changed
// and the operation concluded.
bool TFuncoesAcesso::alterarCredenciado(qv::fb::Transaction* oTrans, const QString& prCodCred, const QString& prSql,
                                        Params prParams)
{
    const auto chave = qv::textToKey(prCodCred);
    // Text that gives no key is refused before any transaction is opened.
    if (!chave) return false;
    prParams.emplace_back(QStringLiteral("ID"), *chave);
    return ouFalha(
        [&] {
            TTransacaoOperacao trans(m_db, oTrans);
            // No row with this ID: the answer is false and concluir is not reached.
            if (trans.executar(prSql, prParams) == 0) return false;
            trans.concluir();
            return true;
        },
        false);
}

// Empty text may mean no row, a blank value or a failed query; only the last leaves a line in the
// log.
QString TFuncoesAcesso::textoOuVazio(const QString& prSql, const Params& prParams) const
{
    return ouFalha([&] { return primeiroTexto(m_db, prSql, prParams); }, QString());
}

// Called from catch blocks, hence noexcept: an exception leaving this function would end the
// program.
void TFuncoesAcesso::logErro(const QString& prTexto) const noexcept
{
    qv::logFalha(m_funcoes, prTexto);
}

void TFuncoesAcesso::logErro(const std::exception& prErro) const noexcept
{
    logErro(qv::errorText(prErro));
}

// Decisions ----------------------------------------------------------------------------------

bool TConsultasAcesso::podeAcessarSmartCard(std::int64_t prIDCredSmartCard, QString& prMensagem)
{
    // The inner joins ask for a whole chain: link, person, contract link and contract, each in its
    // active situation where one is tested. A card that lacks any part gets no row and is refused
    // as not found. With several chains only the one with the latest start decides, and the
    // highest ID among equal starts.
    const auto linha = qv::lerPrimeiraLinha(
        m_db,
        QStringLiteral(
            "select first 1 ac.ACS_FCA_ID, ac.DT_VALIDADE, current_date as HOJE, ac.VL_SALDOACESSOS, "
            "ac.DT_INICIO, ac.NU_ACESSOSSIMULTANEOS, acs.GEN_SITUACAO_ID "
            "from ACS_CREDENCIADO ac "
            "inner join ACS_CRED_SMARTCARD acs on acs.ACS_CREDENCIADO_ID = ac.ID "
            "inner join ENTIDADE e on e.ID = ac.PES_PESSOA_ID "
            "inner join VORAN_CONTRATO_SMARTCARD scs on scs.ACS_CRED_SMARTCARD_ID = acs.ID "
            "inner join FAT_CONTRATO fc on fc.ID = scs.FAT_CONTRATO_ID "
            "where acs.ACS_SMARTCARD_ID = :CARTAO and acs.GEN_SITUACAO_ID = 1 and scs.FK_SITUACAO = :ATIVO "
            "and fc.GEN_SITUACAO_ID = 1 and ac.GEN_SITUACAO_ID = 1 "
            "order by ac.DT_INICIO desc, ac.ID desc"),
        {{QStringLiteral("CARTAO"), prIDCredSmartCard}, {QStringLiteral("ATIVO"), qv::acs::kSituacaoCartaoAtivo}});
    if (!linha) {
        prMensagem = kMsgCredNaoLocalizado;
        return false;
    }
    // Today's date comes from the server in the same row, so the clock of the station has no part
    // in the decision. Persons under a form other than kFormaPeriodo pass once the row is found.
    const qv::fb::Row& r = *linha;
    // The balance, start date and simultaneous accesses are read but decide nothing.
    if (r[0].asInt64() == qv::acs::kFormaPeriodo) {
        const QDate validade = r[1].asDate();
        // Valid through the whole of its last day; no validity at all is no right to pass.
        if (!validade.isValid() || r[2].asDate() > validade) {
            // With a validity of 10 March the card passes on 10 March and is refused from 11 March
            // on.
            prMensagem = kMsgValidadeVencida;
            return false;
        }
    }
    // prMensagem is left untouched when the card may pass; callers should read it only after a
    // false.
    return true;
}

// A database error refuses the card. No message is set in that case, so prMensagem still holds
// what the caller put there.
bool TFuncoesAcesso::podeAcessarSmartCard(std::int64_t prIDCredSmartCard, QString& prMensagem)
{
    return ouFalha([&] { return m_consultas.podeAcessarSmartCard(prIDCredSmartCard, prMensagem); }, false);
}

bool TFuncoesAcesso::podeAcessar(std::int64_t, QString& prMensagem)
{
    prMensagem = kMsgLimiteAcessos;
    return true;
}

bool TFuncoesAcesso::EhCartaoMaster(const QString& prNumSmartCard) const
{
    // A card that did not authenticate reads as blank; it must never open as the master.
    if (prNumSmartCard.trimmed().isEmpty()) return false;
    // The master number comes from the station's settings. A failure to read it answers false, so
    // an error cannot open as the master.
    return ouFalha(
        [&] {
            const QString master =
                m_funcoes.getINIParam(QStringLiteral("SMARTCARD"), QStringLiteral("CARTAOMASTER"), QString());
            // A blank setting means there is no master card. The comparison is exact and trims
            // neither side, unlike the card look-ups in the database.
            return !master.trimmed().isEmpty() && master == prNumSmartCard;
        },
        false);
}

// Card look-ups ------------------------------------------------------------------------------

bool TConsultasAcesso::EhSmartCardAtivo(const QString& prNumSmartCard)
{
    return qv::lerPrimeiraLinha(m_db, kSqlCartaoAtivo, {{QStringLiteral("NUM"), prNumSmartCard.trimmed()}}).has_value();
}

bool TFuncoesAcesso::EhSmartCardAtivo(const QString& prNumSmartCard)
{
    // Unlike the other look-ups, a failure here is logged and then thrown again, so the caller can
    // tell "not active" from "could not ask". Only the error's text survives: the new exception is
    // a plain std::runtime_error.
    try {
        return m_consultas.EhSmartCardAtivo(prNumSmartCard);
    } catch (const std::exception& e) {
        logErro(e);
        throw std::runtime_error(e.what());
    }
}

// Relies on -1 being the answer for a card not found. A failed query gives -1 too, so it reads as
// a card that does not exist.
bool TFuncoesAcesso::existeNumSmartCard(const QString& prNumSmartCard)
{
    return getSmartCardCod(prNumSmartCard) >= 0;
}

// Finds the card in whatever situation it is, active or not; -1 stands for no such number.
std::int64_t TConsultasAcesso::getSmartCardCod(const QString& prNumSmartCard)
{
    const auto linha =
        linhaDoCartao(m_db, QStringLiteral("select first 1 ID from ACS_SMARTCARD where NU_SMARTCARD = "), prNumSmartCard);
    return linha ? linha->front().asInt64() : -1;
}

std::int64_t TFuncoesAcesso::getSmartCardCod(const QString& prNumSmartCard)
{
    return ouFalha([&] { return m_consultas.getSmartCardCod(prNumSmartCard); }, -1);
}

// The situation comes back as text, empty when the card does not exist or the query failed.
QString TFuncoesAcesso::getSmartCardSituacao(std::int64_t prCodSmartCard)
{
    return textoOuVazio(QStringLiteral("select GEN_SITUACAO_ID from ACS_SMARTCARD where ID = :ID"),
                        {{QStringLiteral("ID"), prCodSmartCard}});
}

// Tests the link between card and person, not the situation of the card itself.
bool TConsultasAcesso::ehSmartCardCredenciado(std::int64_t prCodSmartCard)
{
    return qv::lerPrimeiraLinha(m_db,
                                QStringLiteral("select first 1 ID from ACS_CRED_SMARTCARD "
                                               "where ACS_SMARTCARD_ID = :ID and GEN_SITUACAO_ID = 1"),
                                {{QStringLiteral("ID"), prCodSmartCard}})
        .has_value();
}

bool TFuncoesAcesso::ehSmartCardCredenciado(std::int64_t prCodSmartCard)
{
    return ouFalha([&] { return m_consultas.ehSmartCardCredenciado(prCodSmartCard); }, false);
}

// Two situations are in play: the link must have GEN_SITUACAO_ID 1 to be considered, and the text
// answered is the FK_SITUACAO of its contract link.
QString TConsultasAcesso::getSmartCardSituacaoCredenciado(std::int64_t prCodSmartCard)
{
    return primeiroTexto(m_db,
                         QStringLiteral("select first 1 scs.FK_SITUACAO from VORAN_CONTRATO_SMARTCARD scs "
                                        "inner join ACS_CRED_SMARTCARD acs on acs.ID = scs.ACS_CRED_SMARTCARD_ID "
                                        "where acs.ACS_SMARTCARD_ID = :ID and acs.GEN_SITUACAO_ID = 1"),
                         {{QStringLiteral("ID"), prCodSmartCard}});
}

QString TFuncoesAcesso::getSmartCardSituacaoCredenciado(std::int64_t prCodSmartCard)
{
    return ouFalha([&] { return m_consultas.getSmartCardSituacaoCredenciado(prCodSmartCard); }, QString());
}

// Looks only at links in situation 1, so a blocked or inactivated card gives empty text, the same
// as a card that was never linked.
QString TConsultasAcesso::getCodCredenciadoSmartCard(std::int64_t prCodSmartCard)
{
    return primeiroTexto(m_db,
                         QStringLiteral("select first 1 ACS_CREDENCIADO_ID from ACS_CRED_SMARTCARD "
                                        "where ACS_SMARTCARD_ID = :ID and GEN_SITUACAO_ID = 1"),
                         {{QStringLiteral("ID"), prCodSmartCard}});
}

QString TFuncoesAcesso::getCodCredenciadoSmartCard(std::int64_t prCodSmartCard)
{
    return ouFalha([&] { return m_consultas.getCodCredenciadoSmartCard(prCodSmartCard); }, QString());
}

QString TFuncoesAcesso::getCodContratoCredenciado(std::int64_t prCodCred)
{
    return textoOuVazio(QStringLiteral("select FAT_CONTRATO_ID from ACS_CREDENCIADO "
                                       "where ID = :ID and GEN_SITUACAO_ID = 1"),
                        {{QStringLiteral("ID"), prCodCred}});
}

// The reverse of getCodContratoCredenciado. A contract may have several persons and no order is
// asked for, so this suits callers for whom any one of them will do.
QString TFuncoesAcesso::getCodCredenciadoContrato(std::int64_t prCodContrato)
{
    return textoOuVazio(QStringLiteral("select first 1 ID from ACS_CREDENCIADO "
                                       "where FAT_CONTRATO_ID = :ID and GEN_SITUACAO_ID = 1"),
                        {{QStringLiteral("ID"), prCodContrato}});
}

QString TFuncoesAcesso::getCodContratoCredPlaca(const QString& prNumPlaca)
{
    // The cast lets a plate longer than the column be simply not found, as with the card numbers.
    // The text is compared as given, without trimming.
    return textoOuVazio(QStringLiteral("select first 1 FAT_CONTRATO_ID from VORAN_CONTRATO_VEICULO "
                                       "where DE_PLACA = cast(:PLACA as varchar(100)) and GEN_SITUACAO_ID = 1"),
                        {{QStringLiteral("PLACA"), prNumPlaca}});
}

bool TConsultasAcesso::existeAcessoEntrada(const QString& prNumSmartCard)
{
    return qv::lerPrimeiraLinha(m_db, kSqlEntradaAberta, {{QStringLiteral("NUM"), prNumSmartCard.trimmed()}}).has_value();
}

bool TFuncoesAcesso::existeAcessoEntrada(const QString& prNumSmartCard)
{
    return ouFalha([&] { return m_consultas.existeAcessoEntrada(prNumSmartCard); }, false);
}

// Credentialed persons -----------------------------------------------------------------------

int TConsultasAcesso::getTipoControleAcessoCred(const QString& prCodCred)
{
    const auto chave = qv::textToKey(prCodCred);
    // Text that gives no key is treated like a person who is not registered: both answer
    // kFormaIsento, so callers get a valid form in either case.
    if (!chave) return qv::acs::kFormaIsento;
    const auto linha = qv::lerPrimeiraLinha(m_db, QStringLiteral("select ACS_FCA_ID from ACS_CREDENCIADO where ID = :ID"),
                                            {{QStringLiteral("ID"), *chave}});
    return linha ? linha->front().asInteger() : qv::acs::kFormaIsento;
}

int TFuncoesAcesso::getTipoControleAcessoCred(const QString& prCodCred)
{
    // Not wrapped in ouFalha: a database error reaches the caller and is not taken for the
    // kFormaIsento answer.
    return m_consultas.getTipoControleAcessoCred(prCodCred);
}

std::int64_t TConsultasAcesso::getSaldoAcessoCred(const QString& prCodCred)
{
    // Answers 0 for an unusable key, for a missing person and for a balance that is really zero;
    // the three look alike to the caller.
    const auto chave = qv::textToKey(prCodCred);
    if (!chave) return 0;
    const auto linha = qv::lerPrimeiraLinha(m_db, QStringLiteral("select VL_SALDOACESSOS from ACS_CREDENCIADO where ID = :ID"),
                                            {{QStringLiteral("ID"), *chave}});
    return linha ? linha->front().asInt64() : 0;
}

std::int64_t TFuncoesAcesso::getSaldoAcessoCred(const QString& prCodCred)
{
    // Errors pass through here too, so a failed query is not mistaken for an empty balance.
    return m_consultas.getSaldoAcessoCred(prCodCred);
}

// A null balance counts as 0: adding 5 to it stores 5. prCreditos may be negative, which is how
// baixaSaldoAcessoCred withdraws. Answers false when the person does not exist or the update
// fails.
bool TFuncoesAcesso::addCreditoAcesso(qv::fb::Transaction* oTrans, const QString& prCodCred, int prCreditos)
{
    // One statement, so that two terminals changing the same balance never lose a change.
    return alterarCredenciado(
        oTrans, prCodCred,
        QStringLiteral("update ACS_CREDENCIADO set VL_SALDOACESSOS = coalesce(VL_SALDOACESSOS, 0) + :QTDE "
                       "where ID = :ID"),
        {{QStringLiteral("QTDE"), static_cast<std::int64_t>(prCreditos)}});
}

// A withdrawal is a negative credit, so it shares the single-statement update. No floor is
// applied: taking 3 from a balance of 2 stores -1.
bool TFuncoesAcesso::baixaSaldoAcessoCred(qv::fb::Transaction* oTrans, const QString& prCodCred, int prQtde)
{
    return addCreditoAcesso(oTrans, prCodCred, -prQtde);
}

// Only the date part is stored; podeAcessarSmartCard compares whole days, so a time of day would
// have no effect.
bool TFuncoesAcesso::setNovaValdiadeo(qv::fb::Transaction* oTrans, const QString& prCodCred, const QDateTime& prValdiade)
{
    return alterarCredenciado(oTrans, prCodCred,
                              QStringLiteral("update ACS_CREDENCIADO set DT_VALIDADE = :VALIDADE where ID = :ID"),
                              {{QStringLiteral("VALIDADE"), prValdiade.date()}});
}

// Goes through gravar, so a failure is logged and the caller carries on without being told.
void TFuncoesAcesso::setUltimoAcessoCredenciado(std::int64_t prIDCredenciado, const QDateTime& prDHAcesso)
{
    gravar({{QStringLiteral("update ACS_CREDENCIADO set DH_ULT_ACESSO = :DH where ID = :ID"),
             {{QStringLiteral("DH"), prDHAcesso}, {QStringLiteral("ID"), prIDCredenciado}}}});
}

void TFuncoesAcesso::setUltimoAcessoCredenciadoSmartCard(std::int64_t prIDSmartCard, const QDateTime& prDHAcesso)
{
    // The first link by ID decides, whatever its situation. The try is for this query; the update
    // that follows logs its own errors.
    try {
        // "ID + 0" sorts the card's own links instead of walking every link's key.
        const auto linha = qv::lerPrimeiraLinha(m_db,
                                                QStringLiteral("select first 1 ACS_CREDENCIADO_ID from ACS_CRED_SMARTCARD "
                                                               "where ACS_SMARTCARD_ID = :ID order by ID + 0"),
                                                {{QStringLiteral("ID"), prIDSmartCard}});
        // A card without a link, or a link without a person, writes nothing.
        if (linha && !linha->front().isNull()) setUltimoAcessoCredenciado(linha->front().asInt64(), prDHAcesso);
    } catch (const std::exception& e) {
        logErro(e);
    }
}

void TConsultasAcesso::setUltimoAcessoCredenciadoSmartCard(qv::fb::Transaction& prTrans, std::int64_t prIDSmartCard,
                                                           const QDateTime& prDHAcesso)
{
    // Works in the caller's transaction, which it starts here; the commit is left to the caller
    // and errors are thrown.
    prTrans.start();
    // Look-up and update in one statement. When the card has no link the inner select gives null,
    // no ID equals null, and no row is changed.
    qv::fb::Statement st(prTrans, QStringLiteral("update ACS_CREDENCIADO set DH_ULT_ACESSO = :DH where ID = "
                                                 "(select first 1 ACS_CREDENCIADO_ID from ACS_CRED_SMARTCARD "
                                                 "where ACS_SMARTCARD_ID = :ID order by ID)"));
    st.setParam(QStringLiteral("DH"), prDHAcesso);
    st.setParam(QStringLiteral("ID"), prIDSmartCard);
    st.execute();
}

// Movements ----------------------------------------------------------------------------------

std::unique_ptr<qv::fb::DataSet> TConsultasAcesso::getUltLiberacaoSmartCard(std::int64_t prIDSmartCard)
{
    // Among the movements that were released and have no exit yet, the newest entry is taken. The
    // dataset comes back open and may be empty, so callers must test for a row before reading.
    return abrir(m_db,
                 QStringLiteral("select first 1 HANDLE25, DH_SAIDA, DH_ENTRADA, DH_LIBERADO from VORAN_MOVTO "
                                "where NU_SMARTCARD = ")
                     + kNumeroCartao
                     + QStringLiteral(" and DH_LIBERADO is not null and DH_SAIDA is null order by DH_ENTRADA desc"),
                 {{QStringLiteral("NUM"), QString::number(prIDSmartCard)}});
}

std::unique_ptr<qv::fb::DataSet> TFuncoesAcesso::getUltLiberacaoSmartCard(std::int64_t prIDSmartCard)
{
    // Errors reach the caller: there is no dataset that could stand for a failure.
    return m_consultas.getUltLiberacaoSmartCard(prIDSmartCard);
}

void TFuncoesAcesso::setSaidaSnartCard(const QString& prCodMovto)
{
    // The exit is stamped with the station's current date at 00:00, not with the hour of leaving.
    // Once DH_SAIDA is set, existeAcessoEntrada no longer finds this movement.
    gravar({{QStringLiteral("update VORAN_MOVTO set DH_SAIDA = :DH where HANDLE25 = :COD"),
             {{QStringLiteral("DH"), QDateTime(QDate::currentDate(), QTime(0, 0))},
              {QStringLiteral("COD"), prCodMovto}}}});
}

// Card links ---------------------------------------------------------------------------------

std::int64_t TFuncoesAcesso::addCredenciadoSmartCard(std::int64_t prIDCredenciado, std::int64_t prIDSmartCard)
{
    return addCredenciadoSmartCard(nullptr, prIDCredenciado, prIDSmartCard);
}

std::int64_t TFuncoesAcesso::addCredenciadoSmartCard(qv::fb::Transaction* oTrans, std::int64_t prIDCredenciado,
                                                     std::int64_t prIDSmartCard)
{
    // Answers the new link's ID, or 0 on failure. Even with the caller's transaction an error is
    // only logged, so a caller that passes one must test for 0 before it commits.
    return ouFalha(
        [&] {
            TTransacaoOperacao trans(m_db, oTrans);
            // DH_CRIADO lets the card-list push to the equipment find the new link.
            const std::int64_t id = trans.inserir(
                QStringLiteral("insert into ACS_CRED_SMARTCARD (ID, ACS_CREDENCIADO_ID, ACS_SMARTCARD_ID, "
                               "GEN_SITUACAO_ID, DH_CRIADO) values (gen_id(GEN_ACS_CRED_SMARTCARD_ID, 1), :CRED, "
                               ":CARTAO, 1, current_timestamp) returning ID"),
                {{QStringLiteral("CRED"), prIDCredenciado}, {QStringLiteral("CARTAO"), prIDSmartCard}});
            trans.concluir();
            return id;
        },
        0);
}

// Changes the situation of a link and, when one is given, of its contract link, in one
// transaction. This way the two tables cannot end up with only half of the change.
bool TFuncoesAcesso::mudarSituacaoLink(qv::fb::Transaction* oTrans, const QString& prCodLink,
                                       const QString& prSituacaoContrato, int prSituacaoLink)
{
    const auto link = qv::textToKey(prCodLink);
    if (!link) return false;
    return ouFalha(
        [&] {
            TTransacaoOperacao trans(m_db, oTrans);
            // An empty contract situation means the contract link is to stay as it is, as when a
            // link is inactivated.
            if (!prSituacaoContrato.isEmpty()) {
                trans.executar(QStringLiteral("update VORAN_CONTRATO_SMARTCARD set FK_SITUACAO = :SIT "
                                              "where ACS_CRED_SMARTCARD_ID = :LINK"),
                               {{QStringLiteral("SIT"), prSituacaoContrato}, {QStringLiteral("LINK"), *link}});
            }
            const std::int64_t alteradas =
                trans.executar(QStringLiteral("update ACS_CRED_SMARTCARD set GEN_SITUACAO_ID = :SIT where ID = :LINK"),
                               {{QStringLiteral("SIT"), prSituacaoLink}, {QStringLiteral("LINK"), *link}});
            // The link itself must exist. Without it the answer is false and concluir is not
            // reached, so a contract change made just above is not confirmed here. The number of
            // contract rows changed is not tested.
            if (alteradas == 0) return false;
            trans.concluir();
            return true;
        },
        false);
}

// The text is used as the ID of ACS_CRED_SMARTCARD, the link, and not as the ID or number of the
// card. podeAcessarSmartCard asks for both situations to be active, so either change alone already
// keeps it from finding the link.
bool TFuncoesAcesso::bloquearSmartcard(const QString& prCodSmartCard)
{
    return mudarSituacaoLink(nullptr, prCodSmartCard, qv::acs::kSituacaoCartaoBloqueado, 5);
}

// Puts back the pair of values that podeAcessarSmartCard requires, undoing bloquearSmartcard for
// the same link ID.
bool TFuncoesAcesso::desbloquearSmartcard(const QString& prCodSmartCard)
{
    return mudarSituacaoLink(nullptr, prCodSmartCard, qv::acs::kSituacaoCartaoAtivo, 1);
}

bool TFuncoesAcesso::inativarCredSmartCard(const QString& prCodCredSmartCard)
{
    return inativarCredSmartCard(nullptr, prCodCredSmartCard);
}

bool TFuncoesAcesso::inativarCredSmartCard(qv::fb::Transaction* oTrans, const QString& prCodCredSmartCard)
{
    // Sets the link to situation 2 and leaves its contract link alone. The look-ups that ask for
    // situation 1 stop finding the link.
    return mudarSituacaoLink(oTrans, prCodCredSmartCard, QString(), 2);
}

void TFuncoesAcesso::addStatusSmartCard(const QString&, std::int64_t prCodSmartCard)
{
    gravar({{QStringLiteral("update ACS_SMARTCARD_STATUS set GEN_SITUACAO_ID = 1 where SMARTCARD_ID = :ID"),
             {{QStringLiteral("ID"), prCodSmartCard}}},
            {QStringLiteral("insert into ACS_SMARTCARD_STATUS (ID, DH_STATUS, GEN_SITUACAO_ID, SMARTCARD_ID) "
                            "values (gen_id(GEN_ACS_SMARTCARD_STATUS_ID, 1), current_timestamp, 1, :ID)"),
             {{QStringLiteral("ID"), prCodSmartCard}}}});
}

// Logs ---------------------------------------------------------------------------------------

std::int64_t TFuncoesAcesso::addLog(qv::fb::Transaction*, const QString& prLog)
{
    // The caller's transaction is not used: the line is written in one of its own and stays even
    // if the caller rolls back.
    return addLog(prLog);
}

std::int64_t TFuncoesAcesso::addLog(const QString& prLog)
{
    // The ID of the new line, or -1 when it could not be written, which addLogEquipamento relies
    // on.
    return ouFalha(
        [&] {
            TTransacaoOperacao trans(m_db, nullptr);
            const std::int64_t id = trans.inserir(kInsereLog, {{QStringLiteral("DE_LOG"), textoDeLog(prLog)}});
            trans.concluir();
            return id;
        },
        -1);
}

TLogAcessoTransacao::TLogAcessoTransacao() = default;
// Defined here, where qv::fb::Statement is a complete type, as the deletion of the held statement
// requires.
TLogAcessoTransacao::~TLogAcessoTransacao() = default;

// The line belongs to the caller's transaction and disappears with it on a rollback. Errors are
// thrown, not logged. One object keeps one prepared insert, so it pays to reuse it over many
// lines.
std::int64_t TLogAcessoTransacao::addLog(qv::fb::Transaction& oTrans, const QString& prLog)
{
    qv::fb::Statement& insert = preparadoEm(m_insert, kInsereLog, oTrans);
    insert.setParam(QStringLiteral("DE_LOG"), textoDeLog(prLog));
    insert.execute();
    // The insert answers its "returning" row with the execution itself, so the ID is read without
    // a fetch.
    return insert.field(0).asInt64();
}

void TFuncoesAcesso::addLogEquipamento(std::int64_t prCodEquipamento, const QString& prLog)
{
    // The log line is kept even when its link to the equipment cannot be written.
    const std::int64_t idLog = addLog(prLog);
    // A failed log line gives -1, and there is then nothing to link. Line and link are written in
    // two separate transactions.
    if (idLog <= 0) return;
    gravar({{QStringLiteral("insert into ACS_LOG_EQUIPAMENTO (ID, ACS_LOG_ID, ACS_EQUIPAMENTO_ID) "
                            "values (gen_id(GEN_ACS_LOG_EQUIPAMENTO_ID, 1), :LOG, :EQUIP)"),
             {{QStringLiteral("LOG"), idLog}, {QStringLiteral("EQUIP"), prCodEquipamento}}}});
}

void TFuncoesAcesso::addLogSmartCard(const QString& prLog, std::int64_t prCodSmartCard)
{
    // The order matters: the flag is cleared on the card's older lines first and the new line then
    // enters with 1. The other way round the new line would lose its mark as well. Both run in one
    // transaction, so the card is not left without a latest line if the insert fails.
    gravar({{QStringLiteral("update ACS_SMARTCARD_LOG set FL_ULT_LOG = 0 where ACS_SMARTCARD_ID = :ID"),
             {{QStringLiteral("ID"), prCodSmartCard}}},
            {QStringLiteral("insert into ACS_SMARTCARD_LOG (ID, FL_ULT_LOG, DH_LOG, DE_LOG, ACS_SMARTCARD_ID, "
                            "FL_STATUS) values (gen_id(GEN_ACS_SMARTCARD_LOG_ID, 1), 1, current_timestamp, "
                            ":DE_LOG, :ID, 0)"),
             {{QStringLiteral("DE_LOG"), prLog}, {QStringLiteral("ID"), prCodSmartCard}}}});
}

// Equipment synchronisation ------------------------------------------------------------------

QDateTime TFuncoesAcesso::getDataHoraUltimaSinc(int prIDEquipamento)
{
    const auto linha =
        qv::lerPrimeiraLinha(m_db, QStringLiteral("select DH_ULTIMA_SINC, current_timestamp from ACS_EQUIPAMENTO where ID = :ID"),
                             {{QStringLiteral("ID"), prIDEquipamento}});
    // Three answers: an unknown equipment gives day zero, one that was never synchronised gives
    // the server's present time, and any other its stored time.
    if (!linha) return qv::acs::dataHoraZero();
    const qv::fb::Row& r = *linha;
    // Starting from now, an equipment without a stored time is offered only what is created from
    // this moment on, not everything already registered.
    return r[0].isNull() ? r[1].asDateTime() : r[0].asDateTime();
}

void TFuncoesAcesso::setDataHoraUltimaSinc(int prIDEquipamento, const QDateTime& prUltSinc)
{
    gravar({{QStringLiteral("update ACS_EQUIPAMENTO set DH_ULTIMA_SINC = :DH where ID = :ID"),
             {{QStringLiteral("DH"), prUltSinc}, {QStringLiteral("ID"), prIDEquipamento}}}});
}

std::unique_ptr<qv::fb::DataSet> TFuncoesAcesso::getCredenciadoNovo(const QDateTime& prUltSinc)
{
    // The person is named through its own entity (PES_PESSOA_ID), whichever contract it has.
    return abrir(m_db,
                 QStringLiteral("select ac.ID, e.NM_ENTIDADE as NM_PESSOA from ACS_CREDENCIADO ac "
                                "inner join ENTIDADE e on e.ID = ac.PES_PESSOA_ID "
                                "where ac.DH_CRIADO >= :ULT_SINC and ac.DH_ALTERADO is null "
                                "and exists (select 1 from VORAN_CONTRATO vc "
                                "inner join FAT_CONTRATO fc on fc.ID = vc.FAT_CONTRATO_ID "
                                "where vc.ACS_CREDENCIADO_ID = ac.ID) "
                                "order by ac.ID"),
                 {{QStringLiteral("ULT_SINC"), prUltSinc}});
}

std::unique_ptr<qv::fb::DataSet> TFuncoesAcesso::getSmartCardCredenciadoNovo(std::int64_t prIDCredenciado,
                                                                             const QDateTime& prUltSinc)
{
    // The lower bound includes its own instant, so a link created exactly at the last
    // synchronisation comes again and is not missed. Links altered since their creation are left
    // out, as getCredenciadoNovo does with persons.
    return abrir(m_db,
                 QStringLiteral("select sc.ID, sc.NU_SMARTCARD from ACS_CRED_SMARTCARD acs "
                                "inner join ACS_SMARTCARD sc on sc.ID = acs.ACS_SMARTCARD_ID "
                                "where acs.ACS_CREDENCIADO_ID = :CRED and acs.DH_CRIADO >= :ULT_SINC "
                                "and acs.DH_ALTERADO is null order by acs.ID"),
                 {{QStringLiteral("CRED"), prIDCredenciado}, {QStringLiteral("ULT_SINC"), prUltSinc}});
}

// Equipment actions --------------------------------------------------------------------------

TQVPTipoAcao TFuncoesAcesso::getTipoAcao(std::int16_t prCodTipoAcao)
{
    // The inverse of getCodTipoAcao for 1 and 2. Any other code, 0 included, becomes tacNenhuma,
    // so an unknown code does not come back as the same number.
    switch (prCodTipoAcao) {
    case 1: return tacSaida;
    case 2: return tacEntrada;
    default: return tacNenhuma;
    }
}

int TFuncoesAcesso::getCodTipoAcao(TQVPTipoAcao prTipoAcao)
{
    // These numbers must match the cases of getTipoAcao; a new action needs an entry in both and a
    // name in getNomeTipoAcao.
    switch (prTipoAcao) {
    case tacSaida: return 1;
    case tacEntrada: return 2;
    default: return 0;
    }
}

QString TFuncoesAcesso::getNomeTipoAcao(TQVPTipoAcao prTipoAcao)
{
    switch (prTipoAcao) {
    case tacSaida: return QStringLiteral("Saída");
    case tacEntrada: return QStringLiteral("Entrada");
    default: return QStringLiteral("Nenhuma");
    }
}

TConsultasCartaoTransacao::TConsultasCartaoTransacao() = default;
// Defined here for the same reason as in TLogAcessoTransacao: the statements held need their
// complete type to be deleted.
TConsultasCartaoTransacao::~TConsultasCartaoTransacao() = default;

bool TConsultasCartaoTransacao::EhSmartCardAtivo(qv::fb::Transaction& oTrans, const QString& prNumSmartCard)
{
    // Each question has a statement of its own, because preparadoEm keeps the first SQL it was
    // given. Errors are thrown to the caller, who owns the transaction.
    return cartaoTemLinha(m_ativo, kSqlCartaoAtivo, oTrans, prNumSmartCard);
}

bool TConsultasCartaoTransacao::existeAcessoEntrada(qv::fb::Transaction& oTrans, const QString& prNumSmartCard)
{
    return cartaoTemLinha(m_entrada, kSqlEntradaAberta, oTrans, prNumSmartCard);
}
