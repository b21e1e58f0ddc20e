#pragma once
// A window of the chain with a client panel for its contents; its keys are seen by the
// window before its controls (through window shortcuts).

#include "backoffice/framework/fm_FormBase.h"

class QVBoxLayout;

class Tfrm_FormBasico : public Tfrm_FormBase {
    Q_OBJECT

public:
    Tfrm_FormBasico(TQVFSecSistema& segSistema, QString nomeSistema, QWidget* parent = nullptr);

protected:
    QWidget* pnlCliente;
    QVBoxLayout* layoutCliente;
};
