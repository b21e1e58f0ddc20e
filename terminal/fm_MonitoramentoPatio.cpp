/*
 * Shows the movements of one day that pass a radio-button filter, and sends them to the receipt
 * printer or to a paged preview. Both output buttons first go through consultar(), which reads
 * date and filter from the screen into qry_dados. The grid, the preview and the printed text draw
 * on that one query object, so they show the same rows. The constructor runs no query: the grid
 * gets its rows with the first print or preview. relatorio() lays out whatever was read last and
 * reads nothing anew.
 */
#include "terminal/fm_MonitoramentoPatio.h"

#include "backoffice/framework/dataset_table_model.h"
#include "backoffice/framework/fm_FormBase.h"
#include "backoffice/framework/grade_leitura.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "platform/error/error_text.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/report/report_preview.h"
#include "platform/ui/qt/editor_data.h"
#include "services/un_EmpresaRecibo.h"
#include "services/un_ImpressaoRecibos.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using qv::terminal::TFiltroMonitor;

// The database and the printing service are kept as references, so both must outlive the window.
// qry_dados is built on the same database.
Tfrm_MonitoramentoPatio::Tfrm_MonitoramentoPatio(TDBFuncoesFIB& db, TImpressaoRecibos& impressao, QWidget* parent)
    : QDialog(parent), m_db(db), m_impressao(impressao), qry_dados(db)
{
    setObjectName(QStringLiteral("frm_MonitoramentoPatio"));
    setWindowTitle(tituloJanela(parent, QStringLiteral("Relatório de monitoramento de patio")));

    cxDtFiltro = new qv::ui::EditorData(this);
    cxDtFiltro->setObjectName(QStringLiteral("cxDtFiltro"));

    auto* escolha = new QGroupBox(this);
    escolha->setObjectName(QStringLiteral("rgFiltro"));
    rbTodos = new QRadioButton(QStringLiteral("Todos"), escolha);
    rbTodos->setObjectName(QStringLiteral("rbTodos"));
    rbSomenteEntrada = new QRadioButton(QStringLiteral("Somente com entrada"), escolha);
    rbSomenteEntrada->setObjectName(QStringLiteral("rbSomenteEntrada"));
    rbSomenteSaida = new QRadioButton(QStringLiteral("Somenete com saída"), escolha);
    rbSomenteSaida->setObjectName(QStringLiteral("rbSomenteSaida"));
    rbTodos->setChecked(true);
    auto* opcoes = new QHBoxLayout(escolha);
    for (QRadioButton* r : {rbTodos, rbSomenteEntrada, rbSomenteSaida}) opcoes->addWidget(r);

    cxGrdDados = novaGradeLeitura(QStringLiteral("cxGrdDados"), this);
    m_modelo = new TDataSetTableModel(cxGrdDados);
    // The first string of each entry is the field name in the result set, the second the heading.
    // relatorio() uses the same three field names, so a renamed field has to change in both
    // places.
    m_modelo->setDataSet(&qry_dados.dataSet(), {{QStringLiteral("DH_ENTRADA"), QStringLiteral("Entrada"), {}},
                                                {QStringLiteral("DH_SAIDA"), QStringLiteral("Saída"), {}},
                                                {QStringLiteral("DE_PLACA"), QStringLiteral("Placa"), {}}});
    cxGrdDados->setModel(m_modelo);
    cxGrdDados->setWordWrap(false);
    // Widths are set after setModel(), because the header has no columns to size before that.
    // Columns 0 and 1 are the two date-time fields.
    cxGrdDados->setColumnWidth(0, 150);
    cxGrdDados->setColumnWidth(1, 150);

    const auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        // In a QDialog, push buttons are auto-default and Enter would click one of them. Switched
        // off, so Enter in the date field does not start a print.
        b->setAutoDefault(false);
        b->setMinimumHeight(32);
        return b;
    };
    auto* btnImprimir = botao("btnImprimir", QStringLiteral("Imprimir"));
    auto* btnVisualizar = botao("btnVisualizar", QStringLiteral("Visualizar"));
    auto* btnSair = botao("btnSair", QStringLiteral("Sair"));
    connect(btnImprimir, &QPushButton::clicked, this, &Tfrm_MonitoramentoPatio::imprimir);
    connect(btnVisualizar, &QPushButton::clicked, this, &Tfrm_MonitoramentoPatio::visualizar);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);

    auto* filtroLinha = new QHBoxLayout;
    filtroLinha->addWidget(new QLabel(QStringLiteral("Data:"), this));
    filtroLinha->addWidget(cxDtFiltro);
    filtroLinha->addWidget(escolha, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    for (QPushButton* b : {btnImprimir, btnVisualizar, btnSair}) botoes->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filtroLinha);
    layout->addWidget(cxGrdDados, 1);
    layout->addLayout(botoes);
    resize(640, 480);

    // The starting date is the server's, not this machine's clock. Both reads share one try: if
    // the date fails, the company row is not read either, and the window still opens after the
    // message.
    try {
        cxDtFiltro->setData(m_db.getDataHoraServidor().date());
        m_empresa = lerEmpresaRecibo(m_db, kEmpresa);
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
}

