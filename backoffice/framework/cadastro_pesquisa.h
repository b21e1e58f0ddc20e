#pragma once
// The statement of a search screen: its SELECT with the fragments of the filters in use and
// their values as named parameters (typed texts never become SQL), run in a read-only
// transaction into a dataset that the grid shows, or read page by page as the grid needs it.

#include "backoffice/framework/cadastro_tipos.h"
#include "backoffice/framework/dataset_table_model.h"
#include "platform/fb/dataset.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QString>

#include <functional>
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

// How the search windows show dates and times.
qv::fb::DisplayFormats formatosPesquisa();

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

// A search read as its grid needs it: the first page when it runs, further pages on demand,
// from a cursor kept open in a read-only transaction of its own until the last row is read
// (or the search is run again, or the reading goes). Texts are shown as the search's dataset
// shows them.
class TLeituraPaginada final : public TFonteLinhas {
public:
    static constexpr int kPrimeiraPagina = 200;
    static constexpr int kPagina = 1000;

    explicit TLeituraPaginada(TDBFuncoesFIB& db, int primeiraPagina = kPrimeiraPagina, int pagina = kPagina);
    ~TLeituraPaginada() override;
    TLeituraPaginada(const TLeituraPaginada&) = delete;
    TLeituraPaginada& operator=(const TLeituraPaginada&) = delete;

    // Ends the reading before, runs the statement and reads its first page. Throws
    // qv::fb::Error, leaving nothing read.
    void abrir(const TConsultaPesquisa& consulta);
    // Drops the rows and ends the reading.
    void fechar();
    // A page that cannot be read later (asked by the grid as it scrolls) ends the reading,
    // keeping the rows read up to the failure; its text goes here.
    void setAoFalhar(std::function<void(const QString& texto)> aoFalhar) { m_aoFalhar = std::move(aoFalhar); }
    const qv::fb::Row& linha(int indice) const { return m_linhas.at(size_t(indice)); }

    int linhas() const override { return int(m_linhas.size()); }
    QStringList campos() const override;
    int campo(const QString& nome) const override;
    const qv::fb::Value& valor(int linha, int campo) const override;
    QString texto(int linha, int campo) const override;
    bool temMais() const override { return m_cursor != nullptr; }
    int lerMais() override;
    void incluirLidas() override;

private:
    // Reads up to `quantas` rows into `destino`; at the last one the reading ends.
    void ler(int quantas, std::vector<qv::fb::Row>& destino);
    void encerrar();

    TDBFuncoesFIB& m_db;
    const int m_primeiraPagina;
    const int m_pagina;
    // Declared first so that it outlives the cursor; rolls back unless committed.
    std::unique_ptr<qv::fb::Transaction> m_transacao;
    std::unique_ptr<qv::fb::Statement> m_cursor;  // none once every row is read
    std::vector<qv::fb::Column> m_colunas;
    std::vector<qv::fb::Row> m_linhas;
    std::vector<qv::fb::Row> m_lidas;  // read by lerMais, not yet rows
    qv::fb::DisplayFormats m_formatos = formatosPesquisa();
    std::function<void(const QString&)> m_aoFalhar;
};
