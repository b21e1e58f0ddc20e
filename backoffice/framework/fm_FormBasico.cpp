/*
 * Lays out the window without margins or spacing, so the client panel fills it, and leaves derived
 * windows that panel's vertical layout to stack their own parts in.
 */
#include "backoffice/framework/fm_FormBasico.h"

#include <QVBoxLayout>

Tfrm_FormBasico::Tfrm_FormBasico(TQVFSecSistema& segSistema, QString nomeSistema, QWidget* parent)
    : Tfrm_FormBase(segSistema, std::move(nomeSistema), parent), pnlCliente(new QWidget(this))
{
    pnlCliente->setObjectName(QStringLiteral("pnlCliente"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(pnlCliente);
    layoutCliente = new QVBoxLayout(pnlCliente);
    layoutCliente->setContentsMargins(0, 0, 0, 0);
    layoutCliente->setSpacing(0);
}
