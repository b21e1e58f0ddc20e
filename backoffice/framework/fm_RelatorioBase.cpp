/*
 * Drives a report window with a filter tab and a result tab holding the preview. Making the result
 * tab current triggers atualizarResultado, which asks montarRelatorio for a report, prepares it
 * under a progress window and gives it to the preview; printing and PDF switch to that tab first
 * and then output what it holds. FOcupado is shared by these actions and turns away a second one
 * while the first is running. The rest builds filter fields and reads them back, with "nothing
 * chosen" passed on as an empty optional. TAparenciaRelatorio carries the differences between the
 * two families of screens.
 */
#include "backoffice/framework/fm_RelatorioBase.h"

#include "backoffice/framework/andamento.h"
#include "backoffice/framework/dataset_table_model.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "platform/report/report_preview.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/qt/busy_cursor.h"
#include "services/un_XLSExport.h"

#include <QApplication>
#include <QComboBox>
#include "platform/ui/qt/editor_data.h"

#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

namespace rp = qv::report;

QComboBox* novaLista(QWidget* pai, const QString& nome, int largura)
{
    auto* combo = new QComboBox(pai);
    combo->setObjectName(nome);
    combo->setMinimumWidth(largura);
    return combo;
}

// Index -1 means no filter, which escolhaId and escolhaChave answer as an empty optional. With the
// combo as context, the connection ends when the combo is destroyed.
void ligarLimpar(QAbstractButton* limpar, QComboBox* combo)
{
    QObject::connect(limpar, &QAbstractButton::clicked, combo, [combo] { combo->setCurrentIndex(-1); });
}

// A filter list's options: its key and its text.
class TOpcoesFiltro final : public TFonteLinhas {
public:
    explicit TOpcoesFiltro(std::vector<qv::fb::Row> linhas) : m_linhas(std::move(linhas)) {}

    int linhas() const override { return int(m_linhas.size()); }
    QStringList campos() const override { return {kChave, kTexto}; }
    int campo(const QString& nome) const override
    {
        // The indexes follow the order in which linhasDasOpcoes fills a row: key at 0, text at 1.
        // An unknown name gives -1.
        if (nome.compare(kChave, Qt::CaseInsensitive) == 0) return 0;
        return nome.compare(kTexto, Qt::CaseInsensitive) == 0 ? 1 : -1;
    }
    // The indexes are not checked, so a caller must stay within linhas() and the two fields. The
    // reference points into m_linhas and lasts as long as this object.
    const qv::fb::Value& valor(int linha, int campo) const override { return m_linhas[size_t(linha)][size_t(campo)]; }
    QString texto(int linha, int campo) const override { return valor(linha, campo).asString(); }

    static inline const QString kChave = QStringLiteral("CHAVE");
    static inline const QString kTexto = QStringLiteral("TEXTO");

private:
    std::vector<qv::fb::Row> m_linhas;
};

// Replaces the list's options, none chosen; the model stays with the list.
void mostrarOpcoes(QComboBox& lista, std::vector<qv::fb::Row> opcoes)
{
    // The first call finds the combo's own default model and replaces it with one owned by the
    // combo; later calls find that one and only change its rows.
    auto* modelo = dynamic_cast<TDataSetTableModel*>(lista.model());
    if (!modelo) {
        modelo = new TDataSetTableModel(&lista);
        // The key column has to be named here because the columns given to setFonte below include
        // only the text.
        modelo->setCampoChave(TOpcoesFiltro::kChave);
        lista.setModel(modelo);
    }
    modelo->setFonte(std::make_shared<TOpcoesFiltro>(std::move(opcoes)), {{TOpcoesFiltro::kTexto, {}, {}}});
    // A combo box can select a row by itself when its model changes, which would silently turn on
    // a filter.
    lista.setCurrentIndex(-1);
    ajustarLista(lista, *modelo);
}

