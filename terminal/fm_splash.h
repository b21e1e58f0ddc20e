#pragma once
// The window the main block shows while the program starts: the product mark, "CAIXA" and
// what the start is doing (the build of a new database takes a while).

#include <QWidget>

class QLabel;

class Tfrm_splash : public QWidget {
    Q_OBJECT

public:
    explicit Tfrm_splash(QWidget* parent = nullptr);

    // Shows it centred and paints it at once, before the start-up blocks the event loop.
    void exibir();
    // Shows the message under the mark and paints it at once; the start goes on in the
    // same thread, so pending events are handled here.
    void addMensagem(const QString& mensagem);

private:
    QLabel* FMensagem;
};
