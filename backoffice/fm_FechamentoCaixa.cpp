#include "backoffice/fm_FechamentoCaixa.h"

#include "backoffice/dlg_VisualizarRelatorio.h"
#include "backoffice/grades_fechamento.h"
#include "core/App.h"
#include "core/un_conversao.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "platform/escpos/erro.h"
#include "platform/escpos/impressora.h"
#include "platform/fb/statement.h"
#include "platform/ui/msgbox.h"
#include "services/un_CaixaOperador.h"
#include "services/un_EmpresaRecibo.h"

#include <QAction>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using qv::fechamento::grade;
using qv::fechamento::preencher;

const QString kFormatoDataHora = QStringLiteral("dd/MM/yyyy hh:mm:ss");
const QString kMsgAutomaticaExcluir = QStringLiteral("Está é uma mensagem gerada pelo sistema e não pode ser excluido.");
const QString kMsgAutomaticaAlterar = QStringLiteral("Está é uma mensagem gerada pelo sistema e não pode ser alterada.");

bool confirmar(const QString& pergunta)
{
    return qv::ui::showMessage(qv::ui::MsgKind::Confirmation, qv::ui::MsgButtons::YesNo, pergunta) == qv::ui::mrYes;
}

}  // namespace

Tfrm_FechamentoCaixa::Tfrm_FechamentoCaixa(const TAmbienteCadastro& ambiente, qv::escpos::Impressora* impressora,
                                           TTelasFechamentoCaixa telas, QWidget* parent)
    : Tfrm_FormBasicoBotoes(ambiente.seguranca, ambiente.nomeSistema, parent),
      FAmbiente(ambiente),
      FImpressora(impressora),
      FTelas(std::move(telas)),
      FFechamento(ambiente.db)
{
    setObjectName(QStringLiteral("frm_FechamentoCaixa"));
    setNomeFormulario(QStringLiteral("Fechamento de caixa"));
    FSegNomeTela = QStringLiteral("FRM_CAIXA_OPERADOR");
    FSegNomeFuncaoVisualizar = QStringLiteral("FN_CAIXA_OPERADOR_ABRIR");
    FSegListaFuncoes = {FSegNomeFuncaoVisualizar, QStringLiteral("FN_CAIXA_OPERADOR_FECHAR")};
    montarTela();

    FEmpresa = lerEmpresaRecibo(FAmbiente.db, TApp::EmpresaID());
}