// Options of either kind (key and text) as the rows of a list.
template <class Opcao>
std::vector<qv::fb::Row> linhasDasOpcoes(const std::vector<Opcao>& opcoes)
{
    std::vector<qv::fb::Row> linhas;
    linhas.reserve(opcoes.size());
    for (const auto& o : opcoes) linhas.push_back({o.chave, o.texto});
    return linhas;
}

}  // namespace

TIdentidadeRelatorio identidadeRelatorio(const TFuncoes& funcoes)
{
    return {qv::relatorios::nomeSistemaRelatorio(funcoes.identidade().siglaProjeto), funcoes.getPathConfApplication()};
}

TAparenciaRelatorio TAparenciaRelatorio::cadastro(bool comExcel)
{
    // The identity is left empty, so novoRelatorio prints a blank system name and looks for no
    // logo.
    return {.nomePaginas = QStringLiteral("pgcPrincipal"),
            .textoVisualizar = QStringLiteral("Visualizar"),
            .nomeBotaoPdf = QStringLiteral("btnExportarPDF"),
            .comExcel = comExcel,
            .semMargem = true,
            .erroComSuporte = true,
            .tamanho = {1024, 680},
            .identidade = {}};
}

TAparenciaRelatorio TAparenciaRelatorio::administracao(TIdentidadeRelatorio identidade)
{
    return {.nomePaginas = QStringLiteral("pgcRelatorio"),
            .textoVisualizar = QStringLiteral("Visualizar relatório"),
            .nomeBotaoPdf = QStringLiteral("btnPDF"),
            .comExcel = false,
            .semMargem = false,
            .erroComSuporte = false,
            .tamanho = {1000, 680},
            .identidade = std::move(identidade)};
}

