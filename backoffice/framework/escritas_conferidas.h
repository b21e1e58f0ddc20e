#pragma once
// What one write of a registration screen put in the database, row by row: when the answer of
// its commit is lost, reading these rows back tells whether the commit was carried out.

#include "platform/fb/value.h"

#include <QString>

#include <utility>
#include <vector>

namespace qv::fb {
class Database;
class DataSet;
}  // namespace qv::fb

class TEscritasConferidas {
public:
    void limpar() { m_linhas.clear(); }
    // The dataset's current row as just posted (the server's refresh included): its columns of
    // `tabela`, found by the key column.
    void gravada(const qv::fb::DataSet& ds, const QString& tabela, const QString& colunaChave);
    // A row deleted by its key.
    void excluida(const QString& tabela, const QString& colunaChave, const qv::fb::Value& chave);

    // Whether the database holds every row as written and none of the deleted ones; false
    // when nothing was written. Each read waits, bounded, for a transaction still ending with
    // the row: past the wait the lock error is thrown (the outcome cannot be told).
    bool conferem(qv::fb::Database& db) const;

private:
    struct Linha {
        QString tabela;
        QString colunaChave;
        qv::fb::Value chave;
        bool excluida = false;
        std::vector<std::pair<QString, qv::fb::Value>> colunas;
    };
    std::vector<Linha> m_linhas;
};
