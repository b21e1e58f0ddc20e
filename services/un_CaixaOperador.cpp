/*
 * Opens operator registers and writes, reads, changes and marks as deleted the notes on them,
 * through SQL in a new transaction per call. Opening a register is the longer path: it locks the
 * user's row, looks for a register still open, inserts the new one and verifies the commit. The
 * note writes share one text check and one helper that turns the changed row count into the
 * answer, so their refusals sit mostly in the where clauses. The flag about a lost commit answer
 * is the only state kept from one call to the next.
 */
#include "services/un_CaixaOperador.h"

#include "core/un_conversao.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <stdexcept>

namespace {

// A blank note is not written; one longer than the column is refused.
bool anotacaoAceita(const QString& texto)
{
    // Blank is an answer (false) while too long is an exception, so callers must expect both. The
    // length is taken from the untrimmed text, which is also what gets stored: 1500 characters
    // pass, 1501 throw.
    if (texto.trimmed().isEmpty()) return false;
    if (texto.size() > TCaixaOperador::kTamanhoAnotacao)
        throw std::runtime_error("A anotação deve ter no máximo 1500 caracteres.");
    return true;
}

// Runs one statement on a note in a transaction of its own, committed; true when it changed
// exactly one row.
bool gravarAnotacao(TDBFuncoesFIB& db, const QString& sql, const qv::fb::Params& params)
{
    const auto trans = db.getNovaTransaction();
    qv::fb::Statement st(*trans, sql);
    st.setParams(params);
    // No matching row is not an error here: the commit still runs and false tells the caller that
    // the statement's conditions refused the note.
    const bool gravada = st.execute() == 1;
    trans->commit();
    return gravada;
}

}  // namespace

TCaixaOperador::TCaixaOperador(TDBFuncoesFIB& db, CaixaGeralFn caixaGeral)
    : m_db(db), m_caixaGeral(std::move(caixaGeral))
{
}

std::vector<TCaixaOperador::Operador> TCaixaOperador::operadores()
{
    const auto trans = m_db.getNovaTransaction();
    qv::fb::Statement st(*trans, QStringLiteral("select ID, NM_LOGIN from SEG_USUARIO order by NM_LOGIN, ID"));
    st.open();
    std::vector<Operador> out;
    while (st.fetch()) out.push_back({st.field(0).asInt64(), st.field(1).asString().trimmed()});
    trans->commit();
    return out;
}

QString TCaixaOperador::abrir(std::int64_t codOperador, qv::Currency vlAbertura)
{
    // An amount is accepted only if rounding to cents leaves it unchanged: 10.50 passes, 10.505 is
    // refused rather than silently rounded.
    if (vlAbertura.rounded(2) != vlAbertura)
        throw std::runtime_error("Informe o saldo inicial com no máximo duas casas decimais.");
    // Asked before the transaction below exists, so a general register that the callback opens is
    // not part of that transaction.
    const auto geral = qv::textToKey(m_caixaGeral());
    if (!geral) throw std::runtime_error("Não há caixa geral aberto.");
    const auto trans = m_db.getNovaTransaction();
    // The user's row lock makes two openings for one user wait for each other.
    trans->setOptions(qv::fb::TransactionOptions::readCommittedWait(10));
    qv::fb::Statement trava(*trans, QStringLiteral("select ID from SEG_USUARIO where ID = :USUARIO with lock"));
    trava.setParam(QStringLiteral("USUARIO"), codOperador);
    trava.open();
    // Firebird locks a row of a "with lock" select when it is fetched, so opening the cursor alone
    // would not yet hold the user.
    trava.fetchAll();
    qv::fb::Statement aberto(*trans, QStringLiteral("select first 1 ID from FIN_CAIXAOPERADOR "
                                                    "where SEG_USUARIO_ID = :USUARIO and DH_FECHAMENTO is null"));
    // This check has to follow the lock. A second opening for the same user waits above until the
    // first commits, and read committed then lets it see the new register here and refuse. Checked
    // before the lock, both could find none and insert.
    aberto.setParam(QStringLiteral("USUARIO"), codOperador);
    aberto.open();
    if (aberto.fetch()) throw std::runtime_error("O operador já possui um caixa aberto.");
    qv::fb::Statement st(*trans, QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, "
                                                "SEG_USUARIO_ID, GEN_SITUACAO_ID) values (gen_id(GEN_FIN_CAIXAOPERADOR_ID, 1), "
                                                ":GERAL, current_timestamp, :VL, :USUARIO, 1) returning ID"));
    st.setParam(QStringLiteral("GERAL"), *geral);
    st.setParam(QStringLiteral("VL"), vlAbertura);
    st.setParam(QStringLiteral("USUARIO"), codOperador);
    st.execute();
    // The key is taken before the commit because the check below needs it to find the row if the
    // commit's answer is lost.
    const QString id = st.field(0).asString();
    // The lookup goes through the database object and not the transaction being committed, whose
    // outcome is what is in doubt. The flag is assigned only when an opening gets this far, so
    // read it after abrir has returned.
    m_gravadoAposQueda = qv::commitVerificado(*trans, [&] {
        return qv::linhaGravada(*m_db.getDatabase(), QStringLiteral("select 1 from FIN_CAIXAOPERADOR where ID = :ID"),
                                {{QStringLiteral("ID"), id}});
    });
    return id;
}

