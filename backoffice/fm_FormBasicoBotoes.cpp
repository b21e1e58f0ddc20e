#include "backoffice/fm_FormBasicoBotoes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* botao(QWidget* pai, const QString& nome, const QString& texto)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(34);
    return b;
}

}  // namespace

Tfrm_FormBasicoBotoes::Tfrm_FormBasicoBotoes(TQVFSecSistema& segSistema, QString nomeSistema, QWidget* parent)
    : Tfrm_FormBasico(segSistema, std::move(nomeSistema), parent),
      pnlConteudo(new QWidget(pnlCliente)),
      lblTitulo(new QLabel(pnlCliente)),
      pnlBotoesTop(new QWidget(pnlCliente)),
      pnlBotoesMiniTop(new QWidget(pnlCliente)),
      FPopMenu(new QMenu(this))
{
    lblTitulo->setObjectName(QStringLiteral("pnlTitulo"));
    lblTitulo->setStyleSheet(QStringLiteral("QLabel { background: #2f4f6f; color: white; font-weight: bold;"
                                            " padding: 6px; font-size: 12pt; }"));
    pnlBotoesTop->setObjectName(QStringLiteral("pnlBotoesTop"));
    pnlBotoesMiniTop->setObjectName(QStringLiteral("pnlBotoesMiniTop"));
    pnlConteudo->setObjectName(QStringLiteral("pnlConteudo"));

    FLayoutTop = new QHBoxLayout(pnlBotoesTop);
    FLayoutTop->setContentsMargins(4, 4, 4, 4);
    FLayoutTop->addStretch(1);
    btnMaisOpcoes = botao(pnlBotoesTop, QStringLiteral("btnMaisOpcoes"), QStringLiteral("Mais opções"));
    btnSair = botao(pnlBotoesTop, QStringLiteral("btnSair"), QStringLiteral("Sair"));
    FLayoutTop->addWidget(btnMaisOpcoes);
    FLayoutTop->addWidget(btnSair);

    auto* mini = new QHBoxLayout(pnlBotoesMiniTop);
    mini->setContentsMargins(2, 2, 2, 2);
    mini->addStretch(1);
    btnMaisOpcoesMini = botao(pnlBotoesMiniTop, QStringLiteral("btnMaisOpcoesMini"), QStringLiteral("Mais opções"));
    btnSairMini = botao(pnlBotoesMiniTop, QStringLiteral("btnSairMini"), QStringLiteral("Sair"));
    mini->addWidget(btnMaisOpcoesMini);
    mini->addWidget(btnSairMini);

    layoutCliente->addWidget(lblTitulo);
    layoutCliente->addWidget(pnlBotoesTop);
    layoutCliente->addWidget(pnlBotoesMiniTop);
    layoutCliente->addWidget(pnlConteudo, 1);

    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
    connect(btnSairMini, &QPushButton::clicked, this, &QWidget::close);
    const auto popup = [this](QPushButton* origem) {
        FPopMenu->popup(origem->mapToGlobal(QPoint(0, origem->height())));
    };
    connect(btnMaisOpcoes, &QPushButton::clicked, this, [popup, this] { popup(btnMaisOpcoes); });
    connect(btnMaisOpcoesMini, &QPushButton::clicked, this, [popup, this] { popup(btnMaisOpcoesMini); });

    pnlBotoesMiniTop->hide();
    atualizarMaisOpcoes();
}

void Tfrm_FormBasicoBotoes::atualizarMaisOpcoes()
{
    const bool temItens = !FPopMenu->actions().isEmpty();
    btnMaisOpcoes->setVisible(temItens);
    btnMaisOpcoesMini->setVisible(temItens);
}

QPushButton* Tfrm_FormBasicoBotoes::adicionarBotaoTop(const QString& nome, const QString& texto,
                                                      const QString& atalho)
{
    QPushButton* b = botao(pnlBotoesTop, nome, atalho.isEmpty() ? texto : texto + QStringLiteral(" (") + atalho + QLatin1Char(')'));
    FLayoutTop->insertWidget(FLayoutTop->count() - 3, b);
    return b;
}

void Tfrm_FormBasicoBotoes::atualizarTitulo()
{
    Tfrm_FormBasico::atualizarTitulo();
    lblTitulo->setText(NomeFormulario());
}

void Tfrm_FormBasicoBotoes::setExibirBarraBotoesTop(bool value)
{
    if (value == FExibirBarraBotoesTop) return;
    FExibirBarraBotoesTop = value;
    const int altura = pnlBotoesTop->sizeHint().height();
    pnlBotoesTop->setVisible(value);
    resize(width(), height() + (value ? altura : -altura));
}

void Tfrm_FormBasicoBotoes::setExibirBarraTituloTop(bool value)
{
    FExibirBarraTituloTop = value;
    lblTitulo->setVisible(value);
}

void Tfrm_FormBasicoBotoes::setExibirBarraBotoesMiniTop(bool value)
{
    FExibirBarraBotoesMiniTop = value;
}

void Tfrm_FormBasicoBotoes::setExibirBotaoSairMini(bool value)
{
    FExibirBotaoSairMini = value;
    btnSairMini->setVisible(value);
}

void Tfrm_FormBasicoBotoes::setDefHeight(int value)
{
    FDefHeight = value;
    resize(width(), value);
}

void Tfrm_FormBasicoBotoes::setDefWidth(int value)
{
    FDefWidth = value;
    resize(value, height());
}
