#include "backoffice/fm_CaixaGeral.h"

#include "backoffice/fm_FechamentoCaixa.h"
#include "backoffice/grades_fechamento.h"
#include "core/App.h"
#include "core/un_parametro.h"
#include "core/un_conversao.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "platform/escpos/erro.h"
#include "platform/escpos/impressora.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/ui/msgbox.h"
#include "services/un_EmpresaRecibo.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_LoteRpsCaixaGeral.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using qv::fechamento::grade;
using qv::fechamento::LinhaGrade;
using qv::fechamento::preencher;
using qv::fechamento::rotuloValor;

const QString kFormatoDataHora = QStringLiteral("dd/MM/yyyy hh:mm:ss");

QWidget* aba(QTabWidget* pai, const QString& nome, const QString& titulo)
{
    auto* w = new QWidget(pai);
    w->setObjectName(nome);
    pai->addTab(w, titulo);
    return w;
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
    QMenu* menuNfse = popMenu().addMenu(QStringLiteral("NFS-e"));
    menuNfse->menuAction()->setObjectName(QStringLiteral("mnuNFSe"));
    actGerarLote = menuNfse->addAction(QStringLiteral("Gerar Lote"));
    actGerarLote->setObjectName(QStringLiteral("actGerarLote"));
    atualizarMaisOpcoes();

    auto* layout = new QVBoxLayout(pnlConteudo);
    auto* cabecalho = new QGridLayout();
    lblAbertura = new QLabel(pnlConteudo);
    lblAbertura->setObjectName(QStringLiteral("lblAbertura"));
    lblFechamento = new QLabel(pnlConteudo);
    lblFechamento->setObjectName(QStringLiteral("lblFechamento"));
    cabecalho->addWidget(new QLabel(QStringLiteral("Abertura:"), pnlConteudo), 0, 0);
    cabecalho->addWidget(lblAbertura, 0, 1);
    cabecalho->addWidget(new QLabel(QStringLiteral("Fechamento:"), pnlConteudo), 0, 2);
    cabecalho->addWidget(lblFechamento, 0, 3);
    cabecalho->setColumnStretch(1, 1);
    cabecalho->setColumnStretch(3, 1);
    layout->addLayout(cabecalho);

    pgcDados = new QTabWidget(pnlConteudo);
    pgcDados->setObjectName(QStringLiteral("pgcDados"));
    layout->addWidget(pgcDados, 1);

    QWidget* tabResumo = aba(pgcDados, QStringLiteral("tabResumo"), QStringLiteral("Fechamento de caixa geral"));
    auto* lResumo = new QGridLayout(tabResumo);
    grdContas = grade(tabResumo, QStringLiteral("grdContas"), {QStringLiteral("Conta"), QStringLiteral("Valor")});
    grdFormasPgto = grade(tabResumo, QStringLiteral("grdFormasPgto"), {QStringLiteral("Forma pagamento"), QStringLiteral("Valor")});
    auto* totais = new QFormLayout();
    lblReceitas = rotuloValor(tabResumo, QStringLiteral("lblReceitas"));
    lblDespesas = rotuloValor(tabResumo, QStringLiteral("lblDespesas"));
    lblTotal = rotuloValor(tabResumo, QStringLiteral("lblTotal"));
    totais->addRow(QStringLiteral("Receitas: R$"), lblReceitas);
    totais->addRow(QStringLiteral("Despesas: R$"), lblDespesas);
    totais->addRow(QStringLiteral("Total: R$"), lblTotal);
    lResumo->addWidget(grdContas, 0, 0, 2, 1);
    lResumo->addWidget(grdFormasPgto, 0, 1);
    lResumo->addLayout(totais, 1, 1);
    lResumo->setColumnStretch(0, 3);
    lResumo->setColumnStretch(1, 2);

    QWidget* tabFaturamento = aba(pgcDados, QStringLiteral("tabFaturamento"), QStringLiteral("Faturamento"));
    auto* lFat = new QGridLayout(tabFaturamento);
    grdFaturamento = grade(tabFaturamento, QStringLiteral("grdFaturamento"),
                           {QStringLiteral("Descrição"), QStringLiteral("Tipo"), QStringLiteral("Qtde"), QStringLiteral("Valor")});
    grdPagantes = grade(tabFaturamento, QStringLiteral("grdPagantes"),
                        {QStringLiteral("Pagante"), QStringLiteral("Qtde"), QStringLiteral("Valor")});
    auto* totaisFat = new QFormLayout();
    lblTotalPos = rotuloValor(tabFaturamento, QStringLiteral("lblTotalPos"));
    lblTotalAvulso = rotuloValor(tabFaturamento, QStringLiteral("lblTotalAvulso"));
    lblTotalFaturamento = rotuloValor(tabFaturamento, QStringLiteral("lblTotalFaturamento"));
    totaisFat->addRow(QStringLiteral("Total PÓS: R$"), lblTotalPos);
    totaisFat->addRow(QStringLiteral("Total avulso: R$"), lblTotalAvulso);
    totaisFat->addRow(QStringLiteral("Total: R$"), lblTotalFaturamento);
    lFat->addWidget(grdFaturamento, 0, 0);
    lFat->addLayout(totaisFat, 1, 0);
    lFat->addWidget(grdPagantes, 0, 1, 2, 1);

    QWidget* tabCaixas = aba(pgcDados, QStringLiteral("tabCaixaOperador"), QStringLiteral("Caixa por operador"));
    auto* lCaixas = new QVBoxLayout(tabCaixas);
    grdCaixasOperador = grade(tabCaixas, QStringLiteral("grdCaixasOperador"),
                              {QStringLiteral("Operador"), QStringLiteral("Abertura"), QStringLiteral("Fechamento")});
    lCaixas->addWidget(grdCaixasOperador);

    QWidget* tabAnotacoes = aba(pgcDados, QStringLiteral("tabAnotacoes"), QStringLiteral("Anotações"));
    auto* lNotas = new QVBoxLayout(tabAnotacoes);
    grdAnotacoes = grade(tabAnotacoes, QStringLiteral("grdAnotacoes"),
                         {QStringLiteral("Anotação"), QStringLiteral("Data/Hora"), QStringLiteral("Operador"), QStringLiteral("Auto")});
    lNotas->addWidget(grdAnotacoes);

    tabNFSe = aba(pgcDados, QStringLiteral("tabNFSe"), QStringLiteral("NFS-e"));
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
    connect(actGerarLote, &QAction::triggered, this, &Tfrm_CaixaGeral::gerarLote);
    connect(grdCaixasOperador, &QTableWidget::cellDoubleClicked, this, [this](int linha) { abrirCaixaOperador(linha); });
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
    if (!linha) return;
    FCodCaixaGeral = QString::number(*id);
    FAbertura = (*linha)[0].asDateTime();
    FFechamentoGeral = (*linha)[1].isNull() ? std::nullopt : std::optional((*linha)[1].asDateTime());
    FNumLote = (*linha)[2].isNull() ? QString() : (*linha)[2].asString();
    FFiguras = FFechamento.figuras(TEscopoCaixa::caixaGeral(*id));
    FCaixas = FFechamento.caixasDoGeral(*id);
    mostrar();
}

