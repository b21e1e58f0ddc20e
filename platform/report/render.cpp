#include "platform/report/render.h"

#include "platform/report/evaluator.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <optional>
#include <utility>

namespace qv::report {
namespace {

constexpr double kLineWidthMm = 0.2;

void paintPages(const PreparedReport& report, QPagedPaintDevice& device, int first, int last,
                const PageProgress& progress)
{
    device.setPageLayout(report.page.pageLayout());
    QPainter painter;
    if (!painter.begin(&device)) throw ReportError("Não foi possível iniciar a impressão do relatório.");
    const double pxPerMm = device.logicalDpiX() / 25.4;
    for (int i = first; i <= last; ++i) {
        if (progress) progress(i - first, last - first + 1);
        if (i > first && !device.newPage()) throw ReportError("Não foi possível iniciar uma nova página do relatório.");
        paintPage(painter, report.pages[static_cast<std::size_t>(i)], QPointF(0, 0), pxPerMm);
    }
    painter.end();
}

}  // namespace

void paintPage(QPainter& painter, const PreparedPage& page, QPointF origin, double pxPerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QPen(Qt::black, kLineWidthMm * pxPerMm));
    const auto toPx = [&](const QRectF& mm, double top) {
        return QRectF(origin.x() + mm.x() * pxPerMm, origin.y() + (top + mm.y()) * pxPerMm, mm.width() * pxPerMm,
                      mm.height() * pxPerMm);
    };
    std::optional<std::pair<double, bool>> fontInUse;  // size and weight of the painter's font
    for (const PlacedBand& band : page.bands) {
        for (const PlacedItem& item : band.items) {
            const QRectF rect = toPx(item.rect, band.top);
            switch (item.kind) {
            case Item::Kind::Text: {
                const std::pair<double, bool> font{item.style.pointSize, item.style.bold};
                if (fontInUse != font) {
                    painter.setFont(detail::fontFor(item.style));
                    fontInUse = font;
                }
                const int flags = static_cast<int>(item.style.align) | Qt::AlignVCenter
                                  | (item.style.stretch ? Qt::TextWordWrap : Qt::TextSingleLine);
                painter.drawText(rect, flags, item.text);
                break;
            }
            case Item::Kind::Line:
                painter.drawLine(rect.topLeft(), rect.bottomRight());
                break;
            case Item::Kind::Image:
                if (!item.image.isNull()) {
                    const QSizeF fitted = QSizeF(item.image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
                    painter.drawImage(QRectF(rect.topLeft(), fitted), item.image);
                }
                break;
            }
        }
    }
    painter.restore();
}

void paintReport(const PreparedReport& report, QPagedPaintDevice& device, const PageProgress& progress)
{
    paintPages(report, device, 0, report.pageCount() - 1, progress);
}

void printReport(const PreparedReport& report, QPrinter& printer, const PageProgress& progress)
{
    int first = 0;
    int last = report.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage() - 1);
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() - 1 : last);
    }
    if (first > last) return;
    paintPages(report, printer, first, last, progress);
}

void writePdf(const PreparedReport& report, QIODevice& out, const PageProgress& progress)
{
    QPdfWriter writer(&out);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Quadrivo"));
    paintReport(report, writer, progress);
}

void savePdf(const PreparedReport& report, const QString& path, const PageProgress& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                              .arg(path, file.errorString())
                              .toStdString());
    writePdf(report, file, progress);
    if (!file.flush() || file.error() != QFileDevice::NoError)
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                              .arg(path, file.errorString())
                              .toStdString());
}

QImage renderPage(const PreparedReport& report, int index, double dpi)
{
    const QPageLayout layout = report.page.pageLayout();
    const QSizeF sheetMm = layout.fullRect(QPageLayout::Millimeter).size();
    const double pxPerMm = dpi / 25.4;
    QImage image(qRound(sheetMm.width() * pxPerMm), qRound(sheetMm.height() * pxPerMm), QImage::Format_RGB32);
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    const double margin = report.page.marginMm * pxPerMm;
    paintPage(painter, report.pages.at(static_cast<std::size_t>(index)), QPointF(margin, margin), pxPerMm);
    return image;
}

}  // namespace qv::report
