/*
 * Shows a prepared report one page at a time in a scroll area, with buttons for paging, zoom,
 * printing and PDF export. The report, the page index and the zoom are the whole state; whatever
 * changes them ends in refresh(), which renders the current page anew and brings the buttons and
 * labels into line. Printing and export paint from the stored report and not from the picture on
 * screen, so the zoom has no effect on them. A ReportError from either is shown as a message and
 * turned into a false result.
 */
#include "platform/report/report_preview.h"

#include "platform/report/render.h"
#include "platform/ui/msgbox.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace qv::report {
namespace {

// Must stay in ascending order: zoomIn() and zoomOut() search it by halves, and its ends are the
// limits of setZoom().
constexpr std::array<double, 7> kZoomSteps = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0};
// Dots per inch at zoom 1, where an A4 sheet in portrait is about 794 pixels wide.
constexpr double kScreenDpi = 96;

// SP_CustomBase serves as the mark for "no icon".
QPushButton* makeButton(QWidget* parent, const char* objectName, const QString& text, const QString& tip,
                        QStyle::StandardPixmap icon = QStyle::SP_CustomBase)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setToolTip(tip);
    if (icon != QStyle::SP_CustomBase) button->setIcon(parent->style()->standardIcon(icon));
    // Reached with the Tab key but not focused by a click, so a click leaves the keyboard focus
    // where it was.
    button->setFocusPolicy(Qt::TabFocus);
    // Buttons with only an icon or a single sign are kept narrow, 8 pixels wider than they are
    // high.
    if (text.size() <= 1) button->setFixedWidth(button->sizeHint().height() + 8);
    return button;
}

}  // namespace

ReportPreview::ReportPreview(QWidget* parent) : QWidget(parent)
{
    m_btnImprimir = makeButton(this, "btnImprimir", QStringLiteral("Imprimir"), QStringLiteral("Imprimir o relatório"));
    m_btnPdf = makeButton(this, "btnPdf", QStringLiteral("PDF"), QStringLiteral("Exportar o relatório para PDF"));
    m_btnPrimeira = makeButton(this, "btnPrimeira", {}, QStringLiteral("Primeira página"), QStyle::SP_MediaSkipBackward);
    m_btnAnterior = makeButton(this, "btnAnterior", {}, QStringLiteral("Página anterior"), QStyle::SP_MediaSeekBackward);
    m_btnProxima = makeButton(this, "btnProxima", {}, QStringLiteral("Próxima página"), QStyle::SP_MediaSeekForward);
    m_btnUltima = makeButton(this, "btnUltima", {}, QStringLiteral("Última página"), QStyle::SP_MediaSkipForward);
    m_btnZoomMenos = makeButton(this, "btnZoomMenos", QStringLiteral("−"), QStringLiteral("Diminuir o zoom"));
    m_btnZoomMais = makeButton(this, "btnZoomMais", QStringLiteral("+"), QStringLiteral("Aumentar o zoom"));
    m_lblPagina = new QLabel(this);
    m_lblPagina->setObjectName(QStringLiteral("lblPagina"));
    // Room for a long text is reserved up front, so the buttons beside the label do not shift as
    // the page number gains digits.
    m_lblPagina->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Página 9999 de 9999")) + 8);
    m_lblPagina->setAlignment(Qt::AlignCenter);
    m_lblZoom = new QLabel(this);
    m_lblZoom->setObjectName(QStringLiteral("lblZoom"));
    m_lblZoom->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("300%")) + 8);
    m_lblZoom->setAlignment(Qt::AlignCenter);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_btnImprimir);
    bar->addWidget(m_btnPdf);
    bar->addSpacing(16);
    bar->addWidget(m_btnPrimeira);
    bar->addWidget(m_btnAnterior);
    bar->addWidget(m_lblPagina);
    bar->addWidget(m_btnProxima);
    bar->addWidget(m_btnUltima);
    bar->addSpacing(16);
    bar->addWidget(m_btnZoomMenos);
    bar->addWidget(m_lblZoom);
    bar->addWidget(m_btnZoomMais);
    bar->addStretch();

    // The sheet keeps its own size, so the whole page can be scrolled to from its top.
    m_lblFolha = new QLabel;
    m_lblFolha->setObjectName(QStringLiteral("lblFolha"));
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("scrFolhas"));
    // The scroll area takes ownership of the label, which is why that was created without a
    // parent.
    m_area->setWidget(m_lblFolha);
    m_area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_area->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_area, 1);

    // Lambdas drop the checked flag that clicked() carries, and choose the exportPdf() without a
    // path from the two overloads.
    connect(m_btnImprimir, &QPushButton::clicked, this, [this] { print(); });
    connect(m_btnPdf, &QPushButton::clicked, this, [this] { exportPdf(); });
    connect(m_btnPrimeira, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(m_btnAnterior, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_btnProxima, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_btnUltima, &QPushButton::clicked, this, [this] { showPage(m_report.pageCount() - 1); });
    connect(m_btnZoomMenos, &QPushButton::clicked, this, &ReportPreview::zoomOut);
    connect(m_btnZoomMais, &QPushButton::clicked, this, &ReportPreview::zoomIn);
    // Starts in the state without a report: no sheet, and the output and page buttons disabled.
    refresh();
}

