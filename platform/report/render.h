#pragma once
// Painting prepared pages: to a PDF, to a printer, or to an image for the preview.

#include "platform/report/prepared_report.h"

#include <QImage>
#include <QString>

#include <functional>
#include <stdexcept>

class QIODevice;
class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace qv::report {

// A report that could not be written; the message is for the user.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Told before each page is painted: pages painted so far and the pages to paint. It may run the
// event loop.
using PageProgress = std::function<void(int done, int total)>;

// Paints one page with its content origin at `origin` (device pixels), `pxPerMm` pixels a mm.
void paintPage(QPainter& painter, const PreparedPage& page, QPointF origin, double pxPerMm);

// Every page on a printer or PDF writer, with the report's page layout. A printer's page
// range (from/to page), when set, limits the pages. Throws ReportError when it cannot paint.
void paintReport(const PreparedReport& report, QPagedPaintDevice& device, const PageProgress& progress = {});
void printReport(const PreparedReport& report, QPrinter& printer, const PageProgress& progress = {});

// The report as PDF into an open device, or into a file it creates or overwrites.
// Throws ReportError.
void writePdf(const PreparedReport& report, QIODevice& out, const PageProgress& progress = {});
void savePdf(const PreparedReport& report, const QString& path, const PageProgress& progress = {});

// The whole sheet of page `index` (0-based) on white, at `dpi` dots per inch.
QImage renderPage(const PreparedReport& report, int index, double dpi);

}  // namespace qv::report