Tfrm_RelatorioBase::Tfrm_RelatorioBase(const TAmbienteCadastro& ambiente, TAparenciaRelatorio aparencia, QWidget* parent)
    : Tfrm_FormBasicoBotoes(ambiente.seguranca, ambiente.nomeSistema, parent),
      FAmbiente(ambiente),
      FAparencia(std::move(aparencia))
{
    btnVisualizar = adicionarBotaoTop(QStringLiteral("btnVisualizar"), FAparencia.textoVisualizar);
    btnImprimir = adicionarBotaoTop(QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"));
    btnExportarPDF = adicionarBotaoTop(FAparencia.nomeBotaoPdf, QStringLiteral("PDF"));
    // Created only for screens with Excel, which is why the pointer is tested before it is
    // connected below.
    if (FAparencia.comExcel) btnExportarExcel = adicionarBotaoTop(QStringLiteral("btnExportarExcel"), QStringLiteral("Excel"));

    auto* layout = new QVBoxLayout(pnlConteudo);
    if (FAparencia.semMargem) layout->setContentsMargins(0, 0, 0, 0);
    pgcPrincipal = new QTabWidget(pnlConteudo);
    pgcPrincipal->setObjectName(FAparencia.nomePaginas);
    tabFiltro = new QWidget(pgcPrincipal);
    tabFiltro->setObjectName(QStringLiteral("tabFiltro"));
    tabResultado = new QWidget(pgcPrincipal);
    tabResultado->setObjectName(QStringLiteral("tabResultado"));
    auto* lResultado = new QVBoxLayout(tabResultado);
    lResultado->setContentsMargins(0, 0, 0, 0);
    frxPreview = new rp::ReportPreview(tabResultado);
    // The window's own print and PDF buttons serve both tabs; the preview's would repeat them.
    frxPreview->setOutputButtonsVisible(false);
    frxPreview->setObjectName(QStringLiteral("frxPreview"));
    // Shown while the data is read, which holds the window's thread.
    lblLendoDados = new QLabel(QStringLiteral("Lendo os dados do relatório..."), tabResultado);
    lblLendoDados->setObjectName(QStringLiteral("lblLendoDados"));
    lblLendoDados->setAlignment(Qt::AlignCenter);
    lblLendoDados->setMargin(8);
    lblLendoDados->hide();
    lResultado->addWidget(lblLendoDados);
    lResultado->addWidget(frxPreview);
    pgcPrincipal->addTab(tabFiltro, QStringLiteral("Filtro"));
    pgcPrincipal->addTab(tabResultado, QStringLiteral("Resultado"));
    layout->addWidget(pgcPrincipal);

    // Held as a function so that the way of choosing the file can be replaced. A cancelled dialog
    // answers an empty name, which exportarExcel takes as "do nothing".
    FEscolhaArquivo = [this] {
        QFileDialog dialogo(this, QStringLiteral("Exportar para Excel"), QString(), QStringLiteral("Excel (*.xls)"));
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        dialogo.setDefaultSuffix(QStringLiteral("xls"));
        return dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty() ? dialogo.selectedFiles().first() : QString();
    };

    // Connected after the tabs were added, because adding the first one already changes the
    // current index. From here on, each switch to the result tab rebuilds the report, whether by a
    // click or through ativarResultado.
    connect(pgcPrincipal, &QTabWidget::currentChanged, this, [this](int indice) {
        if (pgcPrincipal->widget(indice) == tabResultado) atualizarResultado();
    });
    connect(btnVisualizar, &QPushButton::clicked, this, &Tfrm_RelatorioBase::visualizar);
    connect(btnImprimir, &QPushButton::clicked, this, &Tfrm_RelatorioBase::imprimir);
    connect(btnExportarPDF, &QPushButton::clicked, this, &Tfrm_RelatorioBase::exportarPdf);
    if (btnExportarExcel) connect(btnExportarExcel, &QPushButton::clicked, this, &Tfrm_RelatorioBase::exportarExcel);
    resize(FAparencia.tamanho);
}

void Tfrm_RelatorioBase::execute() { exec(); }

void Tfrm_RelatorioBase::showEvent(QShowEvent* event)
{
    Tfrm_FormBasicoBotoes::showEvent(event);
    // The setup below runs once, at the first show that the rights test lets through.
    if (FAberto || fechandoSemPermissao()) return;
    FAberto = true;
    if (const QScreen* tela = screen()) move(tela->availableGeometry().topLeft());
    setWindowState(windowState() | Qt::WindowMaximized);
    pgcPrincipal->setCurrentWidget(tabFiltro);
    try {
        // A failure is shown here because Qt does not support exceptions leaving an event handler.
        // The window stays open, and as FAberto is already set the filters are not loaded again at
        // a later show.
        abrirFiltros();
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
}

void Tfrm_RelatorioBase::mostrarErro(const std::exception& e) const
{
    const QString texto = qv::textoFalha(e);
    if (FAparencia.erroComSuporte)
        TFuncoes::msgErroOK(texto + QStringLiteral("\r") + TFuncoes::getMsgContateSuporte());
    else
        qv::ui::showMessage(qv::ui::MsgKind::Error, qv::ui::MsgButtons::Ok, texto);
}

bool Tfrm_RelatorioBase::atualizarResultado()
{
    if (FOcupado) return false;
    // Restores the flag on every way out, exceptions included; otherwise one failed report would
    // leave all the buttons dead.
    const QScopedValueRollback<bool> ocupado(FOcupado, true);
    // A refused rebuild must not leave the pages of other filters on show.
    frxPreview->setReport({});
    try {
        std::optional<rp::Report> relatorio;
        {
            // The cursor and the label belong to this inner block, so both are gone before the
            // progress window opens, and also when the read throws.
            qv::ui::BusyCursor espera;
            lblLendoDados->show();
            const auto esconder = qScopeGuard([this] { lblLendoDados->hide(); });
            // Laid out and painted now: the read that follows holds the thread.
            tabResultado->layout()->activate();
            tabResultado->repaint();
            relatorio = montarRelatorio();
        }
        // An empty optional means the screen declined to build, for instance after periodoFiltro
        // refused the dates. The preview was cleared above and stays empty.
        if (!relatorio) return false;
        TAndamento andamento(this, QStringLiteral("Montando o relatório..."), true);
        // prepare finishes before setReport is called, so an error or a cancel midway leaves the
        // preview empty rather than half filled.
        frxPreview->setReport(relatorio->prepare([&andamento](int feitos, int total) { andamento.passo(feitos, total); }));
        return true;
    } catch (const TAndamentoCancelado&) {
        // A cancel ends quietly: this handler stands before the general one, which would show a
        // message.
        return false;
    } catch (const std::exception& e) {
        mostrarErro(e);
        return false;
    }
}

void Tfrm_RelatorioBase::ativarResultado()
{
    // Becoming active rebuilds it; an active tab keeps the report already prepared.
    pgcPrincipal->setCurrentWidget(tabResultado);
}

void Tfrm_RelatorioBase::visualizar()
{
    if (FOcupado) return;
    // Setting a tab that is already current emits no currentChanged, so the rebuild is called
    // directly; in the other case the switch itself triggers it.
    if (pgcPrincipal->currentWidget() == tabResultado) atualizarResultado();
    else ativarResultado();
}

void Tfrm_RelatorioBase::imprimir()
{
    if (FOcupado) return;
    // The signal is handled within this call, so when the tab changes the report has already been
    // rebuilt when the next line asks for rows.
    ativarResultado();
    if (!temLinhas()) return;
    gerarSaida(QStringLiteral("Imprimindo o relatório..."), [this] { frxPreview->print(); });
}

void Tfrm_RelatorioBase::exportarPdf()
{
    if (FOcupado) return;
    ativarResultado();
    gerarSaida(QStringLiteral("Gravando o PDF do relatório..."), [this] { frxPreview->exportPdf(); });
}

void Tfrm_RelatorioBase::gerarSaida(const QString& texto, const std::function<void()>& saida)
{
    const QScopedValueRollback<bool> ocupado(FOcupado, true);
    // Shown from the first page on, after the printer or file dialog.
    std::optional<TAndamento> andamento;
    // The callback holds references to local variables, so it is valid only while this method
    // runs. The progress window is created at its first call, since one opened earlier would be up
    // together with the dialog.
    frxPreview->setOutputProgress([this, &andamento, &texto](int feitos, int total) {
        if (!andamento) andamento.emplace(this, texto, false);
        andamento->passo(feitos, total);
    });
    // Declared after andamento and therefore destroyed first: the preview lets go of the callback
    // before the variables it refers to disappear, even if the output throws.
    const auto desligar = qScopeGuard([this] { frxPreview->setOutputProgress({}); });
    saida();
}

void Tfrm_RelatorioBase::exportarExcel()
{
    if (FOcupado || !temLinhas()) return;
    // Held while the file dialog is open too, so no other output can begin behind it.
    const QScopedValueRollback<bool> ocupado(FOcupado, true);
    const QString arquivo = FEscolhaArquivo ? FEscolhaArquivo().trimmed() : QString();
    if (arquivo.isEmpty()) return;
    try {
        // Ends with the try block, so the busy cursor is released before an error message is
        // shown.
        qv::ui::BusyCursor espera;
        gravarExcel(arquivo);
    } catch (const qv::XlsWriteError& e) {
        mostrarErro(e);
    }
}

// Builds the heading and footer shared by the reports; the caller adds the rest. The texts made
// with rp::var refer to the variables set here by name, so both spellings must stay equal.
rp::Report Tfrm_RelatorioBase::novoRelatorio(const QString& titulo) const
{
    const TIdentidadeRelatorio& identidade = FAparencia.identidade;
    rp::Report r;
    r.setVariable(QStringLiteral("nm_sistema"), identidade.nomeSistema);
    r.setVariable(QStringLiteral("de_empresa"), qv::relatorios::empresaRelatorio(FAmbiente.db));
    // Set only on screens that created the period fields. A field without a date passes a null
    // QDate.
    if (dtInicio) r.setVariable(QStringLiteral("dh_periodoinicial"), dtInicio->data().value_or(QDate()));
    if (dtFinal) r.setVariable(QStringLiteral("dh_periodofinal"), dtFinal->data().value_or(QDate()));

    // The right 50 mm are kept for the issue time. With 190 mm of content and a logo, x is 32 and
    // the title gets 190 - 50 - 32 = 108 mm; without a logo it starts at 0 and gets 140.
    const double largura = r.page.contentSizeMm().width();
    r.title.height = 22;
    // Joined without a separator, so the folder must end in one: "conf/" gives "conf/logo.jpg".
    const QString logo = identidade.pastaConf + QStringLiteral("logo.jpg");
    // The folder is tested first because an empty one would leave just "logo.jpg", which would be
    // looked up in the working directory.
    const bool comLogo = !identidade.pastaConf.isEmpty() && QFile::exists(logo);
    if (comLogo) r.title.image({0, 0, 30, 18}, QImage(logo));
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

std::optional<qv::relatorios::TPeriodo> Tfrm_RelatorioBase::periodoFiltro()
{
    // Both date fields must exist by now, through adicionarPeriodo or filtroPeriodoOperador, as
    // they are dereferenced below. Each refusal tells the user why and answers an empty optional.
    if (!qv::ui::datasValidas({{dtInicio, QStringLiteral("Data início")}, {dtFinal, QStringLiteral("Data final")}}))
        return std::nullopt;
    const auto inicio = dtInicio->data();
    const auto final = dtFinal->data();
    // Both ends are required, so a period left open on either side is refused.
    if (!inicio || !final) {
        qv::ui::showMessage(qv::ui::MsgKind::Warning, qv::ui::MsgButtons::Ok,
                            QStringLiteral("Informe a data início e a data final (dd/mm/aaaa)."));
        return std::nullopt;
    }
    // Equal dates pass and give a one-day period: 10/05 to 10/05 is accepted, 11/05 to 10/05 is
    // not.
    if (*inicio > *final) {
        qv::ui::showMessage(qv::ui::MsgKind::Warning, qv::ui::MsgButtons::Ok,
                            QStringLiteral("A data início deve ser anterior ou igual à data final."));
        return std::nullopt;
    }
    return qv::relatorios::TPeriodo{*inicio, *final};
}

qv::ui::EditorData* Tfrm_RelatorioBase::campoData(const QString& nome)
{
    auto* campo = new qv::ui::EditorData(tabFiltro);
    campo->setObjectName(nome);
    campo->setMaximumWidth(160);
    return campo;
}

std::optional<QDate> Tfrm_RelatorioBase::data(const qv::ui::EditorData* campo) { return campo->data(); }

QFormLayout& Tfrm_RelatorioBase::filtros()
{
    // The form layout is created at first use. A widget takes a single layout, so a screen that
    // lays out tabFiltro with its own must not call this as well.
    if (!FFiltros) {
        auto* lFiltro = new QVBoxLayout(tabFiltro);
        FFiltros = new QFormLayout();
        FFiltros->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
        lFiltro->addLayout(FFiltros);
        lFiltro->addStretch(1);
    }
    return *FFiltros;
}

void Tfrm_RelatorioBase::adicionarPeriodo()
{
    // Kept in the members that periodoFiltro and novoRelatorio read, so adding the period here is
    // enough for both.
    dtInicio = campoData(QStringLiteral("dtInicio"));
    dtFinal = campoData(QStringLiteral("dtFinal"));
    filtros().addRow(QStringLiteral("Data início"), dtInicio);
    filtros().addRow(QStringLiteral("Data final"), dtFinal);
}

QComboBox* Tfrm_RelatorioBase::adicionarLista(const QString& nome, const QString& rotulo, const QString& nomeLimpar)
{
    auto* linha = new QHBoxLayout();
    auto* combo = novaLista(tabFiltro, nome, 320);
    auto* limpar = new QPushButton(QStringLiteral("Limpar"), tabFiltro);
    limpar->setObjectName(nomeLimpar);
    limpar->setToolTip(QStringLiteral("Limpar filtro"));
    linha->addWidget(combo);
    linha->addWidget(limpar);
    linha->addStretch(1);
    // The row was created without a parent; addRow makes the form layout its owner and gives the
    // row its label.
    filtros().addRow(rotulo, linha);
    ligarLimpar(limpar, combo);
    return combo;
}

// Answers the box to place in a layout and hands back the two controls through the reference
// parameters. The object names come from nome: "Operador" gives cbxOperador and btnLimparOperador.
QWidget* Tfrm_RelatorioBase::lista(QComboBox*& combo, QToolButton*& limpar, const QString& nome)
{
    auto* caixa = new QWidget(tabFiltro);
    auto* l = new QHBoxLayout(caixa);
    l->setContentsMargins(0, 0, 0, 0);
    combo = novaLista(caixa, QStringLiteral("cbx") + nome, 260);
    limpar = new QToolButton(caixa);
    limpar->setObjectName(QStringLiteral("btnLimpar") + nome);
    limpar->setText(QStringLiteral("✕"));
    limpar->setToolTip(QStringLiteral("Limpar"));
    l->addWidget(combo, 1);
    l->addWidget(limpar);
    ligarLimpar(limpar, combo);
    return caixa;
}

void Tfrm_RelatorioBase::filtroPeriodoOperador(QGridLayout* grade)
{
    dtInicio = campoData(QStringLiteral("edtDataInicio"));
    dtFinal = campoData(QStringLiteral("edtDataFinal"));
    // The date comes from the database connection rather than the local clock, and both ends start
    // on it, so the initial period is a single day.
    const QDate hoje = FAmbiente.db.getDataServidor();
    dtInicio->setData(hoje);
    dtFinal->setData(hoje);
    grade->addWidget(new QLabel(QStringLiteral("Data início"), tabFiltro), 0, 0);
    grade->addWidget(dtInicio, 0, 1, Qt::AlignLeft);
    grade->addWidget(new QLabel(QStringLiteral("Data final"), tabFiltro), 1, 0);
    grade->addWidget(dtFinal, 1, 1, Qt::AlignLeft);
    grade->addWidget(new QLabel(QStringLiteral("Operador"), tabFiltro), 2, 0);
    grade->addWidget(lista(cbxOperador, btnLimparOperador, QStringLiteral("Operador")), 2, 1);
    // Must follow the call to lista above, which is what sets cbxOperador.
    preencherLista(*cbxOperador, qv::relatorios::listaOperadores(FAmbiente.db));
}

void Tfrm_RelatorioBase::preencherLista(QComboBox& lista, const std::vector<TOpcaoLista>& opcoes)
{
    mostrarOpcoes(lista, linhasDasOpcoes(opcoes));
}

void Tfrm_RelatorioBase::preencherLista(QComboBox& lista, const std::vector<qv::relatorios::TOpcaoFiltro>& opcoes)
{
    mostrarOpcoes(lista, linhasDasOpcoes(opcoes));
}

// For lists with numeric keys: toLongLong turns a key that is not a number into 0, which would
// look like a real choice. Lists with text keys use escolhaChave.
std::optional<std::int64_t> Tfrm_RelatorioBase::escolhaId(const QComboBox& lista)
{
    if (lista.currentIndex() < 0) return std::nullopt;
    return lista.currentData().toLongLong();
}

std::optional<QString> Tfrm_RelatorioBase::escolhaChave(const QComboBox& lista)
{
    if (lista.currentIndex() < 0) return std::nullopt;
    return lista.currentData().toString();
}

QString Tfrm_RelatorioBase::textoEscolha(const QComboBox& lista)
{
    // The wording for "no filter", matching the empty optional that the two methods above give for
    // the same state.
    return lista.currentIndex() < 0 ? QStringLiteral("Todos") : lista.currentText();
}
