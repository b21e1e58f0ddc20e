#include "backoffice/fm_FormBasicoEdicao2.h"

#include <QHBoxLayout>
#include <QPushButton>

Tfrm_FormBasicoEdicao2::Tfrm_FormBasicoEdicao2(TAmbienteCadastro& ambiente, std::unique_ptr<TRegistroCadastro> registro,
                                               QWidget* parent)
    : Tfrm_FormBasicoEdicao(ambiente, std::move(registro), parent), pnlRodape(new QWidget(pnlCliente))
{
    pnlRodape->setObjectName(QStringLiteral("pnlRodape"));
    auto* rodape = new QHBoxLayout(pnlRodape);
    rodape->setContentsMargins(8, 6, 8, 8);
    rodape->addStretch(1);
    btnCancelarRodape = new QPushButton(QStringLiteral("Cancelar"), pnlRodape);
    btnCancelarRodape->setObjectName(QStringLiteral("btnCancelarRodape"));
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), pnlRodape);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    for (QPushButton* b : {btnCancelarRodape, btnConfirmar}) {
        b->setMinimumSize(110, 34);
        b->setAutoDefault(false);
        rodape->addWidget(b);
    }
    layoutCliente->addWidget(pnlRodape);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { confirmar(); });
    connect(btnCancelarRodape, &QPushButton::clicked, this, [this] { cancelarRodape(); });
    pnlRodape->hide();
}

void Tfrm_FormBasicoEdicao2::setExibirBarraBotoesRodape(bool v)
{
    FExibirBarraBotoesRodape = v;
    pnlRodape->setVisible(v);
}

void Tfrm_FormBasicoEdicao2::confirmar()
{
    if (Gravar() && FFecharAposGravar) accept();
}

void Tfrm_FormBasicoEdicao2::cancelarRodape()
{
    setResult(QDialog::Rejected);
    Cancelar();
    if (FFecharAposCancelar) reject();
}
