#pragma once
// A report screen: a "Filtro" tab with the screen's fields and a "Resultado" tab with the
// preview of its page report, rebuilt from the filters each time "Resultado" becomes the
// active tab; View, Print, PDF and (when the screen has one) Excel buttons.

#include "backoffice/framework/cadastro_ambiente.h"
#include "backoffice/framework/fm_FormBasicoBotoes.h"
#include "backoffice/framework/relatorios_pagina.h"
#include "platform/report/report.h"
#include "services/un_RelatoriosAdm.h"

#include <QDate>
#include <QSize>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
namespace qv::ui {
class EditorData;
}
class QFormLayout;
class QGridLayout;
class QTabWidget;
class QToolButton;
class TFuncoes;

namespace qv::report {
class ReportPreview;
}

// What the administration reports' frame shows beside the rows.
struct TIdentidadeRelatorio {
    QString nomeSistema;  // nm_sistema
    QString pastaConf;    // the installation's configuration folder, where "logo.jpg" may be
};

// From a program's utility object.
TIdentidadeRelatorio identidadeRelatorio(const TFuncoes& funcoes);

// How a family of report screens looks: component names, texts and size.
struct TAparenciaRelatorio {
    QString nomePaginas;
    QString textoVisualizar;
    QString nomeBotaoPdf;
    bool comExcel = false;
    bool semMargem = false;
    // Database errors also name who to contact.
    bool erroComSuporte = false;
    QSize tamanho;
    TIdentidadeRelatorio identidade;

    // The back-office screens.
    static TAparenciaRelatorio cadastro(bool comExcel);
    // The administration program's windows, framed by novoRelatorio.
    static TAparenciaRelatorio administracao(TIdentidadeRelatorio identidade);
};

class Tfrm_RelatorioBase : public Tfrm_FormBasicoBotoes {
public:
    Tfrm_RelatorioBase(const TAmbienteCadastro& ambiente, TAparenciaRelatorio aparencia, QWidget* parent = nullptr);

    // Modal; opens maximized on "Filtro".
    void execute();

    // Shows "Resultado": runs the query and prepares the report into the preview. While a
    // report is built, printed or written these do nothing (see atualizarResultado).
    void visualizar();
    void imprimir();
    void exportarPdf();
    void exportarExcel();

    // Asks for the worksheet's file name; "" when cancelled. Tests replace it.
    void setEscolhaArquivo(std::function<QString()> escolha) { FEscolhaArquivo = std::move(escolha); }
    qv::report::ReportPreview& preview() { return *frxPreview; }
    // Rebuilds the data from the filters and prepares the report into the preview. False
    // when a filter was refused or the database refused (the user has been told; the
    // preview is left empty), when the layout was cancelled, or when a report is being built
    // already. The data is read under the busy cursor; the layout shows its progress once it
    // lasts, handling the events between rows.
    bool atualizarResultado();
    // Whether a report is being built, printed or written.
    bool ocupado() const { return FOcupado; }

protected:
    // Called once, when the window is first shown: filter lists and the dates of today.
    virtual void abrirFiltros() {}
    // The screen's data from its filters, and the report over it; database errors are
    // thrown. None when a filter is refused (the user was told).
    virtual std::optional<qv::report::Report> montarRelatorio() = 0;
    virtual bool temLinhas() const { return true; }
    virtual void gravarExcel(const QString&) {}

    // The report with the administration frame: logo, title, "Emissão", company, system,
    // page numbers, and the variables every report reads.
    qv::report::Report novoRelatorio(const QString& titulo) const;
    // The two filter dates as a period; empty (with a message) when one is blank or no date, or
    // when the start is after the end.
    std::optional<qv::relatorios::TPeriodo> periodoFiltro();

    // Date fields; an empty one (when allowed) answers no date.
    qv::ui::EditorData* campoData(const QString& nome);
    static std::optional<QDate> data(const qv::ui::EditorData* campo);

    // Filter rows of a form on the "Filtro" tab, for screens that do not lay it out themselves.
    QFormLayout& filtros();
    // "Data início" and "Data final" rows.
    void adicionarPeriodo();
    // A list of options with a "Limpar" button that empties it, as a form row.
    QComboBox* adicionarLista(const QString& nome, const QString& rotulo, const QString& nomeLimpar);
    // A compact list ("cbx" + nome) with a clear button ("btnLimpar" + nome) beside it.
    QWidget* lista(QComboBox*& combo, QToolButton*& limpar, const QString& nome);
    // "Data início", "Data final" (today) and "Operador" in a grid of the filter tab, from row 0.
    void filtroPeriodoOperador(QGridLayout* grade);

    // Replaces the list's items, none chosen.
    static void preencherLista(QComboBox& lista, const std::vector<TOpcaoLista>& opcoes);
    static void preencherLista(QComboBox& lista, const std::vector<qv::relatorios::TOpcaoFiltro>& opcoes);
    // The key of the chosen option, none when empty.
    static std::optional<std::int64_t> escolhaId(const QComboBox& lista);
    static std::optional<QString> escolhaChave(const QComboBox& lista);
    // "Todos" or the chosen option's text.
    static QString textoEscolha(const QComboBox& lista);

    TAmbienteCadastro FAmbiente;
    QWidget* tabFiltro;
    QWidget* tabResultado;
    qv::ui::EditorData* dtInicio = nullptr;
    qv::ui::EditorData* dtFinal = nullptr;
    QComboBox* cbxOperador = nullptr;
    QToolButton* btnLimparOperador = nullptr;

    void showEvent(QShowEvent* event) override;

private:
    void ativarResultado();
    // Prints or writes the prepared report, its pages told in a progress window.
    void gerarSaida(const QString& texto, const std::function<void()>& saida);
    void mostrarErro(const std::exception& e) const;

    TAparenciaRelatorio FAparencia;
    QTabWidget* pgcPrincipal;
    QFormLayout* FFiltros = nullptr;
    qv::report::ReportPreview* frxPreview;
    QLabel* lblLendoDados;
    QPushButton* btnVisualizar;
    QPushButton* btnImprimir;
    QPushButton* btnExportarPDF;
    QPushButton* btnExportarExcel = nullptr;
    std::function<QString()> FEscolhaArquivo;
    bool FAberto = false;
    bool FOcupado = false;
};
