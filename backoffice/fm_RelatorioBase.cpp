#include "backoffice/fm_RelatorioBase.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "platform/fb/error.h"
#include "platform/report/report_preview.h"
#include "services/un_XLSExport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QDate kDataVazia(1900, 1, 1);

void mostrarErro(const std::exception& e)
{
    TFuncoes::msgErroOK(QString::fromUtf8(e.what()) + QStringLiteral("\r") + TFuncoes::getMsgContateSuporte());
}

}  // namespace

Tfrm_RelatorioBase::Tfrm_RelatorioBase(const TAmbienteCadastro& ambiente, TCabecalhoRelatorio cabecalho, bool comExcel,
                                       QWidget* parent)
    : Tfrm_FormBasicoBotoes(ambiente.seguranca, ambiente.nomeSistema, parent),
      FAmbiente(ambiente),
      FCabecalho(std::move(cabecalho))
{
    btnVisualizar = adicionarBotaoTop(QStringLiteral("btnVisualizar"), QStringLiteral("Visualizar"));
    btnImprimir = adicionarBotaoTop(QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"));
    btnExportarPDF = adicionarBotaoTop(QStringLiteral("btnExportarPDF"), QStringLiteral("PDF"));
    if (comExcel) btnExportarExcel = adicionarBotaoTop(QStringLiteral("btnExportarExcel"), QStringLiteral("Excel"));

    auto* layout = new QVBoxLayout(pnlConteudo);
    layout->setContentsMargins(0, 0, 0, 0);
    pgcPrincipal = new QTabWidget(pnlConteudo);
    pgcPrincipal->setObjectName(QStringLiteral("pgcPrincipal"));
    tabFiltro = new QWidget(pgcPrincipal);
    tabFiltro->setObjectName(QStringLiteral("tabFiltro"));
    auto* tabResultado = new QWidget(pgcPrincipal);
    tabResultado->setObjectName(QStringLiteral("tabResultado"));
    auto* lResultado = new QVBoxLayout(tabResultado);
    lResultado->setContentsMargins(0, 0, 0, 0);
    frxPreview = new qv::report::ReportPreview(tabResultado);
    frxPreview->setOutputButtonsVisible(false);  // the screen's own buttons do it
    frxPreview->setObjectName(QStringLiteral("frxPreview"));
    lResultado->addWidget(frxPreview);
    pgcPrincipal->addTab(tabFiltro, QStringLiteral("Filtro"));
    pgcPrincipal->addTab(tabResultado, QStringLiteral("Resultado"));
    layout->addWidget(pgcPrincipal);

    FEscolhaArquivo = [this] {
        QFileDialog dialogo(this, QStringLiteral("Exportar para Excel"), QString(), QStringLiteral("Excel (*.xls)"));
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        dialogo.setDefaultSuffix(QStringLiteral("xls"));
        return dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty() ? dialogo.selectedFiles().first() : QString();
    };

    connect(pgcPrincipal, &QTabWidget::currentChanged, this, [this](int indice) {
        if (indice == 1) atualizarResultado();
    });
    connect(btnVisualizar, &QPushButton::clicked, this, &Tfrm_RelatorioBase::visualizar);
    connect(btnImprimir, &QPushButton::clicked, this, &Tfrm_RelatorioBase::imprimir);
    connect(btnExportarPDF, &QPushButton::clicked, this, &Tfrm_RelatorioBase::exportarPdf);
    if (btnExportarExcel) connect(btnExportarExcel, &QPushButton::clicked, this, &Tfrm_RelatorioBase::exportarExcel);
    resize(1024, 700);
}

void Tfrm_RelatorioBase::execute()
{
    pgcPrincipal->setCurrentIndex(0);
    move(0, 0);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

bool Tfrm_RelatorioBase::atualizarResultado()
{
    try {
        frxPreview->setReport(montarRelatorio().prepare());
        return true;
    } catch (const qv::fb::Error& e) {
        mostrarErro(e);
        return false;
    }
}

void Tfrm_RelatorioBase::ativarResultado()
{
    // Becoming active rebuilds it; an active tab keeps the report already prepared.
    pgcPrincipal->setCurrentIndex(1);
}

void Tfrm_RelatorioBase::visualizar() { ativarResultado(); }

void Tfrm_RelatorioBase::imprimir()
{
    ativarResultado();
    if (!temLinhas()) return;
    frxPreview->print();
}

void Tfrm_RelatorioBase::exportarPdf()
{
    ativarResultado();
    frxPreview->exportPdf();
}

void Tfrm_RelatorioBase::exportarExcel()
{
    if (!temLinhas()) return;
    const QString arquivo = FEscolhaArquivo ? FEscolhaArquivo().trimmed() : QString();
    if (arquivo.isEmpty()) return;
    try {
        gravarExcel(arquivo);
    } catch (const qv::XlsWriteError& e) {
        mostrarErro(e);
    }
}

QDateEdit* Tfrm_RelatorioBase::campoData(const QString& nome, bool podeFicarVazio)
{
    auto* campo = new QDateEdit(tabFiltro);
    campo->setObjectName(nome);
    campo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campo->setCalendarPopup(true);
    if (podeFicarVazio) {
        campo->setMinimumDate(kDataVazia);
        campo->setSpecialValueText(QStringLiteral(" "));
        campo->setDate(kDataVazia);
    }
    campo->setMinimumWidth(110);
    return campo;
}

std::optional<QDate> Tfrm_RelatorioBase::data(const QDateEdit* campo)
{
    if (campo->date() == kDataVazia) return std::nullopt;
    return campo->date();
}

QWidget* Tfrm_RelatorioBase::lista(QComboBox*& combo, QToolButton*& limpar, const QString& nome)
{
    auto* caixa = new QWidget(tabFiltro);
    auto* l = new QHBoxLayout(caixa);
    l->setContentsMargins(0, 0, 0, 0);
    combo = new QComboBox(caixa);
    combo->setObjectName(QStringLiteral("cbx") + nome);
    combo->setMinimumWidth(260);
    limpar = new QToolButton(caixa);
    limpar->setObjectName(QStringLiteral("btnLimpar") + nome);
    limpar->setText(QStringLiteral("✕"));
    limpar->setToolTip(QStringLiteral("Limpar"));
    l->addWidget(combo, 1);
    l->addWidget(limpar);
    QComboBox* c = combo;
    connect(limpar, &QToolButton::clicked, this, [c] { c->setCurrentIndex(-1); });
    return caixa;
}

QString Tfrm_RelatorioBase::chave(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

void Tfrm_RelatorioBase::preencherLista(QComboBox* combo, const std::vector<TOpcaoLista>& opcoes)
{
    combo->clear();
    for (const auto& o : opcoes) combo->addItem(o.texto, o.chave);
    combo->setCurrentIndex(-1);
}

void Tfrm_RelatorioBase::preencherLista(QComboBox* combo, const std::vector<qv::relatorios::TOpcaoFiltro>& opcoes)
{
    combo->clear();
    for (const auto& o : opcoes) combo->addItem(o.texto, o.chave.asString());
    combo->setCurrentIndex(-1);
}

void Tfrm_RelatorioBase::filtroPeriodoOperador(QGridLayout* grade)
{
    edtDataInicio = campoData(QStringLiteral("edtDataInicio"), false);
    edtDataFinal = campoData(QStringLiteral("edtDataFinal"), false);
    const QDate hoje = FAmbiente.db.getDataServidor();
    edtDataInicio->setDate(hoje);
    edtDataFinal->setDate(hoje);
    grade->addWidget(new QLabel(QStringLiteral("Data início"), tabFiltro), 0, 0);
    grade->addWidget(edtDataInicio, 0, 1, Qt::AlignLeft);
    grade->addWidget(new QLabel(QStringLiteral("Data final"), tabFiltro), 1, 0);
    grade->addWidget(edtDataFinal, 1, 1, Qt::AlignLeft);
    grade->addWidget(new QLabel(QStringLiteral("Operador"), tabFiltro), 2, 0);
    grade->addWidget(lista(cbxOperador, btnLimparOperador, QStringLiteral("Operador")), 2, 1);
    preencherLista(cbxOperador, qv::relatorios::listaOperadores(FAmbiente.db));
}

QString Tfrm_RelatorioBase::textoOperador() const
{
    return cbxOperador->currentIndex() < 0 ? QStringLiteral("Todos") : cbxOperador->currentText();
}

std::optional<std::int64_t> Tfrm_RelatorioBase::operador() const
{
    const QString c = chave(cbxOperador);
    if (c.isEmpty()) return std::nullopt;
    return c.toLongLong();
}