void ReportPreview::setReport(PreparedReport report)
{
    m_report = std::move(report);
    // Reset before refresh(), because the old index may lie beyond the end of the new report. The
    // zoom is kept.
    m_page = 0;
    refresh();
    scrollToTop();
}

void ReportPreview::showPage(int index)
{
    // With 3 pages, 5 becomes 2 and -1 becomes 0. The inner max keeps the upper limit at 0 for an
    // empty report, since std::clamp needs limits in order.
    m_page = std::clamp(index, 0, std::max(0, m_report.pageCount() - 1));
    refresh();
    scrollToTop();
}

// Affects the buttons alone; print() and exportPdf() can still be called from outside.
void ReportPreview::setOutputButtonsVisible(bool visible)
{
    m_btnImprimir->setVisible(visible);
    m_btnPdf->setVisible(visible);
}

void ReportPreview::scrollToTop()
{
    m_area->verticalScrollBar()->setValue(0);
    m_area->horizontalScrollBar()->setValue(0);
}

// Accepts values between the steps, such as 1.1, but holds them within 0.5 and 3. The scroll
// position is not reset here, unlike on a change of page.
void ReportPreview::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, kZoomSteps.front(), kZoomSteps.back());
    refresh();
}

void ReportPreview::zoomIn()
{
    // The first step above the current zoom: 1.0 and 1.1 both go to 1.25. The 1e-9 keeps a zoom
    // that is a hair below a step from counting as less than it. At the last step nothing happens.
    const auto next = std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), m_zoom + 1e-9);
    if (next != kZoomSteps.end()) setZoom(*next);
}

void ReportPreview::zoomOut()
{
    // Finds the first step not below the current zoom and takes the one before it: 1.0 goes to
    // 0.75, and 1.1 to 1.0. At 0.5 there is none before, so nothing happens.
    const auto below = std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), m_zoom - 1e-9);
    if (below != kZoomSteps.begin()) setZoom(*(below - 1));
}

bool ReportPreview::print()
{
    if (m_report.pageCount() == 0) return false;
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog is made, so that it opens with the paper and orientation of the
    // report.
    printer.setPageLayout(m_report.page.pageLayout());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, m_report.pageCount());
    if (dialog.exec() != QDialog::Accepted) return false;
    try {
        printReport(m_report, printer, m_outputProgress);
        return true;
    } catch (const ReportError& e) {
        qv::ui::showMessage(qv::ui::MsgKind::Error, qv::ui::MsgButtons::Ok, QString::fromStdString(e.what()));
        return false;
    }
}

bool ReportPreview::exportPdf()
{
    if (m_report.pageCount() == 0) return false;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar para PDF"), QString(),
                                                QStringLiteral("PDF (*.pdf)"));
    if (path.trimmed().isEmpty()) return false;
    // The suffix is added only where it is missing in any case: "vendas" becomes "vendas.pdf",
    // while "VENDAS.PDF" stays as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    return exportPdf(path);
}

bool ReportPreview::exportPdf(const QString& path)
{
    // Only ReportError is handled; another exception, such as one thrown by the progress callback,
    // goes on to the caller.
    try {
        savePdf(m_report, path, m_outputProgress);
        return true;
    } catch (const ReportError& e) {
        qv::ui::showMessage(qv::ui::MsgKind::Error, qv::ui::MsgButtons::Ok, QString::fromStdString(e.what()));
        return false;
    }
}

void ReportPreview::refresh()
{
    const int pages = m_report.pageCount();
    const bool any = pages > 0;
    m_btnImprimir->setEnabled(any);
    m_btnPdf->setEnabled(any);
    m_btnPrimeira->setEnabled(m_page > 0);
    m_btnAnterior->setEnabled(m_page > 0);
    // For an empty report this is 1 < 0, so the forward buttons are off, as are the backward ones
    // at page 0.
    m_btnProxima->setEnabled(m_page + 1 < pages);
    m_btnUltima->setEnabled(m_page + 1 < pages);
    m_btnZoomMenos->setEnabled(m_zoom > kZoomSteps.front() + 1e-9);
    m_btnZoomMais->setEnabled(m_zoom < kZoomSteps.back() - 1e-9);
    m_lblPagina->setText(any ? QStringLiteral("Página %1 de %2").arg(m_page + 1).arg(pages) : QString());
    m_lblZoom->setText(QStringLiteral("%1%").arg(qRound(m_zoom * 100)));
    if (!any) {
        m_lblFolha->clear();
        // Shrinks the label too, so that no scroll range is left from an earlier sheet.
        m_lblFolha->adjustSize();
        return;
    }
    // Rendered at the zoomed resolution, 144 dpi for 1.5, rather than scaled from a fixed picture,
    // so that text stays sharp.
    QImage sheet = renderPage(m_report, m_page, kScreenDpi * m_zoom);
    QPainter edge(&sheet);
    edge.setPen(Qt::darkGray);
    // drawRect() paints one pixel beyond the given width and height; without the -1 the right and
    // bottom edges would fall outside the image.
    edge.drawRect(sheet.rect().adjusted(0, 0, -1, -1));
    // The painter must let go of the image before it is converted to a pixmap.
    edge.end();
    m_lblFolha->setPixmap(QPixmap::fromImage(sheet));
    // The scroll area does not resize its widget by itself, so the label has to take the size of
    // the new pixmap for the scroll range to match.
    m_lblFolha->adjustSize();
}

}  // namespace qv::report