void Tfrm_CaixaGeral::mostrar()
{
    lblAbertura->setText(FAbertura.toString(kFormatoDataHora));
    lblFechamento->setText(FFechamentoGeral ? FFechamentoGeral->toString(kFormatoDataHora) : QString());
    edtNumLote->setText(FNumLote);
    lblReceitas->setText(formatarValor(FFiguras.contas.receitas));
    lblDespesas->setText(formatarValor(FFiguras.contas.despesas));
    lblTotal->setText(formatarValor(FFiguras.total()));
    lblTotalPos->setText(formatarValor(FFiguras.totalPos));
    lblTotalAvulso->setText(formatarValor(FFiguras.totalAvulso));
    lblTotalFaturamento->setText(formatarValor(FFiguras.totalFaturamento()));
    btnFecharCaixa->setEnabled(!FFechamentoGeral);

    std::vector<LinhaGrade> linhas;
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
    for (const auto& c : FCaixas) {
        linhas.push_back({{c.operador, false},
                          {c.abertura.toString(kFormatoDataHora), false},
                          {c.fechamento ? c.fechamento->toString(kFormatoDataHora) : QString(), false}});
    }
    preencher(grdCaixasOperador, linhas);
    linhas.clear();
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
    TCabecalhoFechamento cab;
    cab.empresa = FEmpresa;
    cab.emissao = FAmbiente.db.getDataHoraServidor();
    cab.abertura = lblAbertura->text();
    cab.fechamento = lblFechamento->text();
    return textoFechamentoCaixaGeral(cab, FCaixas, FFiguras, FDep.impressora ? FDep.impressora->colunas() : 48);
}

