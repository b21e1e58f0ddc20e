#pragma once
// The command list: the special operations the operator may run on a card.

#include "backoffice/framework/fm_FormBasico.h"

class Tfrm_CMD : public Tfrm_FormBasico {
    Q_OBJECT

public:
    Tfrm_CMD(TQVFSecSistema& segSistema, QString nomeSistema, QWidget* parent = nullptr);

    // Shows the window modally; the command chosen (Tfrm_main::kPerdaSmartCard or
    // kRevalidarSmartCard), empty for "Sair(ESC)", Esc or a refused
    // right.
    QString getCMD();

private:
    void escolher(const QString& comando);

    QString FCMD;
};

// The launcher: creates the window, runs it and frees it.
namespace fm_CMD {
QString getCMD(TQVFSecSistema& segSistema, const QString& nomeSistema, QWidget* parent = nullptr);
}
