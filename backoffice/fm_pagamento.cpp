#include "backoffice/fm_pagamento.h"

#include "core/un_funcoes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString reais(qv::Currency v) { return QStringLiteral("R$ ") + QString::fromStdString(v.toString(2, ',')); }

}  // namespace

Tfrm_pagamento::Tfrm_pagamento(std::vector<qv::PaymentMethod> formas, qv::Currency devido, QWidget* parent)
    : QDialog(parent), FFormas(std::move(formas)), FDevido(devido), FGrade(devido),
      grdFormaPGTO(new QTableWidget(static_cast<int>(FFormas.size()), 2, this)), lblPendente(new QLabel(this))
{
    setObjectName(QStringLiteral("frm_pagamento"));
    setWindowTitle(QStringLiteral("Pagamento"));
    grdFormaPGTO->setObjectName(QStringLiteral("grdFormaPGTO"));
    lblPendente->setObjectName(QStringLiteral("lblPendente"));
    grdFormaPGTO->setHorizontalHeaderLabels({QStringLiteral("Forma de pagamento"), QStringLiteral("Valor")});
    grdFormaPGTO->verticalHeader()->hide();
    grdFormaPGTO->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 0; i < static_cast<int>(FFormas.size()); ++i) {
        auto* nome = new QTableWidgetItem(FFormas[static_cast<std::size_t>(i)].descricao);
        nome->setFlags(nome->flags() & ~Qt::ItemIsEditable);
        grdFormaPGTO->setItem(i, 0, nome);
        auto* valor = new QTableWidgetItem(QString());
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdFormaPGTO->setItem(i, 1, valor);
    }
    auto* total = new QLabel(QStringLiteral("Valor a receber: ") + reais(devido), this);
    total->setObjectName(QStringLiteral("lblValorReceber"));
    auto* btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    auto* btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(total);
    layout->addWidget(grdFormaPGTO, 1);
    layout->addWidget(lblPendente);
    layout->addLayout(botoes);
    connect(grdFormaPGTO, &QTableWidget::itemChanged, this, [this] { recalcular(); });
    connect(btnConfirmar, &QPushButton::clicked, this, [this] {
        if (confirmar()) accept();
    });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    recalcular();
    resize(420, 300);
}

void Tfrm_pagamento::recalcular()
{
    qv::PaymentGrid grade(FDevido);
    for (int i = 0; i < grdFormaPGTO->rowCount(); ++i) {
        const QTableWidgetItem* item = grdFormaPGTO->item(i, 1);
        const auto valor = qv::Currency::parse(item ? item->text().toStdString() : std::string());
        if (valor && !valor->isZero()) grade.enter(FFormas[static_cast<std::size_t>(i)], *valor);
    }
    lblPendente->setText(QStringLiteral("Pendente: ") + reais(grade.pending()) + QStringLiteral("   Troco: ")
                         + reais(grade.change()));
}

bool Tfrm_pagamento::confirmar()
{
    qv::PaymentGrid grade(FDevido);
    for (int i = 0; i < grdFormaPGTO->rowCount(); ++i) {
        const QString texto = grdFormaPGTO->item(i, 1)->text().trimmed();
        if (texto.isEmpty()) continue;
        const auto valor = qv::Currency::parse(texto.toStdString());
        if (!valor) {
            TFuncoes::msgAvisoOK(QStringLiteral("Valor inválido: ") + texto);
            return false;
        }
        const auto resultado = grade.enter(FFormas[static_cast<std::size_t>(i)], *valor);
        if (qv::PaymentGrid::refused(resultado)) {
            TFuncoes::msgAvisoOK(qv::PaymentGrid::refusalText(resultado));
            return false;
        }
    }
    if (!grade.pending().isZero()) {
        TFuncoes::msgAvisoOK(QStringLiteral("Informe a forma de pagamento!"));
        return false;
    }
    FGrade = grade;
    return true;
}

bool pedirPagamento(const std::vector<qv::PaymentMethod>& formas, qv::PaymentGrid& grade, QWidget* parent)
{
    Tfrm_pagamento dialogo(formas, grade.due(), parent);
    if (dialogo.exec() != QDialog::Accepted) return false;
    grade = dialogo.pagamentos();
    return true;
}
