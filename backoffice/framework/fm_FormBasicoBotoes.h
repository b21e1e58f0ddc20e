#pragma once
// A window of the chain with a title bar and a top button bar ("Sair", "Mais opções" with
// the window's own popup menu); parent of the report, closing and plan-of-accounts screens.

#include "backoffice/framework/fm_FormBasico.h"

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QHBoxLayout;

class Tfrm_FormBasicoBotoes : public Tfrm_FormBasico {
    Q_OBJECT

public:
    Tfrm_FormBasicoBotoes(TQVFSecSistema& segSistema, QString nomeSistema, QWidget* parent = nullptr);

    bool ExibirBarraBotoesTop() const { return FExibirBarraBotoesTop; }
    // Grows or shrinks the window by the bar's height.
    void setExibirBarraBotoesTop(bool value);
    bool ExibirBarraTituloTop() const { return FExibirBarraTituloTop; }
    void setExibirBarraTituloTop(bool value);
    bool ExibirBarraBotoesMiniTop() const { return FExibirBarraBotoesMiniTop; }
    void setExibirBarraBotoesMiniTop(bool value);
    bool ExibirBotaoSairMini() const { return FExibirBotaoSairMini; }
    void setExibirBotaoSairMini(bool value);
    int DefHeight() const { return FDefHeight; }
    void setDefHeight(int value);
    int DefWidth() const { return FDefWidth; }
    void setDefWidth(int value);

    void atualizarTitulo() override;
    virtual void atualizarBotoes() {}

    // The window's popup menu. Both "Mais opções" buttons follow it: shown while it has a
    // visible item, hidden otherwise, whatever adds, hides or removes its items.
    QMenu& popMenu() { return *FPopMenu; }
    void atualizarMaisOpcoes();

protected:
    // An item of "Mais opções" that runs `acao`.
    QAction* adicionarMaisOpcao(const QString& nome, const QString& texto, std::function<void()> acao);
    // A button of the top bar, placed before "Mais opções" and "Sair".
    QPushButton* adicionarBotaoTop(const QString& nome, const QString& texto, const QString& atalho = {});
    // Area under the bars for the screen's contents.
    QWidget* pnlConteudo;

    QLabel* lblTitulo;
    QWidget* pnlBotoesTop;
    QWidget* pnlBotoesMiniTop;
    QPushButton* btnSair;
    QPushButton* btnMaisOpcoes;
    QPushButton* btnSairMini;
    QPushButton* btnMaisOpcoesMini;

private:
    QHBoxLayout* FLayoutTop;
    QMenu* FPopMenu;
    bool FExibirBarraBotoesTop = true;
    bool FExibirBarraTituloTop = true;
    bool FExibirBarraBotoesMiniTop = false;
    bool FExibirBotaoSairMini = false;
    int FDefHeight = 0;
    int FDefWidth = 0;
};