void Tfrm_CaixaGeral::imprimir()
{
    if (FCodCaixaGeral.isEmpty()) {
        TFuncoes::msgAvisoOK(QStringLiteral("Não existem dados para serem impressos."));
        return;
    }
    recarregar();
    if (!FDep.impressora || !FDep.impressora->ativo()) {
        qv::ui::showMessage(qv::ui::MsgKind::Plain, qv::ui::MsgButtons::Ok, QStringLiteral("Sem impressora ativa."));
        return;
    }
    try {
        FDep.impressora->imprimir(textoImpressao());
    } catch (const qv::escpos::ErroImpressora& e) {
        TFuncoes::msgErroOK(e.texto());
    }
}

void Tfrm_CaixaGeral::gerarLote()
{
    const auto id = qv::textToKey(FCodCaixaGeral);
    if (!id) return;
    if (qv::ui::showMessage(qv::ui::MsgKind::Confirmation, qv::ui::MsgButtons::YesNo,
                            QStringLiteral("Tem certeza que deseja gerar lote de RPS desse período?"), QStringLiteral("Confirmação"))
        != qv::ui::mrYes)
        return;
    std::optional<TLoteRpsGerado> gerado;
    try {
        CursorEspera espera;
        TLoteRpsCaixaGeral lote(FAmbiente.db, FDep.namespaceNfse ? FDep.namespaceNfse() : QString());
        gerado = lote.gerar(*id, FDep.pastaDados ? FDep.pastaDados() : QString(), chkAgruparRps->isChecked());
    } catch (const qv::RpsBatchError& e) {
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
    recarregar();
}

namespace fm_CaixaGeral {

void execute(const TAmbienteCadastro& ambiente, const TDependenciasCaixaGeral& dep, QWidget* parent)
{
    Tfrm_CaixaGeral tela(ambiente, dep, parent);
    tela.execute();
}

void execute(const TAmbienteCadastro& ambiente, const TFuncoes& funcoes, QWidget* parent)
{
    if (!ambiente.financeiro) return;
    TDependenciasCaixaGeral dep{*ambiente.financeiro, ambiente.impressora, {}, {}, {}, {}};
    dep.pastaDados = [&funcoes] { return funcoes.getPathData(); };
    dep.namespaceNfse = [&funcoes] {
        return funcoes.getINIParam(QStringLiteral("NFS"), QStringLiteral("NAMESPACE"),
                                   QStringLiteral("http://isscuritiba.curitiba.pr.gov.br/iss/nfse.xsd"));
    };
    dep.usaNFS = [&ambiente] { return ambiente.parametros && ambiente.parametros->getParamUsaNFS(); };
    dep.fechamentoCaixa = [&ambiente](const QString& cod) { fm_FechamentoCaixa::execute(ambiente, ambiente.impressora, {}, cod); };
    execute(ambiente, dep, parent);
}

}  // namespace fm_CaixaGeral