bool TCaixaOperador::anotar(const QString& codCaixaOperador, const QString& texto, bool automatica)
{
    const auto caixa = qv::textToKey(codCaixaOperador);
    // The key is tested first, so without a usable one even an overlong text answers false instead
    // of throwing.
    if (!caixa || !anotacaoAceita(texto)) return false;
    // Selecting from the register instead of inserting plain values makes an unknown register
    // yield no row, which comes back as false.
    return gravarAnotacao(m_db,
                          QStringLiteral("insert into FIN_CAIXA_OBS (ID, FIN_CAIXAOPERADOR_ID, TX_OBSERVACAO, "
                                         "DH_OBSERVACAO, FL_AUTOMATICO, GEN_SITUACAO_ID) "
                                         "select gen_id(GEN_FIN_CAIXA_OBS_ID, 1), ID, :TX, current_timestamp, :AUTO, 1 "
                                         "from FIN_CAIXAOPERADOR where ID = :CAIXA"),
                          {{QStringLiteral("TX"), texto},
                           {QStringLiteral("AUTO"), automatica ? 1 : 0},
                           {QStringLiteral("CAIXA"), *caixa}});
}

std::optional<TCaixaOperador::Anotacao> TCaixaOperador::anotacao(std::int64_t codAnotacao)
{
    const auto trans = m_db.getNovaTransaction();
    const auto linha = qv::fb::firstRow(*trans, QStringLiteral("select TX_OBSERVACAO, FL_AUTOMATICO from FIN_CAIXA_OBS where ID = :ID"),
                                        {{QStringLiteral("ID"), codAnotacao}});
    trans->commit();
    if (!linha) return std::nullopt;
    // A null text reads as empty, and a null flag counts as a user's note, the same reading as the
    // coalesce in the update and delete statements.
    return Anotacao{(*linha)[0].isNull() ? QString() : (*linha)[0].asString(), !(*linha)[1].isNull() && (*linha)[1].asInt64() == 1};
}

bool TCaixaOperador::alterarAnotacao(std::int64_t codAnotacao, const QString& texto)
{
    if (!anotacaoAceita(texto)) return false;
    // The condition on the flag is part of the update itself, so a system note matches no row and
    // needs no prior read.
    return gravarAnotacao(m_db,
                          QStringLiteral("update FIN_CAIXA_OBS set TX_OBSERVACAO = :TX "
                                         "where ID = :ID and coalesce(FL_AUTOMATICO, 0) = 0"),
                          {{QStringLiteral("TX"), texto}, {QStringLiteral("ID"), codAnotacao}});
}

bool TCaixaOperador::excluirAnotacao(std::int64_t codAnotacao)
{
    // The row stays and only its situation goes from 1, the value anotar writes, to 2. A repeated
    // call finds 2, changes nothing and answers false. Testing the register's closing time in the
    // same statement saves a separate read that could be outdated by the time of the write.
    return gravarAnotacao(m_db,
                          QStringLiteral("update FIN_CAIXA_OBS o set o.GEN_SITUACAO_ID = 2 where o.ID = :ID "
                                         "and o.GEN_SITUACAO_ID = 1 and coalesce(o.FL_AUTOMATICO, 0) = 0 "
                                         "and exists (select 1 from FIN_CAIXAOPERADOR co "
                                         "where co.ID = o.FIN_CAIXAOPERADOR_ID and co.DH_FECHAMENTO is null)"),
                          {{QStringLiteral("ID"), codAnotacao}});
}
