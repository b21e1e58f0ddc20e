#pragma once
// A prepared page report in its own modal window with the preview's print, PDF, zoom and
// page buttons, for the screens that have no "Resultado" tab.

#include "platform/report/prepared_report.h"

#include <QString>

class QWidget;

namespace dlg_VisualizarRelatorio {
void execute(QWidget* parent, const QString& titulo, qv::report::PreparedReport relatorio);
}
