#pragma once
// The footer of the framework's windows ("pnlRodape"): its action buttons at the right.

#include <QString>

#include <initializer_list>

class QPushButton;
class QWidget;

// An action button of a window: 110 x 34. It never becomes the default by itself: a window
// names its default button, and Enter presses a button that has the focus (Tfrm_FormBase).
QPushButton* botaoAcao(const QString& nome, const QString& texto, QWidget* pai);

// A footer button: its object name, its caption and where to keep it.
struct TBotaoRodape {
    QString nome;
    QString texto;
    QPushButton** botao;
};
// The footer panel with the buttons in the order given; the caller places it.
QWidget* rodapeBotoes(QWidget* pai, std::initializer_list<TBotaoRodape> botoes);
