#pragma once
// Indexes for the reads that grow with a site's history: the joins and filters of the
// screens, reports and daemon over movements, people and cash entries. Made after the
// version steps when an index over the same leading columns is missing, so an existing
// database gets them at its next start; no step is recorded for them.

#include <QString>
#include <QStringList>

#include <vector>

struct TSchemaContext;

struct TIndiceConsulta {
    QString nome;
    QString tabela;
    QStringList colunas;
    bool descendente = false;
};

// Every index above, in creation order.
const std::vector<TIndiceConsulta>& indicesConsulta();

// Creates each index whose table and columns exist and which no index of the table covers
// already (same leading columns in the same order and direction). A refusal is logged and
// the next index is tried.
void criarIndicesConsulta(TSchemaContext& ctx);
