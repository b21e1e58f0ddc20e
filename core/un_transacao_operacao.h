#pragma once
// The transaction one writing operation works in.

#include "platform/fb/transaction.h"
#include "platform/fb/value.h"

#include <QString>

#include <cstdint>
#include <memory>

class TDBFuncoesFIB;

// The caller's transaction when given (commit and rollback left to the caller), else one of
// its own that concluir() commits and that is rolled back when the operation leaves without
// concluding.
class TTransacaoOperacao {
public:
    TTransacaoOperacao(TDBFuncoesFIB& prDB, qv::fb::Transaction* prTransCaller);
    TTransacaoOperacao(const TTransacaoOperacao&) = delete;
    TTransacaoOperacao& operator=(const TTransacaoOperacao&) = delete;

    using Params = qv::fb::Params;

    qv::fb::Transaction& get() { return *m_atual; }
    // Runs the statement and answers the rows it changed.
    std::int64_t executar(const QString& prSql, const Params& prParams);
    // Runs an "insert ... returning ID" and answers the ID.
    std::int64_t inserir(const QString& prSql, const Params& prParams);
    void concluir();

private:
    std::unique_ptr<qv::fb::Transaction> m_propria;
    qv::fb::Transaction* m_atual;
};
