#pragma once
// The history of a busy car park written into a database that already has the whole schema:
// people with the rows the people form writes, monthly contracts with vehicle and card, one
// operator register a day, paid stays with their financial and billing rows, monthly-customer
// stays through the equipment daemon with its access log, agreement stays, manual cash entries,
// and the stays still in the patio. Rows are shaped as the programs write them and drawn from
// the tables' generators and the HANDLE25 counters, which are left where the programs go on.
// The work runs on the server (statement blocks), a chunk of days per transaction. Index
// statistics are left as they are.

#include "platform/fb/database.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

namespace qv::test {

struct OpcoesBancoAno {
    int anos = 1;                 // multiplies the history, not people or contracts
    QString prefixo;              // the installation's HANDLE25 prefix; the schema fixture's when empty
    std::int64_t operador = 1;    // SEG_USUARIO of the registers and the terminal's stays
    QDateTime agora;              // the end of the history; the current time when invalid
    int pessoas = 20000;
    int contratos = 3000;
    int saidasPorAno = 300000;    // closed stays
    int abertos = 1000;           // stays still in the patio, entered in the last hours
    int lancamentosPorAno = 320000;  // cash entries, the settlements' included
    // Told the name of each step when it is done, with its milliseconds.
    std::function<void(const QString& etapa, qint64 ms)> progresso;
};

struct ResumoBancoAno {
    QDate primeiroDia;            // the first day of history
    QDate ultimoDia;              // the last closed day
    std::int64_t caixaOperadorAberto = 0;  // today's open register of the operator
    std::int64_t caixaGeralAberto = 0;
    std::int64_t caixaOperadorUltimoDia = 0;  // the register of the last closed day
    qint64 pessoas = 0;
    qint64 contratos = 0;
    qint64 caixasOperador = 0;
    qint64 movtos = 0;
    qint64 movtosAbertos = 0;
    qint64 lancamentos = 0;
    qint64 logsAcesso = 0;
};

// Fills the database behind `db` (attached, charset UTF8). Throws when it already holds
// stays, or on any database error (the chunk under way is rolled back).
ResumoBancoAno preencherBancoAno(qv::fb::Database& db, const OpcoesBancoAno& opcoes = {});

// SET STATISTICS INDEX for every user index, as a site after a backup and restore has them;
// answers how many indexes.
int recalcularEstatisticas(qv::fb::Database& db);

}  // namespace qv::test
