#pragma once
// The labels and fonts of the terminal's main window.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QString>

namespace qv::terminal::tela {

inline QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto = {})
{
    auto* l = new QLabel(texto, pai);
    if (nome) l->setObjectName(QLatin1String(nome));
    return l;
}

inline QFont fonte(int pontos, bool negrito = false)
{
    QFont f = QApplication::font();
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

}  // namespace qv::terminal::tela
