#pragma once
// The transaction one writing operation works in.

#include "platform/fb/transaction.h"
#include "platform/fb/value.h"

#include <QString>

#include <cstdint>
#include <functional>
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
    // concluir() for an operation whose keys were drawn before it wrote: true when the answer
    // of the commit was lost and `gravada` found the rows (see qv::commitVerificado). Always
    // false in the caller's transaction.
    bool concluirVerificado(const std::function<bool()>& gravada);

private:
    std::unique_ptr<qv::fb::Transaction> m_propria;
    qv::fb::Transaction* m_atual;
};
