#pragma once
// The general register screen: the figures of every operator register under it, its operator
// registers and notes, the close of the general register, the thermal closing text and the
// RPS batch. Figures, close and batch are the services'; this window shows them.

#include "backoffice/cash/fm_FechamentoCaixa.h"
#include "backoffice/cash/grades_fechamento.h"
#include "backoffice/framework/cadastro_ambiente.h"
#include "backoffice/framework/fm_FormBasicoBotoes.h"
#include "backoffice/framework/relatorios_pagina.h"
#include "services/un_FechamentoCaixa.h"
#include "services/un_TextoFechamentoCaixa.h"

#include <array>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QTabWidget;
class QTableWidget;
class TFuncoes;
class TFuncoesFinanceiro;

namespace qv::escpos {
class Impressora;
}

// What the screen needs beyond the environment.
struct TDependenciasCaixaGeral {
    TFuncoesFinanceiro& financeiro;
    qv::escpos::Impressora* impressora = nullptr;
    // The installation's data folder; the batch goes into its "ArquivosXML".
    std::function<QString()> pastaDados;
    // The municipal NFS-e namespace address of the batch files.
    std::function<QString()> namespaceNfse;
    // Whether service invoices are in use (the "NFS-e" tab and menu).
    std::function<bool()> usaNFS;
    // Opens the closing screen of an operator register; absent: the double click does nothing.
    std::function<void(const QString& codCaixaOperador)> fechamentoCaixa;
    // The registration of a new general register.
    std::function<void()> novoCaixaGeral;
    // The opening of an operator register inside that general register.
    std::function<void(const QString& codCaixaGeral)> novoCaixaOperador;
    // The general register search; the chosen key, empty when none.
    std::function<QString()> pesquisar;
    // Edits a user's note; true when it changed.
    std::function<bool(std::int64_t codAnotacao)> alterarAnotacao;
    // The head of the page report (system line, company, logo); absent: the company only.
    std::function<TCabecalhoRelatorio()> cabecalhoRelatorio = {};
    // Where the page report's PDF goes; "" when the user cancels. Absent: a save dialog.
    std::function<QString()> arquivoPdf = {};
};

class Tfrm_CaixaGeral : public Tfrm_FormBasicoBotoes {
public:
    Tfrm_CaixaGeral(const TAmbienteCadastro& ambiente, TDependenciasCaixaGeral dep, QWidget* parent = nullptr);

    // Loads the current general register and shows the screen modally.
    void execute();
    // Loads a general register by key; a blank key changes nothing.
    void carregar(const QString& prCodCaixaGeral);
    void recarregar() { carregar(FCodCaixaGeral); }

    void fecharCaixa();
    void imprimir();
    // The page report: rereads the figures, then previews it or writes it to PDF.
    void visualizar();
    void exportarPdf();
    qv::report::Report relatorioPagina();
    void gerarLote();
    void abrirCaixaOperador(int linha);
    // A double click on a note: a note of the system is refused, a user's note edited.
    void alterarAnotacao(int linha);
    void abrirNovoCaixaGeral();
    void abrirNovoCaixaOperador();
    // Loads the general register chosen in the search, when one is chosen.
    void pesquisar();
    // Rereads the pages whose data is of another general register, or not read yet.
    void atualizarAbas();

    const QString& codCaixaGeral() const { return FCodCaixaGeral; }
    QString textoImpressao();

    // The pages that read their data when shown, in the order of the tabs.
    enum Aba { abaResumo, abaFaturamento, abaCaixas, abaAnotacoes, kAbasComDados };

private:
    void montarTela();
    // Reads the page's data for the shown general register and shows it.
    void carregarAba(int aba);
    void mostrarResumo();
    void mostrarFaturamento();
    void mostrarCaixas();
    void mostrarAnotacoes();
    // Every page read again, as the printed text needs them all.
    void recarregarTudo();

    TAmbienteCadastro FAmbiente;
    TDependenciasCaixaGeral FDep;
    TFechamentoCaixa FFechamento;
    TEmpresaRecibo FEmpresa;

    QString FCodCaixaGeral;
    QDateTime FAbertura;
    std::optional<QDateTime> FFechamentoGeral;
    QString FNumLote;
    TFigurasFechamento FFiguras;
    std::vector<TCaixaOperadorResumo> FCaixas;
    // The general register each page's data was read for; empty when not read.
    std::array<QString, kAbasComDados> FCarregadoPara;

    QTabWidget* pgcDados;
    QWidget* tabNFSe;
    QLabel* lblAbertura;
    QLabel* lblFechamento;
    qv::fechamento::PaginaContas FPgContas;
    qv::fechamento::PaginaFaturamento FPgFaturamento;
    QTableWidget* grdCaixasOperador;
    QTableWidget* grdAnotacoes;
    QLineEdit* edtNumLote;
    QCheckBox* chkAgruparRps;
    QPushButton* btnFecharCaixa;
    QPushButton* btnImprimir;
    QPushButton* btnPesquisar;
    QPushButton* btnVisualizar;
    QPushButton* btnExportarPDF;
    QAction* actGerarLote;
    QAction* actAbrirCaixaGeral;
    QAction* actAbrirCaixaOperador;
    QProgressDialog* prgLote = nullptr;
};

namespace fm_CaixaGeral {
// The screens the closing screen of an operator register opens from here, as the program's own
// closing screen opens them: notes, the movement launched by hand, the report head.
TTelasFechamentoCaixa telasFechamento(const TAmbienteCadastro& ambiente, const TFuncoes& funcoes);
void execute(const TAmbienteCadastro& ambiente, const TDependenciasCaixaGeral& dep, QWidget* parent = nullptr);
// From a program's menu: the program's cash functions, printer, data folder and settings.
void execute(const TAmbienteCadastro& ambiente, const TFuncoes& funcoes, QWidget* parent);
}  // namespace fm_CaixaGeral
