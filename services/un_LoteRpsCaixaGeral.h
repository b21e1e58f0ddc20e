#pragma once
// The RPS batch of a general register: its paid parking movements that carry a receipt
// number, written as batch files by TXMLRPSLOTE and marked with their batch numbers. Batch
// numbers are drawn under a lock held until the movements are marked, so two workstations
// never draw the same number.

#include "services/classXMLRPS.h"
#include "services/rps_batch_marker_fib.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class TDBFuncoesFIB;

struct TLoteRpsGerado {
    int numeroLote = 0;    // the first batch number; the files carry it and the following ones
    int quantidadeRps = 0;
    QStringList arquivos;
};

class TLoteRpsCaixaGeral {
public:
    static constexpr int kRpsPorLote = 950;

    // Marks through TRpsBatchMarkerFIB on `db`, or through `marker` when given.
    TLoteRpsCaixaGeral(TDBFuncoesFIB& db, QString namespaceNfse);
    TLoteRpsCaixaGeral(TDBFuncoesFIB& db, QString namespaceNfse, qv::RpsBatchMarker& marker);

    // "yyyymmdd_yyyymmdd" of the opening and closing times; an open register counts as
    // closed on the zero date (30/12/1899).
    static QString textoPeriodo(const QDateTime& abertura, const std::optional<QDateTime>& fechamento);
    // "<pastaDados>/ArquivosXML/RPS_KELM_RD_<period>.xml"; the writer adds "_L<n>" per batch.
    static QString nomeArquivo(const QString& pastaDados, const QString& periodo);

    // Writes the batches of the general register into the data folder's "ArquivosXML"
    // (created when missing) and stores the first batch number on the register. Nothing when
    // the register has no paid movement with a receipt number. Throws qv::RpsBatchError with
    // a text for the user on any failure; a file whose movements could not be marked is
    // removed, and the batches written before it stay written and marked.
    // `progresso` is told (files written, files of the run) as the files are written.
    using Progresso = std::function<void(int feitos, int total)>;
    std::optional<TLoteRpsGerado> gerar(std::int64_t codCaixaGeral, const QString& pastaDados, bool agruparSemTomador,
                                        int rpsPorLote = kRpsPorLote, const Progresso& progresso = {});

private:
    TDBFuncoesFIB& m_db;
    QString m_namespace;
    std::optional<qv::TRpsBatchMarkerFIB> m_markerProprio;
    qv::RpsBatchMarker& m_marker;
};
