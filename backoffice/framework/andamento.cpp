#include "backoffice/framework/andamento.h"

#include <QApplication>
#include <QWidget>

#include <limits>

TAndamento::TAndamento(QWidget* janela, const QString& texto, bool cancelavel)
    : m_dialogo(janela), m_cancelavel(cancelavel)
{
    m_dialogo.setObjectName(QStringLiteral("prgAndamento"));
    m_dialogo.setWindowTitle(janela ? janela->windowTitle() : QString());
    m_dialogo.setLabelText(texto);
    m_dialogo.setWindowModality(Qt::WindowModal);
    m_dialogo.setAutoReset(false);
    m_dialogo.setAutoClose(false);
    // Shown by passo alone, never by the dialog's own timer.
    m_dialogo.setMinimumDuration(std::numeric_limits<int>::max());
    m_dialogo.setMinimumWidth(360);
    if (cancelavel)
        m_dialogo.setCancelButtonText(QStringLiteral("Cancelar"));
    else
        m_dialogo.setCancelButton(nullptr);
    // Working, yet the progress window can still be clicked.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_inicio.start();
}

TAndamento::~TAndamento()
{
    QApplication::restoreOverrideCursor();
}

void TAndamento::passo(int feitos, int total)
{
    if (m_inicio.elapsed() < kAntesDoAndamento.count()) return;
    if (m_eventos.isValid() && m_eventos.elapsed() < kEntreEventos.count()) return;
    if (!m_mostrado) {
        m_mostrado = true;
        m_dialogo.show();
    }
    m_dialogo.setMaximum(total);
    m_dialogo.setValue(feitos);
    QCoreApplication::processEvents();
    m_eventos.restart();
    // Cancelled by its button, or closed by the program's end.
    if (m_cancelavel && (m_dialogo.wasCanceled() || !m_dialogo.isVisible())) throw TAndamentoCancelado{};
}