TFiltroMonitor Tfrm_MonitoramentoPatio::filtro() const
{
    if (rbSomenteEntrada->isChecked()) return TFiltroMonitor::SomenteComEntrada;
    if (rbSomenteSaida->isChecked()) return TFiltroMonitor::SomenteComSaida;
    return TFiltroMonitor::Todos;
}

// Reads the day again on each call, so a print or preview reflects the date and filter now on
// screen. Failures are passed on: the two callers turn them into a message.
void Tfrm_MonitoramentoPatio::consultar()
{
    try {
        const auto data = cxDtFiltro->data();
        // A missing date is thrown as an error too, so it takes the same way out as a database
        // failure and the query is not run.
        if (!data) throw qv::TextError(QStringLiteral("Informe a data (dd/mm/aaaa)."));
        qry_dados.consultar(*data, filtro());
    } catch (...) {
        // The grid is refreshed on failure as well, since the failed read may have changed the
        // data set under it. The exception then goes on to the caller.
        m_modelo->atualizar();
        throw;
    }
    m_modelo->atualizar();
}

void Tfrm_MonitoramentoPatio::imprimir()
{
    try {
        consultar();
        // The time handed over is the server's. A day without movements is passed on too, whereas
        // visualizar() stops there.
        m_impressao.imprimirMonitoramentoPatio(m_empresa, m_db.getDataHoraServidor(), qry_dados.movimentos());
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
}

// Text boxes are given as left, top, width, height: "Entrada" covers 0 to 50, "Saída" 55 to 105
// and "Placa" 110 to 150. Heading and detail boxes must keep the same left and width, or the
// columns no longer line up.
qv::report::PreparedReport Tfrm_MonitoramentoPatio::relatorio() const
{
    using namespace qv::report;
    Report r;
    r.title.height = 22;
    r.title.text({0, 0, 190, 7}, Expr(QStringLiteral("Relatório de monitoramento de patio")),
                 {.pointSize = 13, .bold = true, .align = Qt::AlignHCenter});
    r.title.text({0, 8, 190, 5}, Expr(m_empresa.nmEmpresa), {.pointSize = 9, .align = Qt::AlignHCenter});
    // The date is taken from the field as it stands now, not from the query. Call this right after
    // consultar(), as visualizar() does, or the heading may name another day than the rows.
    r.title.text({0, 14, 190, 5}, Expr(QStringLiteral("Data: ") + cxDtFiltro->text()),
                 {.pointSize = 9, .align = Qt::AlignHCenter});
    Section& s = r.addSection(std::make_shared<DataSetRows>(qry_dados.dataSet()));
    s.columnHeader.height = 7;
    s.columnHeader.text({0, 0, 50, 5}, Expr(QStringLiteral("Entrada")), {.bold = true});
    s.columnHeader.text({55, 0, 50, 5}, Expr(QStringLiteral("Saída")), {.bold = true});
    s.columnHeader.text({110, 0, 40, 5}, Expr(QStringLiteral("Placa")), {.bold = true});
    s.columnHeader.line({0, 6, 190, 6});
    s.detail.height = 5;
    s.detail.text({0, 0, 50, 5}, field(QStringLiteral("DH_ENTRADA"), QStringLiteral("dd/mm/yyyy hh:nn:ss")));
    s.detail.text({55, 0, 50, 5}, field(QStringLiteral("DH_SAIDA"), QStringLiteral("dd/mm/yyyy hh:nn:ss")));
    s.detail.text({110, 0, 40, 5}, field(QStringLiteral("DE_PLACA")));
    s.footer.height = 8;
    s.footer.line({0, 1, 190, 1});
    s.footer.text({0, 2, 190, 5}, Expr(QStringLiteral("Qtde: ")) + count(), {.bold = true, .align = Qt::AlignRight});
    r.pageFooter.height = 6;
    r.pageFooter.text({0, 0, 190, 5}, pageNumber() + Expr(QStringLiteral(" de ")) + totalPages(),
                      {.align = Qt::AlignRight});
    return r.prepare();
}

void Tfrm_MonitoramentoPatio::visualizar()
{
    try {
        consultar();
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
        return;
    }
    // With no rows there is no preview; the empty grid is the operator's answer.
    if (qry_dados.dataSet().isEmpty()) return;
    // The preview dialog lives on the stack and exec() blocks, so the preview widget and its
    // layout, being its children, are freed with it on return.
    QDialog previa(this);
    previa.setObjectName(QStringLiteral("frxRelatorio"));
    previa.setWindowTitle(windowTitle());
    auto* preview = new qv::report::ReportPreview(&previa);
    preview->setObjectName(QStringLiteral("previewRelatorio"));
    preview->setReport(relatorio());
    auto* layout = new QVBoxLayout(&previa);
    layout->addWidget(preview);
    previa.resize(900, 640);
    previa.exec();
}

namespace fm_MonitoramentoPatio {

void execute(TDBFuncoesFIB& db, TImpressaoRecibos& impressao, QWidget* parent)
{
    Tfrm_MonitoramentoPatio janela(db, impressao, parent);
    janela.exec();
}

}  // namespace fm_MonitoramentoPatio
