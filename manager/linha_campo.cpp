/*
 * Turns one field description into a form row, letting TCamposTela create the editor and choosing
 * the row's shape by whether a label came back.
 */
#include "manager/linha_campo.h"

#include <QFormLayout>
#include <QLabel>

namespace qv::adm {

QLabel* linhaCampo(TCamposTela& campos, const TCampoTela& campo, QFormLayout* form, QWidget* pai)
{
    QLabel* rotulo = nullptr;
    QWidget* editor = campos.criar(campo, pai, &rotulo);
    if (rotulo)
        form->addRow(rotulo, editor);
    else
        form->addRow(editor);
    return rotulo;
}

}  // namespace qv::adm
