#pragma once
// The transaction a look-up reads in: read committed, no wait, read-only, so that its start
// and commit write nothing on the server.

#include "platform/fb/transaction.h"

#include <memory>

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

}  // namespace qv
