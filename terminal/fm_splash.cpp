#include "terminal/fm_splash.h"

#include "backoffice/framework/fm_FormBase.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

Tfrm_splash::Tfrm_splash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frm_splash"));
    auto* produto = new QLabel(QStringLiteral("Quadrivo"), this);
    produto->setObjectName(QStringLiteral("imgProduto"));
    produto->setAlignment(Qt::AlignCenter);
    produto->setStyleSheet(QStringLiteral("font-size: 36pt; font-weight: bold;"));
    auto* caixa = new QLabel(QStringLiteral("CAIXA"), this);
    caixa->setObjectName(QStringLiteral("lblCaixa"));
    caixa->setAlignment(Qt::AlignCenter);
    FMensagem = new QLabel(this);
    FMensagem->setObjectName(QStringLiteral("lblMensagem"));
    FMensagem->setAlignment(Qt::AlignCenter);
    FMensagem->setMinimumWidth(FMensagem->fontMetrics().averageCharWidth() * 70);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 32, 48, 32);
    layout->addWidget(produto);
    layout->addWidget(caixa);
    layout->addWidget(FMensagem);
}

void Tfrm_splash::exibir()
{
    adjustSize();
    centralizarNaTela(*this);
    show();
    repaint();
    QApplication::processEvents();
}

void Tfrm_splash::addMensagem(const QString& mensagem)
{
    FMensagem->setText(mensagem);
    if (!isVisible()) return;
    FMensagem->repaint();
    QApplication::processEvents();
}
