#pragma once
// Version step 0.6.0: the parking module's first tables (situations, movements, categories
// and their hour bands, agreements, contracts). Also home of TUpSQL, the statement helper
// that this step and the steps up to 0.9.8.6 share.

#include "core/ZTK_Conn.h"
#include "schema/un_update.h"

#include <QString>

#include <functional>
#include <initializer_list>

class TDBFuncoesFIB;

// One column that a step adds: VARCHAR size only for ftString.
struct TUpCampo {
    QString nome;
    TFieldType tipo;
    int tamanho = 0;
    bool obrigatorio = false;
};

// The statements of the steps whose tables are keyed by HANDLE25. Every statement stands
// alone in a transaction of its own; a refusal goes to the text log and the step goes on.
class TUpSQL {
public:
    TUpSQL(TDBFuncoesFIB& db, std::function<void(const QString&)> addLog);

    // Runs one statement with its named parameters; false when the server refused it.
    bool executar(const QString& sql, const TZTK_Conn::Params& params = {}) const;
    // Inserts one row; each parameter names its column.
    bool inserir(const QString& tabela, const TZTK_Conn::Params& valores) const;
    // A table keyed by HANDLE25 with its columns.
    void criarTabela(const QString& tabela, std::initializer_list<TUpCampo> campos) const;
    // Firebird refuses a NOT NULL column on a table that holds rows; there the column is
    // added nullable, so that it exists and the step can fill it (see exigirCampo).
    void adicionarCampos(const QString& tabela, std::initializer_list<TUpCampo> campos) const;
    // Makes a column added nullable by adicionarCampos NOT NULL once no row holds a null in it.
    void exigirCampo(const QString& tabela, const QString& campo) const;
    // Whether a row of the table matches `filtro` (an SQL condition; empty: any row).
    // False when the select cannot run.
    bool temLinhas(const QString& tabela, const QString& filtro = {}) const;

    TDBFuncoesFIB& db() const { return FDB; }

private:
    TDBFuncoesFIB& FDB;
    std::function<void(const QString&)> FAddLog;
};

// Fixed row keys of these steps: "i" (or "I") and 24 digits, the row number last.
QString upChaveFixa(int numero, QChar prefixo = QLatin1Char('i'));

class TUp_0_6_0 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
