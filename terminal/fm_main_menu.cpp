/*
 * Builds the menu page and holds the test print and the change of user. The menu's screens come
 * from outside as launchers in m_dep.lancadores, and a launcher that is not set leaves its button
 * disabled. Clicks run through executarOperacao, and actions that may open or close a register
 * refresh the Abrir Caixa button afterwards. The change of user refuses to start during an
 * operation, then logs off and closes the window.
 */
#include "terminal/fm_main.h"

#include "core/un_QVFSegSistema.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "platform/escpos/impressora.h"
#include "services/acs_smartcard/un_ACSSMARTCARD.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_ImpressaoRecibos.h"
#include "terminal/fm_main_tela.h"

#include <QGridLayout>
#include <QPushButton>

using namespace qv::terminal;
using tela::fonte;
using tela::rotulo;

// Menu ----------------------------------------------------------------------------------------

QPushButton* Tfrm_main::botaoMenu(const char* nome, const QString& texto, const std::function<void()>& acao)
{
    auto* b = new QPushButton(texto, cxTabMenu);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    b->setMinimumSize(160, 64);
    b->setFont(fonte(12, true));
    // An empty function makes a disabled button with no click handler, so a screen the program
    // does not supply keeps its place in the grid.
    b->setEnabled(static_cast<bool>(acao));
    if (acao) connect(b, &QPushButton::clicked, this, [this, acao] { executarOperacao(acao); });
    return b;
}

QWidget* Tfrm_main::montarPaginaMenu()
{
    cxTabMenu = new QWidget(this);
    cxTabMenu->setObjectName(QStringLiteral("cxTabMenu"));
    const TLancadoresMain& l = m_dep.lancadores;
    const auto comAbrirCaixa = [this](const std::function<void()>& acao) -> std::function<void()> {
        // An empty action must stay empty: wrapped in a lambda it would count as set, and
        // botaoMenu would enable a button with nothing behind it. The same reason lies behind the
        // tests around mensalista, caixa and patio.
        if (!acao) return {};
        return [this, acao] {
            acao();
            atualizarBotaoAbrirCaixa();
        };
    };
    std::function<void()> mensalista;
    if (l.contratoEmPainel) mensalista = [this] {
        cxTabDadosMensalista->setVisible(true);
        exibirPagina(cxTabDadosMensalista);
        m_dep.lancadores.contratoEmPainel(pnlFormsInPanel, 0);
        acompanharFormularioDocado();
    };
    std::function<void()> caixa;
    if (l.fechamentoCaixa) caixa = [this] {
        // The register code is looked up at each click, since the operator may have opened another
        // one after the menu was built.
        const QString cod = m_dep.financeiro.getCodCaixaOperador(m_dep.segSistema.UsuarioID());
        m_dep.lancadores.fechamentoCaixa(cod);
    };
    std::function<void()> patio;
    if (l.patio) patio = [this] {
        exibirPagina(cxTabPatio);
        m_dep.lancadores.patio();
    };
    btnAbrirCaixa = botaoMenu("btnAbrirCaixa", QStringLiteral("Abrir Caixa"), [this] {
        m_estado.FCodCaixa = m_dep.financeiro.abrirCaixaOperador(m_dep.segSistema.UsuarioID());
        atualizarBotaoAbrirCaixa();
    });
    auto* voltar = botaoMenu("btnVoltarMenu", QStringLiteral("Voltar"), [this] { exibirPagina(cxTabMain); });
    QPushButton* botoes[] = {
        botaoMenu("btnPessoa", QStringLiteral("Pessoa"), l.pessoa),
        botaoMenu("btnMensalista", QStringLiteral("Mensalista"), mensalista),
        botaoMenu("btnBloqueio", QStringLiteral("Bloqueio"), l.bloqueio),
        botaoMenu("btnMovimento", QStringLiteral("Movimento"), comAbrirCaixa(l.movimento)),
        botaoMenu("btnCaixa", QStringLiteral("Caixa"), comAbrirCaixa(caixa)),
        botaoMenu("btnCaixaGeral", QStringLiteral("Caixa Geral"), comAbrirCaixa(l.caixaGeral)),
        botaoMenu("btnLancamento", QStringLiteral("Lançamento"), comAbrirCaixa(l.lancamento)),
        botaoMenu("btnCartao", QStringLiteral("Cartão"), l.cartao ? std::function<void()>([this] {
            // The card registration reads the reader itself while it is open.
            const bool automatico = m_leitora && m_leitora->Auto();
            if (m_leitora) m_leitora->setAuto(false);
            m_dep.lancadores.cartao();
            // The earlier mode is put back instead of plain true, so a reader that was not in
            // automatic mode stays that way.
            if (m_leitora) m_leitora->setAuto(automatico);
        }) : std::function<void()>()),
        botaoMenu("btnPatioMenu", QStringLiteral("Pátio "), patio),
        botaoMenu("btnMovPatio", QStringLiteral("Mov. Pátio "), l.monitoramentoPatio),
        botaoMenu("btnResTabela", QStringLiteral("Res. Tabela"), [] {}),
        btnAbrirCaixa,
        voltar,
    };
    auto* grade = new QGridLayout(cxTabMenu);
    int i = 0;
    for (QPushButton* b : botoes) {
        // Four buttons to a row: the thirteenth, i = 12, lands in row 3, column 0. After the loop
        // i is 13, so the stretch goes to row 4, an empty row that pushes the buttons up.
        grade->addWidget(b, i / 4, i % 4);
        ++i;
    }
    grade->setRowStretch(i / 4 + 1, 1);
    return cxTabMenu;
}

void Tfrm_main::imprimirPaginaTeste()
{
    if (operacaoEmCurso()) return;
    executarOperacao([this] {
        m_impressao->imprimirPaginaTeste(
            m_dep.funcoes.getINIParam(QStringLiteral("PRINT"), QStringLiteral("PRINTNAME"), QString()),
            m_dep.db.getDataHoraServidor());
    });
}

// Change of user ----------------------------------------------------------------------------

void Tfrm_main::trocarUsuario()
{
    if (operacaoEmCurso()) return;
    m_dep.impressora.desativar();
    m_dep.segSistema.logoff();
    // Set before close(), so that whatever runs on closing can tell a change of user from a plain
    // exit.
    m_estado.FTrocarUsuario = true;
    close();
}
