/*
 * Lets the operator enter a quantity with either a unit value or a total, and keeps the two
 * amounts consistent. Leaving one amount field recalculates the other, but only quantity and unit
 * value go back to the caller, through members that the buttons fill before the dialog closes.
 */
#include "backoffice/parking/fm_cad_faturamentovoran.h"

#include "backoffice/framework/dialogo_confirmacao.h"
#include "backoffice/framework/fm_FormBase.h"
#include "services/un_ContratoVoran.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace {

QString texto(qv::Currency v) { return QString::fromStdString(v.toString(2, ',')); }

// Text that does not parse as an amount counts as zero, so "abc" in the unit value turns into 0,00
// when the field is left.
qv::Currency lido(const QLineEdit* edit)
{
    const auto v = qv::Currency::parse(edit->text().toStdString());
    return v ? *v : qv::Currency();
}

}  // namespace

Tfrm_cad_faturamentovoran::Tfrm_cad_faturamentovoran(QWidget* parent)
    : QDialog(parent), edtQtde(new QSpinBox(this)), edtValorUnit(new QLineEdit(this)), edtValorTotal(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frm_cad_faturamentovoran"));
    setWindowTitle(tituloJanela(parent, QStringLiteral("Faturamento")));
    edtQtde->setObjectName(QStringLiteral("edtQtde"));
    edtQtde->setRange(0, 999999);
    edtValorUnit->setObjectName(QStringLiteral("edtValorUnit"));
    edtValorTotal->setObjectName(QStringLiteral("edtValorTotal"));
    for (QLineEdit* e : {edtValorUnit, edtValorTotal}) e->setAlignment(Qt::AlignRight);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Qtde."), edtQtde);
    campos->addRow(QStringLiteral("Valor Unit."), edtValorUnit);
    campos->addRow(QStringLiteral("Valor total"), edtValorTotal);
    const auto [btnConfirmar, btnCancelar] = camposComConfirmacao(*this, campos);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] {
        // Settles the unit value at two decimals before it is read, even if its field never lost
        // focus.
        sairValorUnitario();
        FQtde = edtQtde->value();
        FValor = lido(edtValorUnit);
        accept();
    });
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        FQtde = -1;
        FValor = qv::Currency::fromInt(-1);
        reject();
    });
    connect(edtValorUnit, &QLineEdit::editingFinished, this, [this] { sairValorUnitario(); });
    connect(edtValorTotal, &QLineEdit::editingFinished, this, [this] { sairValorTotal(); });
    resize(300, 160);
}

void Tfrm_cad_faturamentovoran::sairValorUnitario()
{
    // Rounding comes before the total is worked out, so both fields agree: 1.239 becomes 1.24 and
    // the total uses 1.24.
    const qv::Currency unitario = lido(edtValorUnit).rounded(2);
    edtValorUnit->setText(texto(unitario));
    edtValorTotal->setText(texto(qv::contrato::totalDoItem(edtQtde->value(), unitario)));
}

void Tfrm_cad_faturamentovoran::sairValorTotal()
{
    const auto unitario = qv::contrato::unitarioDoTotal(edtQtde->value(), lido(edtValorTotal));
    // With no unit value to derive, both fields stay as they are.
    if (!unitario) return;
    edtValorUnit->setText(texto(*unitario));
    // The total is rebuilt from the unit value shown, so it can differ from the one typed when
    // that does not divide evenly by the quantity.
    edtValorTotal->setText(texto(qv::contrato::totalDoItem(edtQtde->value(), *unitario)));
}

bool Tfrm_cad_faturamentovoran::execute(int& prQtde, qv::Currency& prValor)
{
    // A negative quantity, such as the -1 left by an earlier cancel, starts at 0.
    edtQtde->setValue(std::max(0, prQtde));
    edtValorUnit->setText(texto(prValor));
    edtValorTotal->setText(texto(qv::contrato::totalDoItem(edtQtde->value(), prValor)));
    // Preset to the cancelled result because Esc or closing the window ends the dialog without
    // running the Cancelar handler.
    FQtde = -1;
    FValor = qv::Currency::fromInt(-1);
    const bool confirmado = exec() == QDialog::Accepted;
    prQtde = FQtde;
    prValor = FValor;
    return confirmado;
}

namespace fm_cad_faturamentovoran {
bool execute(int& prQtde, qv::Currency& prValor, QWidget* parent)
{
    Tfrm_cad_faturamentovoran dialogo(parent);
    return dialogo.execute(prQtde, prValor);
}
}  // namespace fm_cad_faturamentovoran
