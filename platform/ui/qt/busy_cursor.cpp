#include "platform/ui/qt/busy_cursor.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cstddef>

namespace qv::ui {

BusyCursor::BusyCursor()
{
    // Without a widget application (a headless caller) there is no cursor to change.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    m_ativo = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    app->installEventFilter(this);
}

BusyCursor::~BusyCursor()
{
    if (!m_ativo) return;
    QCoreApplication::instance()->removeEventFilter(this);
    // One ordinary cursor per window still up, then the busy one.
    for (std::size_t i = 0; i <= m_janelas.size(); ++i) QApplication::restoreOverrideCursor();
}

bool BusyCursor::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type tipo = event->type();
    if (tipo != QEvent::Show && tipo != QEvent::Hide) return false;
    auto* janela = qobject_cast<QWidget*>(watched);
    if (!janela || !janela->isWindow()) return false;
    if (tipo == QEvent::Hide) {
        esquecer(janela);
    } else if (std::find(m_janelas.begin(), m_janelas.end(), janela) == m_janelas.end()) {
        m_janelas.push_back(janela);
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        // A window deleted while shown may never hide.
        connect(janela, &QObject::destroyed, this, [this](QObject* ida) { esquecer(ida); });
    }
    return false;
}

void BusyCursor::esquecer(const QObject* janela)
{
    const auto achada = std::find(m_janelas.begin(), m_janelas.end(), janela);
    if (achada == m_janelas.end()) return;
    m_janelas.erase(achada);
    QApplication::restoreOverrideCursor();
}

}  // namespace qv::ui
