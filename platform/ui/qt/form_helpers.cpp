#include "platform/ui/qt/form_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMetaObject>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace qv::ui {
namespace {

template <class Pred>
int indexOfChild(const QWidget& parent, Pred matches)
{
    const QObjectList& children = parent.children();
    for (qsizetype i = 0; i < children.size(); ++i)
        if (matches(*children.at(i))) return static_cast<int>(i);
    return -1;
}

}  // namespace

void addFormInPanel(QWidget& panel, QWidget& form)
{
    // Qt::Widget drops the window frame: the form becomes part of the panel.
    form.setParent(&panel, Qt::Widget);
    QLayout* layout = panel.layout();
    if (!layout) {
        layout = new QVBoxLayout(&panel);  // owned by the panel
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(&form);
    form.show();
}

void addFormInWinControl(QWidget& control, QWidget& form)
{
    addFormInPanel(control, form);
}

int findClassInPanel(const QWidget& panel, const QMetaObject& classType)
{
    return indexOfChild(panel, [&](const QObject& child) { return child.metaObject()->inherits(&classType); });
}

int findClassInWinControl(const QWidget& control, const QMetaObject& classType)
{
    return findClassInPanel(control, classType);
}

int findComponentNameInWinControl(const QWidget& control, const QString& componentName)
{
    return indexOfChild(control, [&](const QObject& child) { return child.objectName() == componentName; });
}

void maximizarJanela(QWidget& janela)
{
    if (const QScreen* tela = janela.screen()) janela.setGeometry(tela->availableGeometry());
    janela.setWindowState(janela.windowState() | Qt::WindowMaximized);
}

void exibirPopupMenu(const QWidget& winControl, const QWidget& sender, QMenu& menu)
{
    const QWidget* origin = winControl.parentWidget() ? winControl.parentWidget() : &winControl;
    menu.popup(origin->mapToGlobal(sender.pos()));
}

void setCorBordaForm(QWidget& panel)
{
    if (!panel.objectName().startsWith(QLatin1String("pnl_Borda_"))) return;
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    panel.setPalette(palette);
    panel.setAutoFillBackground(true);
}

QPixmap getImgBotao(const QString& imageFolder, const QString& nomeBotao)
{
    // Only a file of the image folder itself, never a path that climbs out of it.
    if (nomeBotao.isEmpty() || QFileInfo(nomeBotao).fileName() != nomeBotao || nomeBotao == QLatin1String("..")
        || nomeBotao.contains(QLatin1Char('\\')))
        return {};
    return QPixmap(QDir(imageFolder).filePath(nomeBotao));
}

}  // namespace qv::ui
