#pragma once
// Frame of the administration program's report windows: a "Filtro" page, a "Resultado" page
// with the prepared report's preview, and the buttons to view, print and save a PDF. A
// window adds its filters and defines its report from the rows of its query.

#include "backoffice/cadastro_ambiente.h"
#include "backoffice/fm_FormBasicoBotoes.h"
#include "platform/report/report.h"
#include "services/un_RelatoriosAdm.h"

#include <optional>

class QComboBox;
class QDateEdit;
class QFormLayout;
class QLineEdit;
class QTabWidget;
class TFuncoes;

namespace qv::report {
class ReportPreview;
}

// What every report shows beside its rows.
struct TIdentidadeRelatorio {
    QString nomeSistema;  // nm_sistema
    QString pastaConf;    // the installation's configuration folder, where "logo.jpg" may be
};

// From a program's utility object.
TIdentidadeRelatorio identidadeRelatorio(const TFuncoes& funcoes);

class Tfrm_RelatorioAdm : public Tfrm_FormBasicoBotoes {
public:
    Tfrm_RelatorioAdm(const TAmbienteCadastro& ambiente, TIdentidadeRelatorio identidade, QWidget* parent = nullptr);

    // Shows "Resultado": runs the query and prepares the report into the preview.
    void visualizar();
    void imprimir();
    void exportarPdf();

    qv::report::ReportPreview& preview() { return *frxPreview; }

protected:
    // Called once, when the window is first shown: filter lists and the dates of today.
    virtual void abrirFiltros() = 0;
    // The query with the filters and the report over its rows; database errors are thrown.
    // None when a filter is refused (the user was told).
    virtual std::optional<qv::report::Report> montarRelatorio() = 0;

    // The report with the common frame: logo, title, "Emissão", company, system, page
    // numbers, and the variables every report reads.
    qv::report::Report novoRelatorio(const QString& titulo) const;
    // The two filter dates as a period; empty (with a message) when the start is after the end.
    std::optional<qv::relatorios::TPeriodo> periodoFiltro();

    // Filter widgets on the "Filtro" page.
    QFormLayout& filtros() { return *FFiltros; }
    void adicionarPeriodo();
    // A list of options with a button that empties it.
    QComboBox* adicionarLista(const QString& nome, const QString& rotulo, const QString& nomeLimpar);
    static void preencherLista(QComboBox& lista, const std::vector<qv::relatorios::TOpcaoFiltro>& opcoes);
    // The key of the chosen option, none when empty.
    static std::optional<std::int64_t> escolhaId(const QComboBox& lista);
    static std::optional<QString> escolhaChave(const QComboBox& lista);
    // "Todos" or the chosen option's text.
    static QString textoEscolha(const QComboBox& lista);

    TAmbienteCadastro FAmbiente;
    TIdentidadeRelatorio FIdentidade;
    QDateEdit* dtInicio = nullptr;
    QDateEdit* dtFinal = nullptr;
    QTabWidget* pgcRelatorio;
    QWidget* tabFiltro;
    QWidget* tabResultado;

    void showEvent(QShowEvent* event) override;

private:
    void paginaMudou(int indice);

    QFormLayout* FFiltros;
    qv::report::ReportPreview* frxPreview;
    QPushButton* btnVisualizar;
    QPushButton* btnImprimir;
    QPushButton* btnPDF;
    bool FAberto = false;
};
