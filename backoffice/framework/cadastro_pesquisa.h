#pragma once
// The statement of a search screen: its SELECT with the fragments of the filters in use and
// their values as named parameters (typed texts never become SQL), run in a read-only
// transaction into a dataset that the grid shows.

#include "backoffice/framework/cadastro_tipos.h"
#include "platform/fb/dataset.h"
#include "platform/fb/transaction.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class TDBFuncoesFIB;

struct TConsultaPesquisa {
    QString sql;
    std::vector<std::pair<QString, qv::fb::Value>> parametros;
};

// Per filter: its text ("" for none) or, for a box, "1" when ticked.
TConsultaPesquisa montarConsulta(const TDescricaoPesquisa& descricao, const std::vector<QString>& valores);

class TExecutorPesquisa {
public:
    explicit TExecutorPesquisa(TDBFuncoesFIB& db);
    ~TExecutorPesquisa();
    TExecutorPesquisa(const TExecutorPesquisa&) = delete;
    TExecutorPesquisa& operator=(const TExecutorPesquisa&) = delete;

    // Closes the dataset, runs the statement and reads every row. Throws qv::fb::Error.
    void executar(const TConsultaPesquisa& consulta);
    qv::fb::DataSet& dataSet() { return *m_dataSet; }

private:
    std::unique_ptr<qv::fb::Transaction> m_transacao;
    std::unique_ptr<qv::fb::DataSet> m_dataSet;
};
