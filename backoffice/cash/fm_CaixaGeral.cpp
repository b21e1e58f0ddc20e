#include "backoffice/cash/fm_CaixaGeral.h"

#include "backoffice/cash/fm_FechamentoCaixa.h"
#include "backoffice/cash/fm_cad_CAIXA.h"
#include "backoffice/cash/fm_cad_CAIXAGERAL.h"
#include "backoffice/cash/fm_pesq_CAIXAGERAL.h"
#include "backoffice/cash/grades_fechamento.h"
#include "backoffice/framework/dlg_VisualizarRelatorio.h"
#include "core/App.h"
#include "core/un_conversao.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/escpos/erro.h"
#include "platform/escpos/impressora.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/report/render.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/qt/busy_cursor.h"
#include "services/un_EmpresaRecibo.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_LoteRpsCaixaGeral.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using qv::fechamento::cabecalhoRelatorio;
using qv::fechamento::cabecalhoTexto;
using qv::fechamento::grade;
using qv::fechamento::LinhaGrade;
using qv::fechamento::mostrar;
using qv::fechamento::mostrarTotais;
using qv::fechamento::pagina;
using qv::fechamento::paginaContas;
using qv::fechamento::paginaFaturamento;
using qv::fechamento::preencher;

const QString kFormatoDataHora = QStringLiteral("dd/MM/yyyy hh:mm:ss");

// The billing grid grouped by kind: a title row per kind, its rows and a row with the kind's sum.
void preencherFaturamento(QTableWidget* g, const std::vector<TFaturamentoFechamento>& linhas)
{
    std::vector<LinhaGrade> celulas;
    std::vector<int> titulos;
    std::vector<int> subtotais;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const auto& l = linhas[i];
        if (i == 0 || linhas[i - 1].tipo != l.tipo) {
            titulos.push_back(static_cast<int>(celulas.size()));
            celulas.push_back({{QStringLiteral("Tipo: ") + l.tipo, false}, {QString(), true}, {QString(), true}});
        }
        celulas.push_back({{l.deTabelaPreco, false}, {formatarQuantidade(l.vlQtde), true}, {formatarValor(l.vlTotal), true}});
        if (i + 1 == linhas.size() || linhas[i + 1].tipo != l.tipo) {
            qv::Currency soma;
            for (const auto& m : linhas)
                if (m.tipo == l.tipo) soma += m.vlTotal;
            subtotais.push_back(static_cast<int>(celulas.size()));
            celulas.push_back({{QStringLiteral("Subtotal : R$"), true}, {QString(), true}, {formatarValor(soma), true}});
        }
    }
    g->clearSpans();
    preencher(g, celulas);
    const auto negrito = [g](int linha) {
        for (int c = 0; c < g->columnCount(); ++c) {
            QTableWidgetItem* item = g->item(linha, c);
            if (!item) continue;
            QFont fonte = item->font();
            fonte.setBold(true);
            item->setFont(fonte);
        }
    };
    for (const int t : titulos) {
        g->setSpan(t, 0, 1, g->columnCount());
        negrito(t);
        g->item(t, 0)->setBackground(QColor(0xe4, 0xea, 0xf1));
    }
    for (const int t : subtotais) negrito(t);
}

// Restores the cursor on every way out.
struct CursorEspera {
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

}  // namespace

Tfrm_CaixaGeral::Tfrm_CaixaGeral(const TAmbienteCadastro& ambiente, TDependenciasCaixaGeral dep, QWidget* parent)
    : Tfrm_FormBasicoBotoes(ambiente.seguranca, ambiente.nomeSistema, parent),
      FAmbiente(ambiente),
      FDep(std::move(dep)),
      FFechamento(ambiente.db)
{
    setObjectName(QStringLiteral("frm_CaixaGeral"));
    setNomeFormulario(QStringLiteral("Fechamento de caixa geral"));
    FSegNomeTela = QStringLiteral("FRM_CAIXA_GERAL");
    FSegNomeFuncaoVisualizar = QStringLiteral("FN_CAIXA_GERAL_VISUALIZAR");
    FSegListaFuncoes = {FSegNomeFuncaoVisualizar, QStringLiteral("FN_CAIXA_GERAL_FECHAR")};
    montarTela();

    FEmpresa = lerEmpresaRecibo(FAmbiente.db, TApp::EmpresaID());
}

