/*
 * Shows a prepared report in a maximized modal window and returns only once the user closes it.
 */
#include "backoffice/framework/dlg_VisualizarRelatorio.h"

#include "backoffice/framework/fm_FormBase.h"
#include "platform/report/report_preview.h"

#include <QDialog>
#include <QVBoxLayout>

namespace dlg_VisualizarRelatorio {

void execute(QWidget* parent, const QString& titulo, qv::report::PreparedReport relatorio)
{
    // Lives on the stack: exec blocks until closing, then the layout and preview, its children, go
    // with it.
    QDialog janela(parent);
    janela.setObjectName(QStringLiteral("dlg_VisualizarRelatorio"));
    janela.setWindowTitle(tituloJanela(parent, titulo));
    auto* layout = new QVBoxLayout(&janela);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* preview = new qv::report::ReportPreview(&janela);
    preview->setObjectName(QStringLiteral("frxPreview"));
    preview->setReport(std::move(relatorio));
    layout->addWidget(preview);
    // The size used when the user restores the window from maximized.
    janela.resize(1000, 640);
    janela.setWindowState(janela.windowState() | Qt::WindowMaximized);
    janela.exec();
}

}  // namespace dlg_VisualizarRelatorio
