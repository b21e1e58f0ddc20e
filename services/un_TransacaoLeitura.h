#pragma once
// The transaction a look-up reads in: read committed, no wait, read-only, so that its start
// and commit write nothing on the server.

#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/fb/value.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class TDBFuncoesFIB;

namespace qv {

inline fb::TransactionOptions opcoesLeitura()
{
    fb::TransactionOptions opcoes;
    opcoes.readOnly = true;
    return opcoes;
}

// A new transaction on the program's attachment with opcoesLeitura().
std::unique_ptr<fb::Transaction> novaTransacaoLeitura(TDBFuncoesFIB& db);

// The first row / all the rows of a select run in a read-only transaction of its own.
// Database errors are thrown (qv::fb::Error).
std::optional<fb::Row> lerPrimeiraLinha(TDBFuncoesFIB& db, const QString& sql, const fb::Params& params = {});
std::vector<fb::Row> lerLinhas(TDBFuncoesFIB& db, const QString& sql, const fb::Params& params = {});

}  // namespace qv
