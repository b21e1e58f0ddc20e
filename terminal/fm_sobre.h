#pragma once
// The about box: the product, the version of the running program and the site field.

#include <QDialog>

class QLabel;

class Tfrm_sobre : public QDialog {
    Q_OBJECT

public:
    explicit Tfrm_sobre(QWidget* parent = nullptr);

    // Shows it modally until "Sair" or Esc.
    void execute();

private:
    QLabel* cxlblNumVer;
};

namespace fm_sobre {
// Creates the about box, shows it and frees it.
void execute(QWidget* parent = nullptr);
}  // namespace fm_sobre