void Tfrm_FechamentoCaixa::montarTela()
{
    btnFecharCaixa = adicionarBotaoTop(QStringLiteral("btnFecharCaixa"), QStringLiteral("Fechar caixa"));
    btnImprimir = adicionarBotaoTop(QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"));
    btnVisualizar = adicionarBotaoTop(QStringLiteral("btnVisualizar"), QStringLiteral("Visualizar"));
    btnVisualizar->setToolTip(QStringLiteral("Visualizar relatório"));
    actLancarAcesso = popMenu().addAction(QStringLiteral("Lançar Acesso"));
    actLancarAcesso->setObjectName(QStringLiteral("actLancarAcesso"));
    atualizarMaisOpcoes();

    pgcDados = qv::fechamento::cabecalhoComPaginas(
        pnlConteudo, {{QStringLiteral("Operador:"), QStringLiteral("lblOperador"), &lblOperador},
                      {QStringLiteral("Abertura:"), QStringLiteral("lblAbertura"), &lblAbertura},
                      {QStringLiteral("Fechamento:"), QStringLiteral("lblFechamento"), &lblFechamento}});

    // "Caixa": accounts, totals, payment methods.
    auto* tabCaixa = new QWidget(pgcDados);
    tabCaixa->setObjectName(QStringLiteral("tabCaixa"));
    auto* lCaixa = new QGridLayout(tabCaixa);
    grdContas = grade(tabCaixa, QStringLiteral("grdContas"), {QStringLiteral("Conta"), QStringLiteral("Valor")});
    grdFormasPgto = grade(tabCaixa, QStringLiteral("grdFormasPgto"), {QStringLiteral("Forma pagamento"), QStringLiteral("Valor")});
    auto* totais = new QFormLayout();
    lblSaldoInicial = qv::fechamento::rotuloValor(tabCaixa, QStringLiteral("lblSaldoInicial"));
    lblReceitas = qv::fechamento::rotuloValor(tabCaixa, QStringLiteral("lblReceitas"));
    lblDespesas = qv::fechamento::rotuloValor(tabCaixa, QStringLiteral("lblDespesas"));
    lblTotal = qv::fechamento::rotuloValor(tabCaixa, QStringLiteral("lblTotal"));
    totais->addRow(QStringLiteral("Fundo de caixa: R$"), lblSaldoInicial);
    totais->addRow(QStringLiteral("Receitas: R$"), lblReceitas);
    totais->addRow(QStringLiteral("Despesas: R$"), lblDespesas);
    totais->addRow(QStringLiteral("Total: R$"), lblTotal);
    lCaixa->addWidget(grdContas, 0, 0, 2, 1);
    lCaixa->addWidget(grdFormasPgto, 0, 1);
    lCaixa->addLayout(totais, 1, 1);
    lCaixa->setColumnStretch(0, 3);
    lCaixa->setColumnStretch(1, 2);
    pgcDados->addTab(tabCaixa, QStringLiteral("Caixa"));

    // "Faturamento": billing per kind, its totals, payers.
    auto* tabFaturamento = new QWidget(pgcDados);
    tabFaturamento->setObjectName(QStringLiteral("tabFaturamento"));
    auto* lFat = new QGridLayout(tabFaturamento);
    grdFaturamento = grade(tabFaturamento, QStringLiteral("grdFaturamento"),
                           {QStringLiteral("Descrição"), QStringLiteral("Tipo"), QStringLiteral("Qtde"), QStringLiteral("Valor")});
    grdPagantes = grade(tabFaturamento, QStringLiteral("grdPagantes"),
                        {QStringLiteral("Pagante"), QStringLiteral("Qtde"), QStringLiteral("Valor")});
    auto* totaisFat = new QFormLayout();
    lblTotalPos = qv::fechamento::rotuloValor(tabFaturamento, QStringLiteral("lblTotalPos"));
    lblTotalAvulso = qv::fechamento::rotuloValor(tabFaturamento, QStringLiteral("lblTotalAvulso"));
    lblTotalFaturamento = qv::fechamento::rotuloValor(tabFaturamento, QStringLiteral("lblTotalFaturamento"));
    totaisFat->addRow(QStringLiteral("Total PÓS: R$"), lblTotalPos);
    totaisFat->addRow(QStringLiteral("Total avulso: R$"), lblTotalAvulso);
    totaisFat->addRow(QStringLiteral("Total: R$"), lblTotalFaturamento);
    lFat->addWidget(grdFaturamento, 0, 0);
    lFat->addLayout(totaisFat, 1, 0);
    lFat->addWidget(grdPagantes, 0, 1, 2, 1);
    pgcDados->addTab(tabFaturamento, QStringLiteral("Faturamento"));

    // "Anotações".
    auto* tabAnotacoes = new QWidget(pgcDados);
    tabAnotacoes->setObjectName(QStringLiteral("tabAnotacoes"));
    auto* lNotas = new QGridLayout(tabAnotacoes);
    grdAnotacoes = grade(tabAnotacoes, QStringLiteral("grdAnotacoes"), {QStringLiteral("Data"), QStringLiteral("Auto")});
    memAnotacao = new QPlainTextEdit(tabAnotacoes);
    memAnotacao->setObjectName(QStringLiteral("memAnotacao"));
    memAnotacao->setReadOnly(true);
    btnNovaAnotacao = new QPushButton(QStringLiteral("Novo"), tabAnotacoes);
    btnNovaAnotacao->setObjectName(QStringLiteral("btnNovaAnotacao"));
    btnExcluirAnotacao = new QPushButton(QStringLiteral("Excluir"), tabAnotacoes);
    btnExcluirAnotacao->setObjectName(QStringLiteral("btnExcluirAnotacao"));
    auto* botoes = new QHBoxLayout();
    botoes->addWidget(btnNovaAnotacao);
    botoes->addWidget(btnExcluirAnotacao);
    botoes->addStretch(1);
    lNotas->addLayout(botoes, 0, 0, 1, 2);
    lNotas->addWidget(grdAnotacoes, 1, 0);
    lNotas->addWidget(memAnotacao, 1, 1);
    pgcDados->addTab(tabAnotacoes, QStringLiteral("Anotações"));

    connect(btnFecharCaixa, &QPushButton::clicked, this, &Tfrm_FechamentoCaixa::fecharCaixa);
    connect(btnImprimir, &QPushButton::clicked, this, &Tfrm_FechamentoCaixa::imprimir);
    connect(btnVisualizar, &QPushButton::clicked, this, &Tfrm_FechamentoCaixa::visualizar);
    connect(btnNovaAnotacao, &QPushButton::clicked, this, &Tfrm_FechamentoCaixa::novaAnotacao);
    connect(btnExcluirAnotacao, &QPushButton::clicked, this, &Tfrm_FechamentoCaixa::excluirAnotacao);
    connect(grdAnotacoes, &QTableWidget::cellDoubleClicked, this, &Tfrm_FechamentoCaixa::alterarAnotacao);
    connect(grdAnotacoes, &QTableWidget::currentCellChanged, this, [this] {
        const auto nota = anotacaoSelecionada();
        memAnotacao->setPlainText(nota ? nota->txObservacao : QString());
    });
    connect(actLancarAcesso, &QAction::triggered, this, &Tfrm_FechamentoCaixa::lancarAcesso);
    resize(900, 600);
}

void Tfrm_FechamentoCaixa::execute(const QString& prCodCaixa)
{
    abrirCaixa(prCodCaixa);
    exec();
}

void Tfrm_FechamentoCaixa::abrirCaixa(const QString& prCodCaixa)
{
    FCodCaixa = prCodCaixa.trimmed();
    carregar();
}

void Tfrm_FechamentoCaixa::carregar()
{
    pgcDados->setCurrentIndex(0);
    FCaixa.reset();
    FFiguras = {};
    if (const auto id = qv::textToKey(FCodCaixa)) {
        FCaixa = FFechamento.caixaOperador(*id);
        if (FCaixa) FFiguras = FFechamento.figuras(TEscopoCaixa::caixaOperador(*id));
    }
    FCaixaAberto = FCaixa && FCaixa->aberto();
    mostrarFiguras();
    atualizarEstado();
}

void Tfrm_FechamentoCaixa::mostrarFiguras()
{
    lblOperador->setText(FCaixa ? FCaixa->operador : QString());
    lblAbertura->setText(FCaixa ? FCaixa->abertura.toString(kFormatoDataHora) : QString());
    lblFechamento->setText(FCaixa && FCaixa->fechamento ? FCaixa->fechamento->toString(kFormatoDataHora) : QString());
    lblSaldoInicial->setText(formatarValor(FFiguras.vlAbertura));
    lblReceitas->setText(formatarValor(FFiguras.contas.receitas));
    lblDespesas->setText(formatarValor(FFiguras.contas.despesas));
    lblTotal->setText(formatarValor(FFiguras.total()));
    lblTotalPos->setText(formatarValor(FFiguras.totalPos));
    lblTotalAvulso->setText(formatarValor(FFiguras.totalAvulso));
    lblTotalFaturamento->setText(formatarValor(FFiguras.totalFaturamento()));

    std::vector<qv::fechamento::LinhaGrade> linhas;
    for (const auto& c : FFiguras.contas.contas) linhas.push_back({{c.descPlConta, false}, {formatarValor(c.valorPlConta), true}});
    preencher(grdContas, linhas);
    linhas.clear();
    for (const auto& f : FFiguras.formasPgto) linhas.push_back({{f.deFormaPgto, false}, {formatarValor(f.vlTotal), true}});
    preencher(grdFormasPgto, linhas);
    linhas.clear();
    for (const auto& f : FFiguras.faturamento) {
        linhas.push_back({{f.deTabelaPreco, false}, {f.tipo, false}, {formatarQuantidade(f.vlQtde), true}, {formatarValor(f.vlTotal), true}});
    }
    preencher(grdFaturamento, linhas);
    linhas.clear();
    for (const auto& p : FFiguras.pagantes) {
        linhas.push_back({{p.nmPessoa, false}, {formatarQuantidade(p.qtTotal), true}, {formatarValor(p.vlTotal), true}});
    }
    preencher(grdPagantes, linhas);
    linhas.clear();
    for (const auto& a : FFiguras.anotacoes) {
        linhas.push_back({{a.dhObservacao.toString(kFormatoDataHora), false}, {a.automatico ? QStringLiteral("✔") : QString(), false}});
    }
    preencher(grdAnotacoes, linhas);
    if (!FFiguras.anotacoes.empty()) grdAnotacoes->setCurrentCell(0, 0);
    else memAnotacao->clear();
}

void Tfrm_FechamentoCaixa::atualizarEstado()
{
    btnFecharCaixa->setEnabled(FCaixaAberto);
    btnNovaAnotacao->setEnabled(FCaixaAberto);
    btnExcluirAnotacao->setEnabled(FCaixaAberto);
    actLancarAcesso->setEnabled(FCaixaAberto);
}

std::optional<TAnotacaoFechamento> Tfrm_FechamentoCaixa::anotacaoSelecionada() const
{
    const int linha = grdAnotacoes->currentRow();
    if (linha < 0 || linha >= static_cast<int>(FFiguras.anotacoes.size())) return std::nullopt;
    return FFiguras.anotacoes[static_cast<std::size_t>(linha)];
}

void Tfrm_FechamentoCaixa::fecharCaixa()
{
    if (!FCaixaAberto || !FCaixa) return;
    if (!validarFuncao(QStringLiteral("FN_CAIXA_OPERADOR_FECHAR"))) return;
    if (!FFechamento.caixaOperador(FCaixa->id)) return;
    if (!confirmar(QStringLiteral("Confirma o fechamento do caixa?"))) return;
    const auto resultado = FFechamento.fechar(FCaixa->id);
    if (resultado.resultado == TFechamentoCaixa::Resultado::JaFechado)
        TFuncoes::msgAvisoOK(QStringLiteral("Este caixa já foi fechado em outra estação. Os valores serão recarregados."));
    carregar();
}

QString Tfrm_FechamentoCaixa::textoImpressao()
{
    TCabecalhoFechamento cab;
    cab.empresa = FEmpresa;
    cab.emissao = FAmbiente.db.getDataHoraServidor();
    cab.operador = lblOperador->text();
    cab.abertura = lblAbertura->text();
    cab.fechamento = lblFechamento->text();
    return textoFechamentoCaixa(cab, FFiguras, FImpressora ? FImpressora->colunas() : 48);
}

void Tfrm_FechamentoCaixa::imprimir()
{
    if (!FImpressora || !btnImprimir->isEnabled()) return;
    try {
        FImpressora->imprimir(textoImpressao());
    } catch (const qv::escpos::ErroImpressora& e) {
        TFuncoes::msgErroOK(e.texto());
        return;
    }
    btnImprimir->setEnabled(false);
    QTimer::singleShot(FEsperaImpressaoMs, btnImprimir, [b = btnImprimir] { b->setEnabled(true); });
}

qv::report::Report Tfrm_FechamentoCaixa::relatorioPagina()
{
    TCabecalhoRelatorio cab;
    if (FTelas.cabecalhoRelatorio) cab = FTelas.cabecalhoRelatorio();
    else cab.deEmpresa = FEmpresa.nmEmpresa;
    return relatorioFechamentoCaixa(cab, FCaixa, FFiguras);
}

void Tfrm_FechamentoCaixa::visualizar()
{
    dlg_VisualizarRelatorio::execute(this, NomeFormulario(), relatorioPagina().prepare());
}

void Tfrm_FechamentoCaixa::novaAnotacao()
{
    if (!FCaixaAberto || !FTelas.novaAnotacao) return;
    if (!validarFuncao(QStringLiteral("FN_CAIXA_OPERADOR_ANOTACAO_NOVO"))) return;
    if (FTelas.novaAnotacao(FCodCaixa)) carregar();
}

void Tfrm_FechamentoCaixa::excluirAnotacao()
{
    const auto nota = anotacaoSelecionada();
    if (!FCaixaAberto || !nota) return;
    if (nota->automatico) {
        TFuncoes::msgAvisoOK(kMsgAutomaticaExcluir);
        return;
    }
    if (!validarFuncao(QStringLiteral("FN_CAIXA_OPERADOR_ANOTACAO_EXCLUIR"))) return;
    if (!confirmar(QStringLiteral("Confirma a exclusão do registro selecionado?"))) return;
    TCaixaOperador(FAmbiente.db, {}).excluirAnotacao(nota->id);
    carregar();
}

void Tfrm_FechamentoCaixa::alterarAnotacao()
{
    const auto nota = anotacaoSelecionada();
    if (!nota) return;
    if (nota->automatico) {
        TFuncoes::msgAvisoOK(kMsgAutomaticaAlterar);
        return;
    }
    if (!FCaixaAberto || !FTelas.alterarAnotacao) return;
    if (!validarFuncao(QStringLiteral("FN_CAIXA_OPERADOR_ANOTACAO_ALTERAR"))) return;
    if (FTelas.alterarAnotacao(nota->id)) carregar();
}

void Tfrm_FechamentoCaixa::lancarAcesso()
{
    if (!FCaixaAberto || !FTelas.lancarAcesso) return;
    FTelas.lancarAcesso(FCodCaixa);
    carregar();
}

namespace fm_FechamentoCaixa {

void execute(const TAmbienteCadastro& ambiente, qv::escpos::Impressora* impressora, const TTelasFechamentoCaixa& telas,
             const QString& prCodCaixa)
{
    Tfrm_FechamentoCaixa tela(ambiente, impressora, telas);
    tela.execute(prCodCaixa);
}

}  // namespace fm_FechamentoCaixa
