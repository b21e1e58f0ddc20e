#pragma once
// Base of the numbered version steps: the guard that runs a step once per database and
// records it in VERSAODB, and the collaborators every step works through.

#include <QString>

#include <functional>

class TDBFuncoesFIB;
class TZTK_Conn;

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
};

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
    // that the next start runs it again.
    bool guarded(const QString& versao, const std::function<bool()>& body);

    // Progress hooks; no display is attached by the builders.
    void addMensagem(const QString& texto);
    void iniciarProgresso(int count);
    void avancarProgresso();

    TDBFuncoesFIB& db() const;
    TZTK_Conn& conn() const { return FCtx.conn; }
    TSchemaContext& ctx() const { return FCtx; }

private:
    TSchemaContext& FCtx;
};
