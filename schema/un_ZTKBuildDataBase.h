#pragma once
// The base builder: the tables every module shares (SYS_EXEC_SCRIPT, GEN_SITUACAO with its
// common situations). Runs in full at every start, through the connection.

#include "schema/un_update.h"
#include "platform/fb/value.h"

#include <QString>

#include <utility>
#include <vector>

class TZTK_BuildDataBase {
public:
    explicit TZTK_BuildDataBase(TSchemaContext& ctx) : FCtx(ctx) {}
    TZTK_BuildDataBase(const TZTK_BuildDataBase&) = delete;
    TZTK_BuildDataBase& operator=(const TZTK_BuildDataBase&) = delete;

    void Build();

protected:
    // One seeded row: its ID first, then the other columns.
    using TLinha = std::vector<std::pair<QString, qv::fb::Value>>;

    // Appends, through the connection's editable dataset of the table, each row whose ID
    // the table lacks; rows that exist keep whatever was made of them. A row that another
    // program appended meanwhile counts as there. Throws qv::fb::Error on other failures.
    void semear(const QString& tabela, const std::vector<TLinha>& linhas);
    // semear, every failure swallowed.
    void semearSemFalha(const QString& tabela, const std::vector<TLinha>& linhas);

    TSchemaContext& ctx() const { return FCtx; }
    TZTK_Conn& conn() const { return FCtx.conn; }

private:
    TSchemaContext& FCtx;
};
