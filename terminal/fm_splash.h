#pragma once
// The window the main block shows while the program starts: the product mark and "CAIXA".

#include <QWidget>

class Tfrm_splash : public QWidget {
    Q_OBJECT

public:
    explicit Tfrm_splash(QWidget* parent = nullptr);

    // Shows it centred and paints it at once, before the start-up blocks the event loop.
    void exibir();
    // Start-up messages are not shown.
    void addMensagem(const QString& mensagem);
};
