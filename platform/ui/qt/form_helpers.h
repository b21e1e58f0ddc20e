#pragma once
// Widget helpers of the utility object: docking a form into a panel, finding a panel's
// children, popping a toolbar menu, border panels and button images.

#include <QPixmap>
#include <QString>

class QMenu;
class QWidget;
struct QMetaObject;

namespace qv::ui {

// Makes form a borderless child of panel that fills it, and shows it. The panel owns the
// form from then on and deletes it with itself.
void addFormInPanel(QWidget& panel, QWidget& form);
void addFormInWinControl(QWidget& control, QWidget& form);

// Index among the panel's children of the first one of that class or a subclass; -1 if none.
int findClassInPanel(const QWidget& panel, const QMetaObject& classType);
int findClassInWinControl(const QWidget& control, const QMetaObject& classType);
template <class T>
int findClassInPanel(const QWidget& panel)
{
    return findClassInPanel(panel, T::staticMetaObject);
}
// Index among the control's children of the first one with that object name; -1 if none.
int findComponentNameInWinControl(const QWidget& control, const QString& componentName);

// A main window opens maximised; it is also given the screen's available area itself, which
// it keeps where no window manager maximises it (a kiosk).
void maximizarJanela(QWidget& janela);

// Pops the menu up at the sender's top-left corner, mapped through winControl's parent (the
// toolbar's buttons sit at their toolbar's origin).
void exibirPopupMenu(const QWidget& winControl, const QWidget& sender, QMenu& menu);

// Panels named "pnl_Borda_..." take the colour of button faces.
void setCorBordaForm(QWidget& panel);

// The picture in file nomeBotao of imageFolder; a null pixmap when it is missing or the name
// is not a plain file name.
QPixmap getImgBotao(const QString& imageFolder, const QString& nomeBotao);

}  // namespace qv::ui
