#pragma once
// A report screen: a "Filtro" tab with the screen's fields and a "Resultado" tab with the
// preview of its page report, rebuilt from the filters each time "Resultado" becomes the
// active tab; View, Print, PDF and (when the screen has one) Excel buttons.

#include "backoffice/cadastro_ambiente.h"
#include "backoffice/fm_FormBasicoBotoes.h"
#include "backoffice/relatorios_pagina.h"
#include "services/un_RelatoriosAdm.h"

#include <QDate>

#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QTabWidget;
class QToolButton;

namespace qv::report {
class ReportPreview;
}

class Tfrm_RelatorioBase : public Tfrm_FormBasicoBotoes {
public:
    Tfrm_RelatorioBase(const TAmbienteCadastro& ambiente, TCabecalhoRelatorio cabecalho, bool comExcel,
                       QWidget* parent = nullptr);

    // Maximized at the top-left corner, modal.
    void execute();

    void visualizar();
    void imprimir();
    void exportarPdf();
    void exportarExcel();

    // Asks for the worksheet's file name; "" when cancelled. Tests replace it.
    void setEscolhaArquivo(std::function<QString()> escolha) { FEscolhaArquivo = std::move(escolha); }
    qv::report::ReportPreview& preview() { return *frxPreview; }
    // Rebuilds the data from the filters and prepares the report into the preview. False
    // when the database refused (the user has been told; the preview keeps its pages).
    bool atualizarResultado();

protected:
    // The screen's data from its filters, and the report over it.
    virtual qv::report::Report montarRelatorio() = 0;
    virtual bool temLinhas() const { return true; }
    virtual void gravarExcel(const QString&) {}

    QWidget* tabFiltro;
    TAmbienteCadastro FAmbiente;
    TCabecalhoRelatorio FCabecalho;

    // Date fields; an empty one (when allowed) answers no date.
    QDateEdit* campoData(const QString& nome, bool podeFicarVazio);
    static std::optional<QDate> data(const QDateEdit* campo);
    // A list with a clear button beside it; the combo's item data holds the key.
    QWidget* lista(QComboBox*& combo, QToolButton*& limpar, const QString& nome);
    static QString chave(const QComboBox* combo);
    // Replaces the list's items, none chosen.
    static void preencherLista(QComboBox* combo, const std::vector<TOpcaoLista>& opcoes);
    static void preencherLista(QComboBox* combo, const std::vector<qv::relatorios::TOpcaoFiltro>& opcoes);
    // "Data início", "Data final" (today) and "Operador" in a grid of the filter tab, from row 0.
    void filtroPeriodoOperador(QGridLayout* grade);
    QDateEdit* edtDataInicio = nullptr;
    QDateEdit* edtDataFinal = nullptr;
    QComboBox* cbxOperador = nullptr;
    QToolButton* btnLimparOperador = nullptr;
    // "Todos" without an operator, else its login.
    QString textoOperador() const;
    std::optional<std::int64_t> operador() const;

private:
    void ativarResultado();

    QTabWidget* pgcPrincipal;
    qv::report::ReportPreview* frxPreview;
    QPushButton* btnVisualizar;
    QPushButton* btnImprimir;
    QPushButton* btnExportarPDF;
    QPushButton* btnExportarExcel = nullptr;
    std::function<QString()> FEscolhaArquivo;
};
