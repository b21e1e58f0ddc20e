#pragma once
// The preview of a prepared report, as the "Resultado" tabs embed it: one page at a time
// with page navigation and zoom, and buttons to print (printer dialog) and to save a PDF.

#include "platform/report/prepared_report.h"
#include "platform/report/render.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

namespace qv::report {

class ReportPreview : public QWidget {
public:
    explicit ReportPreview(QWidget* parent = nullptr);

    // Shows the first page of a newly prepared report.
    void setReport(PreparedReport report);
    const PreparedReport& report() const { return m_report; }

    int currentPage() const { return m_page; }  // 0-based
    void showPage(int index);                   // clamped into the pages
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);  // 1 = the sheet at its real size on a 96 dpi screen
    void zoomIn();
    void zoomOut();

    // Hides the preview's own "Imprimir" and "PDF" where the screen around it has them.
    void setOutputButtonsVisible(bool visible);
    // Told page by page while printing or writing a PDF (after the dialogs).
    void setOutputProgress(PageProgress progress) { m_outputProgress = std::move(progress); }

    // Printer dialog, then every chosen page. False when cancelled, empty or failed.
    bool print();
    // Asks for the file, then writes it. False when cancelled, empty or failed.
    bool exportPdf();
    // Writes the PDF to `path`; a failure is shown to the user and answers false.
    bool exportPdf(const QString& path);

private:
    void refresh();
    void scrollToTop();

    PreparedReport m_report;
    PageProgress m_outputProgress;
    int m_page = 0;
    double m_zoom = 1.0;

    QPushButton* m_btnImprimir;
    QPushButton* m_btnPdf;
    QPushButton* m_btnPrimeira;
    QPushButton* m_btnAnterior;
    QPushButton* m_btnProxima;
    QPushButton* m_btnUltima;
    QPushButton* m_btnZoomMenos;
    QPushButton* m_btnZoomMais;
    QLabel* m_lblPagina;
    QLabel* m_lblZoom;
    QScrollArea* m_area;
    QLabel* m_lblFolha;
};

}  // namespace qv::report
