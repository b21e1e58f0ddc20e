#include "terminal/fm_sobre.h"

#include "backoffice/framework/fm_FormBase.h"
#include "core/un_funcoes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfrm_sobre::Tfrm_sobre(QWidget* parent) : QDialog(parent), cxlblNumVer(new QLabel(this))
{
    setObjectName(QStringLiteral("frm_sobre"));
    // Not a window of the framework: its caption is its own, without the system name.
    setWindowTitle(QStringLiteral("Sobre o Quadrivo"));

    auto* produto = new QLabel(QStringLiteral("Quadrivo"), this);
    produto->setObjectName(QStringLiteral("lblProduto"));
    produto->setStyleSheet(QStringLiteral("font-size: 24pt; font-weight: bold;"));
    cxlblNumVer->setObjectName(QStringLiteral("cxlblNumVer"));
    cxlblNumVer->setText(QStringLiteral("%1.%2.%3.%4")
                             .arg(TFuncoes::getNumVersaoMaior())
                             .arg(TFuncoes::getNumVersaoMenor())
                             .arg(TFuncoes::getNumVersaoRelease())
                             .arg(TFuncoes::getNumVersaoBuild()));
    auto* site = new QLineEdit(this);
    site->setObjectName(QStringLiteral("edtSite"));
    site->setEnabled(false);
    auto* sair = new QPushButton(QStringLiteral("Sair"), this);
    sair->setObjectName(QStringLiteral("btnSair"));
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(sair);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(produto);
    layout->addWidget(cxlblNumVer);
    layout->addWidget(site);
    layout->addLayout(botoes);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void Tfrm_sobre::execute()
{
    adjustSize();
    centralizarNaTela(*this);
    exec();
}

void fm_sobre::execute(QWidget* parent)
{
    Tfrm_sobre sobre(parent);
    sobre.execute();
}
