#pragma once
// Statements that the version steps from 1.1.0.0 on share besides those of TUpSQL: key
// generators, system parameter rows and required columns filled before they are required.

#include "schema/un_up_0_6_0.h"

#include <QString>

#include <cstdint>
#include <exception>

class TUpComandos : public TUpSQL {
public:
    explicit TUpComandos(TSchemaContext& ctx);

    // Creates the generator and sets it to 0; both statements run without a test.
    void criarGerador(const QString& nome) const;
    // Creates the generator when the catalogue lacks it, set to 0 when `zerar`.
    void criarGeradorSeFaltar(const QString& nome, bool zerar = true) const;
    // The generator advanced by `passo`; -1 when it cannot be read.
    std::int64_t avancarGerador(const QString& nome, int passo) const;

    // A PARAMETROSIS row with a HANDLE25 drawn for the table, the name, FL_STATUS 0 and the
    // given columns. False (logged) when no key could be drawn or the insert was refused.
    bool inserirParametro(const QString& nome, const TZTK_Conn::Params& colunas) const;

    // A required column. Where the table holds rows it is added nullable, its nulls are set
    // to `valorSQL` (an SQL value; none when empty) and it is made NOT NULL once no null is
    // left, so that the column exists whatever the table held.
    void adicionarObrigatorio(const QString& tabela, const TUpCampo& campo, const QString& valorSQL = {}) const;

    void log(const QString& texto) const { FCtx.addLog(texto); }
    TSchemaContext& ctx() const { return FCtx; }

private:
    TSchemaContext& FCtx;
};
