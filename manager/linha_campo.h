#pragma once
// A registration field laid out as a row of a form.

#include "backoffice/framework/campos_tela.h"

class QFormLayout;
class QLabel;
class QWidget;

namespace qv::adm {

// The field's editor with its label as a row of the form (a check box, which has no label,
// takes the whole row); its label when it has one.
QLabel* linhaCampo(TCamposTela& campos, const TCampoTela& campo, QFormLayout* form, QWidget* pai);

}  // namespace qv::adm
