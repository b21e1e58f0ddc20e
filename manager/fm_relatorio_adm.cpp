/*
 * Runs the cycle shared by the report windows: filters on one page, the prepared report on the
 * other. Showing the result page is what triggers the work: the tab signal reaches paginaMudou,
 * which asks the derived window for its report through montarRelatorio and hands the prepared
 * pages to the preview. The view, print and PDF buttons all go through that page change, so the
 * report is built in one place. Derived windows build their filters and the report frame with the
 * helpers at the end.
 */
#include "manager/fm_relatorio_adm.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "platform/report/report_preview.h"
#include "platform/ui/msgbox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

namespace rp = qv::report;

// Restores the cursor on every way out.
struct CursorEspera {
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor twice for one override, so copying is ruled out.
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

QDateEdit* campoData(QWidget* pai, const QString& nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(nome);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setMaximumWidth(140);
    return d;
}

}  // namespace

TIdentidadeRelatorio identidadeRelatorio(const TFuncoes& funcoes)
{
    return {qv::relatorios::nomeSistemaRelatorio(funcoes.identidade().siglaProjeto), funcoes.getPathConfApplication()};
}

// The derived window adds its filter rows in its own constructor, after this one has created the
// form layout and the filter page they need.
Tfrm_RelatorioAdm::Tfrm_RelatorioAdm(const TAmbienteCadastro& ambiente, TIdentidadeRelatorio identidade, QWidget* parent)
    : Tfrm_FormBasicoBotoes(ambiente.seguranca, ambiente.nomeSistema, parent),
      FAmbiente(ambiente),
      FIdentidade(std::move(identidade))
{
    btnVisualizar = adicionarBotaoTop(QStringLiteral("btnVisualizar"), QStringLiteral("Visualizar relatório"));
    btnImprimir = adicionarBotaoTop(QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"));
    btnPDF = adicionarBotaoTop(QStringLiteral("btnPDF"), QStringLiteral("PDF"));

    auto* layout = new QVBoxLayout(pnlConteudo);
    pgcRelatorio = new QTabWidget(pnlConteudo);
    pgcRelatorio->setObjectName(QStringLiteral("pgcRelatorio"));
    layout->addWidget(pgcRelatorio);

    tabFiltro = new QWidget(pgcRelatorio);
    tabFiltro->setObjectName(QStringLiteral("tabFiltro"));
    auto* lFiltro = new QVBoxLayout(tabFiltro);
    FFiltros = new QFormLayout();
    FFiltros->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    lFiltro->addLayout(FFiltros);
    lFiltro->addStretch(1);
    pgcRelatorio->addTab(tabFiltro, QStringLiteral("Filtro"));

    tabResultado = new QWidget(pgcRelatorio);
    tabResultado->setObjectName(QStringLiteral("tabResultado"));
    auto* lResultado = new QVBoxLayout(tabResultado);
    lResultado->setContentsMargins(0, 0, 0, 0);
    frxPreview = new rp::ReportPreview(tabResultado);
    // The window's own print and PDF buttons serve both pages; the preview's would repeat them.
    frxPreview->setOutputButtonsVisible(false);
    frxPreview->setObjectName(QStringLiteral("frxPreview"));
    lResultado->addWidget(frxPreview);
    pgcRelatorio->addTab(tabResultado, QStringLiteral("Resultado"));

    // Connected after both pages exist, because adding the first tab already changes the current
    // page and would emit the signal during construction.
    connect(pgcRelatorio, &QTabWidget::currentChanged, this, &Tfrm_RelatorioAdm::paginaMudou);
    connect(btnVisualizar, &QPushButton::clicked, this, &Tfrm_RelatorioAdm::visualizar);
    connect(btnImprimir, &QPushButton::clicked, this, &Tfrm_RelatorioAdm::imprimir);
    connect(btnPDF, &QPushButton::clicked, this, &Tfrm_RelatorioAdm::exportarPdf);
    resize(1000, 700);
}

void Tfrm_RelatorioAdm::showEvent(QShowEvent* event)
{
    Tfrm_FormBasicoBotoes::showEvent(event);
    // A window can be shown several times, for instance after being minimized or hidden; the flag
    // keeps the filters the user has set from being reset.
    if (FAberto || fechandoSemPermissao()) return;
    // Set before the filters are loaded, so a load that fails is reported once and not repeated at
    // the next show.
    FAberto = true;
    if (const QScreen* tela = screen()) move(tela->availableGeometry().topLeft());
    setWindowState(windowState() | Qt::WindowMaximized);
    pgcRelatorio->setCurrentWidget(tabFiltro);
    // Qt does not support exceptions leaving an event handler, so a database error has to end here
    // as a message.
    try {
        abrirFiltros();
    } catch (const std::exception& e) {
        qv::ui::showMessage(qv::ui::MsgKind::Error, qv::ui::MsgButtons::Ok, QString::fromUtf8(e.what()));
    }
}

// Slot for the tab change, also called directly by visualizar. Each arrival at the result page
// builds the report anew from the current filters; a change to the filter page does nothing.
void Tfrm_RelatorioAdm::paginaMudou(int indice)
{
    if (pgcRelatorio->widget(indice) != tabResultado) return;
    // The preview is emptied first, so that a refused filter or a failed query does not leave the
    // previous report on display as if it matched the new filters.
    frxPreview->setReport({});
    try {
        // Declared inside the try block so that unwinding restores the normal cursor before the
        // error message opens.
        CursorEspera espera;
        if (const auto relatorio = montarRelatorio()) frxPreview->setReport(relatorio->prepare());
    } catch (const std::exception& e) {
        qv::ui::showMessage(qv::ui::MsgKind::Error, qv::ui::MsgButtons::Ok, QString::fromUtf8(e.what()));
    }
}

void Tfrm_RelatorioAdm::visualizar()
{
    // Selecting the page that is already current emits no signal, so a refresh has to call the
    // slot itself; from the filter page the tab change does it.
    if (pgcRelatorio->currentWidget() == tabResultado) paginaMudou(pgcRelatorio->currentIndex());
    else pgcRelatorio->setCurrentWidget(tabResultado);
}

void Tfrm_RelatorioAdm::imprimir()
{
    // The tab signal is delivered directly, so the report is already built when print is called.
    // On the result page nothing is rebuilt: what is printed is the report on display, even if the
    // data has changed since. exportarPdf works the same way.
    if (pgcRelatorio->currentWidget() != tabResultado) pgcRelatorio->setCurrentWidget(tabResultado);
    frxPreview->print();
}

void Tfrm_RelatorioAdm::exportarPdf()
{
    if (pgcRelatorio->currentWidget() != tabResultado) pgcRelatorio->setCurrentWidget(tabResultado);
    frxPreview->exportPdf();
}

rp::Report Tfrm_RelatorioAdm::novoRelatorio(const QString& titulo) const
{
    rp::Report r;
    r.setVariable(QStringLiteral("nm_sistema"), FIdentidade.nomeSistema);
    r.setVariable(QStringLiteral("de_empresa"), qv::relatorios::empresaRelatorio(FAmbiente.db));
    // The dates stay null in a window that did not call adicionarPeriodo, and the period variables
    // are then not set here.
    if (dtInicio) r.setVariable(QStringLiteral("dh_periodoinicial"), dtInicio->date());
    if (dtFinal) r.setVariable(QStringLiteral("dh_periodofinal"), dtFinal->date());

    const double largura = r.page.contentSizeMm().width();
    r.title.height = 22;
    const QString logo = FIdentidade.pastaConf + QStringLiteral("logo.jpg");
    // The file name is appended as it is, so the folder must end with its separator. An empty
    // folder is excluded because the bare name would be looked up in the working directory.
    const bool comLogo = !FIdentidade.pastaConf.isEmpty() && QFile::exists(logo);
    if (comLogo) r.title.image({0, 0, 30, 18}, QImage(logo));
    // The logo takes 30 and a gap of 2, hence 32. With a content width of 190, the title gets 190
    // - 50 - 32 = 108 and ends at 140, where the 50 wide issue time begins; without a logo it gets
    // 140.
    const double x = comLogo ? 32 : 0;
    r.title.text({x, 0, largura - 50 - x, 8}, titulo, {.pointSize = 14, .bold = true});
    r.title.text({x, 9, largura - 50 - x, 5}, rp::var(QStringLiteral("de_empresa")), {.pointSize = 9});
    r.title.text({largura - 50, 0, 50, 5}, "Emissão: " + rp::printTime(), {.align = Qt::AlignRight});
    r.title.line({0, 21, largura, 0});
    r.pageFooter.height = 7;
    r.pageFooter.line({0, 1, largura, 0});
    r.pageFooter.text({0, 2, largura / 2, 5}, rp::var(QStringLiteral("nm_sistema")));
    r.pageFooter.text({largura / 2, 2, largura / 2, 5}, rp::pageNumber() + " de " + rp::totalPages(),
                      {.align = Qt::AlignRight});
    return r;
}

// Requires adicionarPeriodo to have been called, since both dates are dereferenced unchecked.
// Equal dates pass and give a period of one day.
std::optional<qv::relatorios::TPeriodo> Tfrm_RelatorioAdm::periodoFiltro()
{
    if (dtInicio->date() > dtFinal->date()) {
        qv::ui::showMessage(qv::ui::MsgKind::Warning, qv::ui::MsgButtons::Ok,
                            QStringLiteral("A data início deve ser anterior ou igual à data final."));
        return std::nullopt;
    }
    return qv::relatorios::TPeriodo{dtInicio->date(), dtFinal->date()};
}

void Tfrm_RelatorioAdm::adicionarPeriodo()
{
    dtInicio = campoData(tabFiltro, QStringLiteral("dtInicio"));
    dtFinal = campoData(tabFiltro, QStringLiteral("dtFinal"));
    FFiltros->addRow(QStringLiteral("Data início"), dtInicio);
    FFiltros->addRow(QStringLiteral("Data final"), dtFinal);
}

QComboBox* Tfrm_RelatorioAdm::adicionarLista(const QString& nome, const QString& rotulo, const QString& nomeLimpar)
{
    auto* linha = new QHBoxLayout();
    auto* lista = new QComboBox(tabFiltro);
    lista->setObjectName(nome);
    lista->setMinimumWidth(320);
    auto* limpar = new QPushButton(QStringLiteral("Limpar"), tabFiltro);
    limpar->setObjectName(nomeLimpar);
    limpar->setToolTip(QStringLiteral("Limpar filtro"));
    linha->addWidget(lista);
    linha->addWidget(limpar);
    linha->addStretch(1);
    FFiltros->addRow(rotulo, linha);
    connect(limpar, &QPushButton::clicked, lista, [lista] { lista->setCurrentIndex(-1); });
    return lista;
}

void Tfrm_RelatorioAdm::preencherLista(QComboBox& lista, const std::vector<qv::relatorios::TOpcaoFiltro>& opcoes)
{
    lista.clear();
    // Integer keys are stored as 64-bit numbers and other keys as text, so that escolhaId and
    // escolhaChave can convert them back: an integer key 42 comes out as 42 or as "42".
    for (const auto& o : opcoes)
        lista.addItem(o.texto, o.chave.kind() == qv::fb::Value::Kind::Int ? QVariant(qlonglong(o.chave.asInt64()))
                                                                          : QVariant(o.chave.asString()));
    // A combo box selects its first item when filled from empty; without this reset the window
    // would open already filtered by that option.
    lista.setCurrentIndex(-1);
}

// Meant for lists with integer keys: a text key that is not a number would convert to 0.
std::optional<std::int64_t> Tfrm_RelatorioAdm::escolhaId(const QComboBox& lista)
{
    if (lista.currentIndex() < 0) return std::nullopt;
    return lista.currentData().toLongLong();
}

std::optional<QString> Tfrm_RelatorioAdm::escolhaChave(const QComboBox& lista)
{
    if (lista.currentIndex() < 0) return std::nullopt;
    return lista.currentData().toString();
}

QString Tfrm_RelatorioAdm::textoEscolha(const QComboBox& lista)
{
    return lista.currentIndex() < 0 ? QStringLiteral("Todos") : lista.currentText();
}
