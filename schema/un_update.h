#pragma once
// Base of the numbered version steps: the guard that runs a step once per database and
// records it in VERSAODB, and the collaborators every step works through.

#include "core/ZTK_Conn.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TDBFuncoesFIB;

namespace qv::fb {
class Database;
}

// What the builders and steps work on: the program's database helper, its connection and
// the installation values that some fixed rows take.
struct TSchemaContext {
    TDBFuncoesFIB& db;
    TZTK_Conn& conn;
    // Writes one entry to the text log.
    std::function<void(const QString&)> addLog;
    // The installation's HANDLE25 prefix (CONFIG.INI USER IDGENERATOR).
    std::function<QString()> idGenerator;
    // The installation's initial administrator password (a setting, never logged).
    std::function<QString()> senhaAdministrador;
    // The installation's company code (CONFIG.INI USER IDEMPRESA).
    std::function<QString()> idEmpresa;
    // What the build is doing now, for a start-up window; none: not shown.
    std::function<void(const QString&)> progresso = {};
    // The statements of each builder and step go in one batch each (TLoteEmUso). Set for a
    // database that holds none of the application's tables: on an older one the server
    // loses track of tables whose forms change many times in a row, so there every
    // statement stands alone.
    bool emLotes = false;
};

// Exclusive use of the schema work among the programs that share the database: the one row
// of SYS_VERSAODB_TRAVA names the attachment that holds it, claimed and given back in short
// transactions of their own, so that no transaction stays open across the work (a long one
// would keep old row versions alive and make the server refuse keys the steps add). A
// holder whose attachment is gone counts as none (looked at every few seconds of the wait); holders nested in one thread share the
// outermost claim. When the row cannot be had the work goes on without it (logged when
// another program held it too long).
class TTravaSchema {
public:
    explicit TTravaSchema(TSchemaContext& ctx, int esperaSegundos = kEsperaSegundos);
    ~TTravaSchema();
    TTravaSchema(const TTravaSchema&) = delete;
    TTravaSchema& operator=(const TTravaSchema&) = delete;

    // Whether this holder made the claim itself (false for a nested holder or a failure).
    bool travou() const { return FBanco != nullptr; }

    static const QString& tabela();
    // Reattaching ends the attachment that names the claim, so the claim is first marked as
    // being handed over (other programs keep waiting for a while), then taken up by the new
    // attachment. `retomar` answers false when the claim was not ours or was lost meanwhile.
    static std::int64_t ceder(qv::fb::Database& database);
    static bool retomar(qv::fb::Database& database, std::int64_t anterior);
    // Seconds a program waits for another one's schema work before going on without it.
    static constexpr int kEsperaSegundos = 600;

private:
    std::shared_ptr<qv::fb::Database> FBanco;  // set while this holder has the claim
};

// One statement with named parameters in a transaction of its own; a refusal goes to `addLog`
// as the server's text and answers false.
bool executarSQL(TDBFuncoesFIB& db, const std::function<void(const QString&)>& addLog, const QString& sql,
                 const TZTK_Conn::Params& params = {});

class TUpdate {
public:
    explicit TUpdate(TSchemaContext& ctx) : FCtx(ctx) {}
    virtual ~TUpdate() = default;
    TUpdate(const TUpdate&) = delete;
    TUpdate& operator=(const TUpdate&) = delete;

    // Runs the step when the database has not recorded it; answers whether it ran.
    virtual bool execute() { return false; }

protected:
    // The guard of one step string: when VERSAODB already holds `versao`, answers false at
    // once. Otherwise runs `body` and records the string. Steps of two programs starting
    // together are serialised across processes, so each step runs once. When `body`
    // answers false (a data migration stopped half way) the step is left unrecorded so
    // that the next start runs it again; an exception out of `body` is logged and leaves
    // it unrecorded too.
    bool guarded(const QString& versao, const std::function<bool()>& body);

    // Progress hooks; no display is attached by the builders.
    void addMensagem(const QString& texto);
    void iniciarProgresso(int count);
    void avancarProgresso();

    // One statement with named parameters in a transaction of its own. A refusal goes to
    // the text log as the server's text and answers false.
    bool executar(const QString& sql, const TZTK_Conn::Params& params = {});
    // Whether the select finds a row; nothing when it cannot be run (what it guards is
    // then skipped).
    std::optional<bool> encontra(const QString& sql, const TZTK_Conn::Params& params = {});

    TDBFuncoesFIB& db() const;
    TZTK_Conn& conn() const { return FCtx.conn; }
    TSchemaContext& ctx() const { return FCtx; }

private:
    TSchemaContext& FCtx;
};
