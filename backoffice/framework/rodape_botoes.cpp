/*
 * Builds the button strip at the foot of a window: rodapeBotoes creates the panel and makes its
 * buttons through botaoAcao, handing the pointers back through the caller's TBotaoRodape entries.
 */
#include "backoffice/framework/rodape_botoes.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

QPushButton* botaoAcao(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    b->setMinimumSize(110, 34);
    return b;
}

QWidget* rodapeBotoes(QWidget* pai, std::initializer_list<TBotaoRodape> botoes)
{
    auto* rodape = new QWidget(pai);
    rodape->setObjectName(QStringLiteral("pnlRodape"));
    auto* layout = new QHBoxLayout(rodape);
    layout->setContentsMargins(8, 6, 8, 8);
    // The stretch comes before the buttons, so it takes the spare width and pushes them right.
    layout->addStretch(1);
    for (const TBotaoRodape& b : botoes) {
        *b.botao = botaoAcao(b.nome, b.texto, rodape);
        layout->addWidget(*b.botao);
    }
    return rodape;
}
