/*
 * Stacks a title label, a button bar, a mini bar and the content panel in the inherited client
 * layout. The "Sair" buttons call close(), so leaving that way runs the base's close question.
 * Changes to the popup menu reach the window through an event filter, which decides again whether
 * the "Mais opções" buttons have anything to offer. Derived windows can add their own buttons and
 * menu items once this constructor has run.
 */
#include "backoffice/framework/fm_FormBasicoBotoes.h"

#include "platform/ui/qt/form_helpers.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Without a focus policy, a click or Tab does not take the focus from the field being typed in.
QPushButton* botao(QWidget* pai, const QString& nome, const QString& texto)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(34);
    return b;
}

// Runs `aoMudar` after an item of the watched menu was added, changed or removed.
class TObservadorMenu final : public QObject {
public:
    // The menu is the parent, so the observer needs no other owner and goes away with it.
    TObservadorMenu(QMenu& menu, std::function<void()> aoMudar) : QObject(&menu), m_aoMudar(std::move(aoMudar))
    {
        menu.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        const QEvent::Type tipo = evento->type();
        // Hiding or showing an item also arrives as ActionChanged, so callers need not refresh the
        // buttons themselves.
        if (tipo == QEvent::ActionAdded || tipo == QEvent::ActionChanged) {
            m_aoMudar();
        } else if (tipo == QEvent::ActionRemoved) {
            // Sent while the item is still in the list.
            QMetaObject::invokeMethod(this, m_aoMudar, Qt::QueuedConnection);
        }
        return QObject::eventFilter(objeto, evento);
    }

private:
    std::function<void()> m_aoMudar;
};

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
    // The stretch keeps "Mais opções" and "Sair" at the right edge; adicionarBotaoTop counts on
    // these three entries staying last.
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
    // The only stretch factor of the column: extra height goes to the contents and the bars keep
    // theirs.
    layoutCliente->addWidget(pnlConteudo, 1);

    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
    connect(btnSairMini, &QPushButton::clicked, this, &QWidget::close);
    for (QPushButton* b : {btnMaisOpcoes, btnMaisOpcoesMini})
        connect(b, &QPushButton::clicked, this, [this, b] { qv::ui::exibirPopupMenu(*b, *b, *FPopMenu); });

    pnlBotoesMiniTop->hide();
    new TObservadorMenu(*FPopMenu, [this] { atualizarMaisOpcoes(); });
    // The menu is still empty here, so this first call hides both buttons; from then on the
    // observer keeps them current.
    atualizarMaisOpcoes();
}

void Tfrm_FormBasicoBotoes::atualizarMaisOpcoes()
{
    const QList<QAction*> itens = FPopMenu->actions();
    // A menu whose items are all hidden counts as empty.
    const bool temItens = std::any_of(itens.cbegin(), itens.cend(), [](const QAction* a) { return a->isVisible(); });
    btnMaisOpcoes->setVisible(temItens);
    btnMaisOpcoesMini->setVisible(temItens);
}

QAction* Tfrm_FormBasicoBotoes::adicionarMaisOpcao(const QString& nome, const QString& texto, std::function<void()> acao)
{
    QAction* item = FPopMenu->addAction(texto);
    item->setObjectName(nome);
    // An empty function is accepted and gives an item that does nothing when chosen.
    connect(item, &QAction::triggered, this, [acao = std::move(acao)] {
        if (acao) acao();
    });
    return item;
}

// The shortcut only goes into the caption, "Salvar" with "F6" giving "Salvar (F6)"; the caller has
// to bind the key itself.
QPushButton* Tfrm_FormBasicoBotoes::adicionarBotaoTop(const QString& nome, const QString& texto,
                                                      const QString& atalho)
{
    QPushButton* b = botao(pnlBotoesTop, nome, atalho.isEmpty() ? texto : texto + QStringLiteral(" (") + atalho + QLatin1Char(')'));
    // The last three entries are the stretch, "Mais opções" and "Sair". The first button goes in
    // at 3 - 3 = 0 and the second at 4 - 3 = 1, so buttons line up from the left in the order of
    // the calls.
    FLayoutTop->insertWidget(FLayoutTop->count() - 3, b);
    return b;
}

// The base constructor also calls atualizarTitulo, but that call runs the base's own version, so
// the label is not touched before it exists. It gets its text with the first setNomeFormulario.
void Tfrm_FormBasicoBotoes::atualizarTitulo()
{
    Tfrm_FormBasico::atualizarTitulo();
    lblTitulo->setText(NomeFormulario());
}

void Tfrm_FormBasicoBotoes::setExibirBarraBotoesTop(bool value)
{
    // Repeating the current value must not resize the window a second time.
    if (value == FExibirBarraBotoesTop) return;
    FExibirBarraBotoesTop = value;
    // With buttons at their minimum of 34 and margins of 4 + 4 the bar asks for 42, so a window
    // 600 high becomes 558 without it and 600 again with it.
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