void Tfrm_CaixaGeral::montarTela()
{
    btnFecharCaixa = adicionarBotaoTop(QStringLiteral("btnFecharCaixa"), QStringLiteral("Fechar caixa"));
    btnImprimir = adicionarBotaoTop(QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"));
    btnImprimir->setToolTip(QStringLiteral("Imprimir relatório"));
    btnPesquisar = adicionarBotaoTop(QStringLiteral("btnPesquisar"), QStringLiteral("Pesquisar"));
    btnPesquisar->setToolTip(QStringLiteral("Visualizar relatório"));
    QMenu* menuCaixa = popMenu().addMenu(QStringLiteral("Caixa"));
    menuCaixa->menuAction()->setObjectName(QStringLiteral("mnuCaixa"));
    actAbrirCaixaGeral = menuCaixa->addAction(QStringLiteral("Abrir Novo Caixa Geral"));
    actAbrirCaixaGeral->setObjectName(QStringLiteral("actAbrirCaixaGeral"));
    actAbrirCaixaOperador = menuCaixa->addAction(QStringLiteral("Abrir Novo Caixa Operador"));
    actAbrirCaixaOperador->setObjectName(QStringLiteral("actAbrirCaixaOperador"));
    actAbrirCaixaOperador->setEnabled(false);
    btnVisualizar = adicionarBotaoTop(QStringLiteral("btnVisualizar"), QStringLiteral("Visualizar"));
    btnVisualizar->setToolTip(QStringLiteral("Imprimir relatório"));
    btnExportarPDF = adicionarBotaoTop(QStringLiteral("btnExportarPDF"), QStringLiteral("PDF"));
    btnExportarPDF->setToolTip(QStringLiteral("Imrimir relatório"));
    QMenu* menuNfse = popMenu().addMenu(QStringLiteral("NFS-e"));
    menuNfse->menuAction()->setObjectName(QStringLiteral("mnuNFSe"));
    actGerarLote = menuNfse->addAction(QStringLiteral("Gerar Lote"));
    actGerarLote->setObjectName(QStringLiteral("actGerarLote"));
    atualizarMaisOpcoes();

    pgcDados = qv::fechamento::cabecalhoComPaginas(
        pnlConteudo, {{QStringLiteral("Abertura:"), QStringLiteral("lblAbertura"), &lblAbertura},
                      {QStringLiteral("Fechamento:"), QStringLiteral("lblFechamento"), &lblFechamento}});

    FPgContas = paginaContas(pagina(pgcDados, QStringLiteral("tabResumo"), QStringLiteral("Fechamento de caixa geral")), false);

    FPgFaturamento = paginaFaturamento(pagina(pgcDados, QStringLiteral("tabFaturamento"), QStringLiteral("Faturamento")),
                                       {QStringLiteral("Descrição"), QStringLiteral("Qtde"), QStringLiteral("Valor")});

    QWidget* tabCaixas = pagina(pgcDados, QStringLiteral("tabCaixaOperador"), QStringLiteral("Caixa por operador"));
    auto* lCaixas = new QVBoxLayout(tabCaixas);
    grdCaixasOperador = grade(tabCaixas, QStringLiteral("grdCaixasOperador"),
                              {QStringLiteral("Operador"), QStringLiteral("Abertura"), QStringLiteral("Fechamento")});
    lCaixas->addWidget(grdCaixasOperador);

    QWidget* tabAnotacoes = pagina(pgcDados, QStringLiteral("tabAnotacoes"), QStringLiteral("Anotações"));
    auto* lNotas = new QVBoxLayout(tabAnotacoes);
    grdAnotacoes = grade(tabAnotacoes, QStringLiteral("grdAnotacoes"),
                         {QStringLiteral("Anotação"), QStringLiteral("Data/Hora"), QStringLiteral("Operador"), QStringLiteral("Auto")});
    lNotas->addWidget(grdAnotacoes);

    tabNFSe = pagina(pgcDados, QStringLiteral("tabNFSe"), QStringLiteral("NFS-e"));
    auto* lNfse = new QFormLayout(tabNFSe);
    edtNumLote = new QLineEdit(tabNFSe);
    edtNumLote->setObjectName(QStringLiteral("edtNumLote"));
    edtNumLote->setReadOnly(true);
    edtNumLote->setMaximumWidth(120);
    chkAgruparRps = new QCheckBox(QStringLiteral("Agrupar RPS sem tomador"), tabNFSe);
    chkAgruparRps->setObjectName(QStringLiteral("chkAgruparRps"));
    lNfse->addRow(QStringLiteral("Núm. Lote"), edtNumLote);
    lNfse->addRow(chkAgruparRps);

    connect(btnFecharCaixa, &QPushButton::clicked, this, &Tfrm_CaixaGeral::fecharCaixa);
    connect(btnImprimir, &QPushButton::clicked, this, &Tfrm_CaixaGeral::imprimir);
    connect(btnPesquisar, &QPushButton::clicked, this, &Tfrm_CaixaGeral::pesquisar);
    connect(actAbrirCaixaGeral, &QAction::triggered, this, &Tfrm_CaixaGeral::abrirNovoCaixaGeral);
    connect(actAbrirCaixaOperador, &QAction::triggered, this, &Tfrm_CaixaGeral::abrirNovoCaixaOperador);
    connect(pgcDados, &QTabWidget::currentChanged, this, &Tfrm_CaixaGeral::carregarAba);
    connect(FPgContas.contas, &QTableWidget::cellClicked, this, &Tfrm_CaixaGeral::atualizarAbas);
    connect(btnVisualizar, &QPushButton::clicked, this, &Tfrm_CaixaGeral::visualizar);
    connect(btnExportarPDF, &QPushButton::clicked, this, &Tfrm_CaixaGeral::exportarPdf);
    connect(actGerarLote, &QAction::triggered, this, &Tfrm_CaixaGeral::gerarLote);
    connect(grdCaixasOperador, &QTableWidget::cellDoubleClicked, this, [this](int linha) { abrirCaixaOperador(linha); });
    connect(grdAnotacoes, &QTableWidget::cellDoubleClicked, this, [this](int linha) { alterarAnotacao(linha); });
    resize(900, 600);
}

void Tfrm_CaixaGeral::execute()
{
    const bool nfse = FDep.usaNFS && FDep.usaNFS();
    pgcDados->setTabVisible(pgcDados->indexOf(tabNFSe), nfse);
    actGerarLote->setVisible(nfse);
    popMenu().findChild<QAction*>(QStringLiteral("mnuNFSe"))->setVisible(nfse);
    carregar(FDep.financeiro.getCodCaixaGeral());
    exec();
}

void Tfrm_CaixaGeral::carregar(const QString& prCodCaixaGeral)
{
    const auto id = qv::textToKey(prCodCaixaGeral);
    if (!id) return;
    const auto trans = FAmbiente.db.getNovaTransaction();
    const auto linha = qv::fb::firstRow(*trans, QStringLiteral("select DH_ABERTURA, DH_FECHAMENTO, NU_LOTERPS from FIN_CAIXA where ID = :ID"),
                                        {{QStringLiteral("ID"), *id}});
    trans->commit();
    if (!linha) return;
    FCodCaixaGeral = QString::number(*id);
    FAbertura = (*linha)[0].asDateTime();
    FFechamentoGeral = (*linha)[1].isNull() ? std::nullopt : std::optional((*linha)[1].asDateTime());
    FNumLote = (*linha)[2].isNull() ? QString() : (*linha)[2].asString();
    lblAbertura->setText(FAbertura.toString(kFormatoDataHora));
    lblFechamento->setText(FFechamentoGeral ? FFechamentoGeral->toString(kFormatoDataHora) : QString());
    edtNumLote->setText(FNumLote);
    btnFecharCaixa->setEnabled(!FFechamentoGeral);
    actAbrirCaixaOperador->setEnabled(true);
    carregarAba(abaResumo);
    // The page in view shows the register now shown, not the one before.
    if (pgcDados->currentIndex() != abaResumo) carregarAba(pgcDados->currentIndex());
}

void Tfrm_CaixaGeral::carregarAba(int aba)
{
    const auto id = qv::textToKey(FCodCaixaGeral);
    if (!id || aba < 0 || aba >= kAbasComDados) return;
    const TEscopoCaixa escopo = TEscopoCaixa::caixaGeral(*id);
    switch (aba) {
    case abaResumo: {
        TFigurasFechamento parte = FFechamento.parte(escopo, TFechamentoCaixa::Parte::Resumo);
        FFiguras.contas = std::move(parte.contas);
        FFiguras.formasPgto = std::move(parte.formasPgto);
        mostrarResumo();
        break;
    }
    case abaFaturamento: {
        TFigurasFechamento parte = FFechamento.parte(escopo, TFechamentoCaixa::Parte::Faturamento);
        FFiguras.faturamento = std::move(parte.faturamento);
        FFiguras.totalPos = parte.totalPos;
        FFiguras.totalAvulso = parte.totalAvulso;
        FFiguras.pagantes = std::move(parte.pagantes);
        mostrarFaturamento();
        break;
    }
    case abaCaixas:
        FCaixas = FFechamento.caixasDoGeral(*id);
        mostrarCaixas();
        break;
    case abaAnotacoes:
        FFiguras.anotacoes = FFechamento.parte(escopo, TFechamentoCaixa::Parte::Anotacoes).anotacoes;
        mostrarAnotacoes();
        break;
    default:
        return;
    }
    FCarregadoPara[static_cast<std::size_t>(aba)] = FCodCaixaGeral;
}

void Tfrm_CaixaGeral::atualizarAbas()
{
    for (int aba = 0; aba < kAbasComDados; ++aba)
        if (FCarregadoPara[static_cast<std::size_t>(aba)] != FCodCaixaGeral) carregarAba(aba);
}

void Tfrm_CaixaGeral::recarregarTudo()
{
    recarregar();
    for (int aba = 0; aba < kAbasComDados; ++aba)
        if (aba != abaResumo && aba != pgcDados->currentIndex()) carregarAba(aba);
}

void Tfrm_CaixaGeral::mostrarResumo()
{
    mostrar(FPgContas, FFiguras);
}

void Tfrm_CaixaGeral::mostrarFaturamento()
{
    mostrarTotais(FPgFaturamento, FFiguras);
    preencherFaturamento(FPgFaturamento.faturamento, FFiguras.faturamento);
}

void Tfrm_CaixaGeral::mostrarCaixas()
{
    std::vector<LinhaGrade> linhas;
    for (const auto& c : FCaixas) {
        linhas.push_back({{c.operador, false},
                          {c.abertura.toString(kFormatoDataHora), false},
                          {c.fechamento ? c.fechamento->toString(kFormatoDataHora) : QString(), false}});
    }
    preencher(grdCaixasOperador, linhas);
}

void Tfrm_CaixaGeral::mostrarAnotacoes()
{
    std::vector<LinhaGrade> linhas;
    for (const auto& a : FFiguras.anotacoes) {
        linhas.push_back({{a.txObservacao, false},
                          {a.dhObservacao.toString(kFormatoDataHora), false},
                          {a.nmLogin, false},
                          {a.automatico ? QStringLiteral("✔") : QString(), false}});
    }
    preencher(grdAnotacoes, linhas);
}

void Tfrm_CaixaGeral::fecharCaixa()
{
    if (FCodCaixaGeral.isEmpty() || FFechamentoGeral) return;
    if (!validarFuncao(QStringLiteral("FN_CAIXA_GERAL_FECHAR"))) return;
    if (qv::ui::showMessage(qv::ui::MsgKind::Confirmation, qv::ui::MsgButtons::YesNo,
                            QStringLiteral("Confirma o fechamento do caixa geral?"))
        != qv::ui::mrYes)
        return;
    FDep.financeiro.fecharCaixaGeral(FCodCaixaGeral);
    recarregar();
}

QString Tfrm_CaixaGeral::textoImpressao()
{
    const TCabecalhoFechamento cab = cabecalhoTexto(FEmpresa, FAmbiente.db, lblAbertura, lblFechamento);
    return textoFechamentoCaixaGeral(cab, FCaixas, FFiguras, FDep.impressora ? FDep.impressora->colunas() : 48);
}

void Tfrm_CaixaGeral::imprimir()
{
    if (FCodCaixaGeral.isEmpty()) {
        TFuncoes::msgAvisoOK(QStringLiteral("Não existem dados para serem impressos."));
        return;
    }
    recarregarTudo();
    if (!FDep.impressora || !FDep.impressora->ativo()) {
        qv::ui::showMessage(qv::ui::MsgKind::Plain, qv::ui::MsgButtons::Ok, QStringLiteral("Sem impressora ativa."));
        return;
    }
    try {
        const qv::ui::BusyCursor ocupado;  // a printer port may take seconds to answer
        FDep.impressora->imprimir(textoImpressao());
    } catch (const qv::escpos::ErroImpressora& e) {
        TFuncoes::msgErroOK(e.texto());
    }
}

qv::report::Report Tfrm_CaixaGeral::relatorioPagina()
{
    return relatorioCaixaGeral(cabecalhoRelatorio(FDep.cabecalhoRelatorio, FEmpresa), {FAbertura, FFechamentoGeral, FCaixas, FFiguras});
}

void Tfrm_CaixaGeral::visualizar()
{
    if (FCodCaixaGeral.isEmpty()) {
        TFuncoes::msgAvisoOK(QStringLiteral("Não existem dados para serem impressos."));
        return;
    }
    recarregar();
    dlg_VisualizarRelatorio::execute(this, NomeFormulario(), relatorioPagina().prepare());
}

void Tfrm_CaixaGeral::exportarPdf()
{
    if (FCodCaixaGeral.isEmpty()) {
        TFuncoes::msgAvisoOK(QStringLiteral("Não existem dados para serem exportados."));
        return;
    }
    recarregar();
    const QString arquivo = FDep.arquivoPdf ? FDep.arquivoPdf()
                                            : QFileDialog::getSaveFileName(this, QStringLiteral("Exportar para PDF"), QString(),
                                                                           QStringLiteral("PDF (*.pdf)"));
    if (arquivo.trimmed().isEmpty()) return;
    try {
        qv::report::savePdf(relatorioPagina().prepare(), arquivo);
    } catch (const qv::report::ReportError& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
}

void Tfrm_CaixaGeral::gerarLote()
{
    const auto id = qv::textToKey(FCodCaixaGeral);
    if (!id) return;
    // A batch uses up its number for good: Enter answers No.
    if (qv::ui::showMessage(qv::ui::MsgKind::Confirmation, qv::ui::MsgButtons::YesNo,
                            QStringLiteral("Tem certeza que deseja gerar lote de RPS desse período?"),
                            QStringLiteral("Confirmação"), qv::ui::mrNo)
        != qv::ui::mrYes)
        return;
    if (!prgLote) {
        prgLote = new QProgressDialog(this);
        prgLote->setObjectName(QStringLiteral("prgLote"));
        prgLote->setWindowTitle(QStringLiteral("Lote RPS"));
        prgLote->setCancelButton(nullptr);
        prgLote->setWindowModality(Qt::WindowModal);
        prgLote->setMinimumDuration(0);
        prgLote->setAutoReset(false);
        prgLote->setMinimumWidth(360);
    }
    prgLote->setRange(0, 0);
    prgLote->setValue(0);
    prgLote->setLabelText(QStringLiteral("Lendo os movimentos do caixa geral..."));
    prgLote->show();
    const auto progresso = [this](int feitos, int total) {
        prgLote->setMaximum(total);
        prgLote->setLabelText(QStringLiteral("Gravando arquivo %1 de %2...").arg(std::min(feitos + 1, total)).arg(total));
        prgLote->setValue(feitos);
    };
    std::optional<TLoteRpsGerado> gerado;
    try {
        CursorEspera espera;
        TLoteRpsCaixaGeral lote(FAmbiente.db, FDep.namespaceNfse ? FDep.namespaceNfse() : QString());
        gerado = lote.gerar(*id, FDep.pastaDados ? FDep.pastaDados() : QString(), chkAgruparRps->isChecked(),
                            TLoteRpsCaixaGeral::kRpsPorLote, progresso);
        prgLote->hide();
    } catch (const qv::RpsBatchError& e) {
        prgLote->hide();
        TFuncoes::msgErroOK(e.message() + QStringLiteral("\r") + TFuncoes::getMsgContateSuporte());
        recarregar();
        return;
    }
    if (!gerado) {
        TFuncoes::msgAvisoOK(QStringLiteral("Não existem dados a serem exportados."));
        return;
    }
    recarregar();
    qv::ui::showMessage(qv::ui::MsgKind::Information, qv::ui::MsgButtons::Ok,
                        QStringLiteral("Arquivo XML com Lote RPS criado com sucesso!"));
}

void Tfrm_CaixaGeral::abrirCaixaOperador(int linha)
{
    if (!FDep.fechamentoCaixa || linha < 0 || linha >= static_cast<int>(FCaixas.size())) return;
    FDep.fechamentoCaixa(QString::number(FCaixas[static_cast<std::size_t>(linha)].id));
    carregarAba(abaCaixas);
}

void Tfrm_CaixaGeral::alterarAnotacao(int linha)
{
    if (linha < 0 || linha >= static_cast<int>(FFiguras.anotacoes.size())) return;
    const TAnotacaoFechamento& nota = FFiguras.anotacoes[static_cast<std::size_t>(linha)];
    if (nota.automatico) {
        TFuncoes::msgAvisoOK(QStringLiteral("Está é uma mensagem gerada pelo sistema e não pode ser alterada."));
        return;
    }
    if (!FDep.alterarAnotacao) return;
    FDep.alterarAnotacao(nota.id);
    carregarAba(abaAnotacoes);
}

void Tfrm_CaixaGeral::abrirNovoCaixaGeral()
{
    if (FDep.novoCaixaGeral) FDep.novoCaixaGeral();
}

void Tfrm_CaixaGeral::abrirNovoCaixaOperador()
{
    if (FCodCaixaGeral.isEmpty() || !FDep.novoCaixaOperador) return;
    FDep.novoCaixaOperador(FCodCaixaGeral);
}

void Tfrm_CaixaGeral::pesquisar()
{
    if (!FDep.pesquisar) return;
    const QString cod = FDep.pesquisar();
    if (!cod.trimmed().isEmpty()) carregar(cod);
}

namespace fm_CaixaGeral {

TTelasFechamentoCaixa telasFechamento(const TAmbienteCadastro& ambiente, const TFuncoes& funcoes)
{
    TTelasFechamentoCaixa telas;
    telas.novaAnotacao = ambiente.novaAnotacaoCaixa;
    telas.lancarAcesso = ambiente.lancarAcessoCaixa;
    telas.alterarAnotacao = [&ambiente](std::int64_t codAnotacao) {
        TAmbienteCadastro cadastro = ambiente;
        return fm_cad_ANOTACAO_CAIXA::Alterar(cadastro, codAnotacao, QApplication::activeWindow());
    };
    telas.cabecalhoRelatorio = [&ambiente, &funcoes] { return lerCabecalhoRelatorio(ambiente.db, funcoes); };
    return telas;
}

void execute(const TAmbienteCadastro& ambiente, const TDependenciasCaixaGeral& dep, QWidget* parent)
{
    Tfrm_CaixaGeral tela(ambiente, dep, parent);
    tela.execute();
}

void execute(const TAmbienteCadastro& ambiente, const TFuncoes& funcoes, QWidget* parent)
{
    if (!ambiente.financeiro) return;
    TDependenciasCaixaGeral dep{*ambiente.financeiro, ambiente.impressora, {}, {}, {}, {}, {}, {}, {}, {}};
    dep.pastaDados = [&funcoes] { return funcoes.getPathData(); };
    dep.namespaceNfse = [&funcoes] {
        return funcoes.getINIParam(QStringLiteral("NFS"), QStringLiteral("NAMESPACE"),
                                   QStringLiteral("http://isscuritiba.curitiba.pr.gov.br/iss/nfse.xsd"));
    };
    dep.usaNFS = [&ambiente] { return ambiente.parametros && ambiente.parametros->getParamUsaNFS(); };
    TAmbienteCadastro cadastro = ambiente;
    dep.novoCaixaGeral = [&cadastro] { fm_cad_CAIXAGERAL::Novo(cadastro); };
    dep.novoCaixaOperador = [&cadastro](const QString& cod) { fm_cad_CAIXA::Novo(cadastro, cod, QApplication::activeWindow()); };
    dep.pesquisar = [&cadastro] { return fm_pesq_CAIXAGERAL::pesquisar(cadastro); };
    dep.alterarAnotacao = [&cadastro](std::int64_t cod) {
        return fm_cad_ANOTACAO_CAIXA::Alterar(cadastro, cod, QApplication::activeWindow());
    };
    dep.cabecalhoRelatorio = [&ambiente, &funcoes] { return lerCabecalhoRelatorio(ambiente.db, funcoes); };
    dep.fechamentoCaixa = [&ambiente, &funcoes](const QString& cod) {
        fm_FechamentoCaixa::execute(ambiente, ambiente.impressora, telasFechamento(ambiente, funcoes), cod);
    };
    execute(ambiente, dep, parent);
}

}  // namespace fm_CaixaGeral
