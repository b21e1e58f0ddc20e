#pragma once
// The schema statements of one builder or version step written in one transaction, so that
// they cost one commit (the database runs with forced writes) instead of one each. What
// the server refuses inside the batch is run again alone, as without a batch, so a refusal
// is logged as before and the rest of the batch lands.

#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace qv::fb {
class Database;
}

namespace qv::esquema {

// Another program attached to the database may have an object in use for a moment (a read of
// the table, its own start): a schema statement the server refuses for it is tried again.
inline constexpr int kEsperaObjetoEmUsoMs = 5000;

// Runs `fazer` (one schema statement in a transaction of its own, committed). Refused because
// an object is in use, it is run again after a short pause until the wait is over; a refusal
// that stands is counted for this thread and thrown like any other.
void comObjetoLivre(const std::function<void()>& fazer);
// The refusals for an object in use that stood, in this thread so far.
int recusasPorObjetoEmUso();

}  // namespace qv::esquema

class TLoteEsquema {
public:
    // Where a refusal goes, as the server's text; none: swallowed.
    using RecusaFn = std::function<void(const QString&)>;

    // `aoConfirmar` runs after every commit of a schema statement.
    TLoteEsquema(qv::fb::Database& banco, std::function<void()> aoConfirmar);
    // Commits what is left, as confirmar().
    ~TLoteEsquema();
    TLoteEsquema(const TLoteEsquema&) = delete;
    TLoteEsquema& operator=(const TLoteEsquema&) = delete;

    // Runs the statement in the batch. When the server refuses it there (the statement's
    // own savepoint undoes it), what came before is committed and the statement runs alone
    // in a transaction of its own, whose refusal goes to `recusa`. Answers whether it went
    // through.
    bool executar(const QString& sql, const qv::fb::Params& params, const RecusaFn& recusa);

    // Reads of the system tables, in the batch's transaction so that they see what the batch
    // did; prepared once per batch. Throw qv::fb::Error.
    bool temLinha(const QString& sql, const qv::fb::Params& params);
    // The column exists in a table that has an ID column: what a select of the column from
    // the table "where ID is null" tests once the batch is committed. A read that fails
    // answers false, as that select would.
    bool temCampoEmTabelaComID(const QString& tabela, const QString& campo);
    QDateTime agora();
    // Whether any select finds a row, read in the batch's transaction, after the batch's
    // schema statements are committed. Throws qv::fb::Error.
    bool encontra(const QString& sql, const qv::fb::Params& params);
    // A table made by the batch since its last commit: it holds no row yet.
    bool criouTabela(const QString& tabela) const;

    // Commits what the batch wrote (a batch that only read goes on in the same transaction).
    // When the server refuses the commit (checks it makes only then, such as a key over rows
    // that break it), the batch is undone and its statements run again one per transaction,
    // each refusal going where it was meant to.
    void confirmar();
    // confirmar() and the end of the transaction.
    void encerrar();

private:
    struct TComando {
        QString sql;
        qv::fb::Params params;
        RecusaFn recusa;
    };

    bool sozinho(const TComando& comando);
    // Takes the statements the batch holds, leaving it empty.
    std::vector<TComando> esvaziar();
    // Commits FTransacao holding `pendentes`; when the server refuses the commit they run
    // one per transaction.
    void gravar(const std::vector<TComando>& pendentes);
    // Commits when the batch holds a schema statement.
    void confirmarEsquema();
    qv::fb::Statement& leitura(const QString& sql);

    qv::fb::Database& FBanco;
    std::function<void()> FAoConfirmar;
    qv::fb::Transaction FTransacao;
    std::vector<TComando> FPendentes;
    std::vector<QString> FTabelasCriadas;
    bool FEsquemaPendente = false;
    // Prepared once per batch; they read in FTransacao.
    std::map<QString, std::unique_ptr<qv::fb::Statement>> FLeituras;
};
