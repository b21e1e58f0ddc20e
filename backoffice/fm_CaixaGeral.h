#pragma once
// The general register screen: the figures of every operator register under it, its operator
// registers and notes, the close of the general register, the thermal closing text and the
// RPS batch. Figures, close and batch are the services'; this window shows them.

#include "backoffice/cadastro_ambiente.h"
#include "backoffice/fm_FormBasicoBotoes.h"
#include "services/un_FechamentoCaixa.h"
#include "services/un_TextoFechamentoCaixa.h"

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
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
    void gerarLote();
    void abrirCaixaOperador(int linha);

    const QString& codCaixaGeral() const { return FCodCaixaGeral; }
    QString textoImpressao();

private:
    void montarTela();
    void mostrar();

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

    QTabWidget* pgcDados;
    QWidget* tabNFSe;
    QLabel* lblAbertura;
    QLabel* lblFechamento;
    QLabel* lblReceitas;
    QLabel* lblDespesas;
    QLabel* lblTotal;
    QLabel* lblTotalPos;
    QLabel* lblTotalAvulso;
    QLabel* lblTotalFaturamento;
    QTableWidget* grdContas;
    QTableWidget* grdFormasPgto;
    QTableWidget* grdFaturamento;
    QTableWidget* grdPagantes;
    QTableWidget* grdCaixasOperador;
    QTableWidget* grdAnotacoes;
    QLineEdit* edtNumLote;
    QCheckBox* chkAgruparRps;
    QPushButton* btnFecharCaixa;
    QPushButton* btnImprimir;
    QAction* actGerarLote;
};

namespace fm_CaixaGeral {
void execute(const TAmbienteCadastro& ambiente, const TDependenciasCaixaGeral& dep, QWidget* parent = nullptr);
// From a program's menu: the program's cash functions, printer, data folder and settings.
void execute(const TAmbienteCadastro& ambiente, const TFuncoes& funcoes, QWidget* parent);
}  // namespace fm_CaixaGeral
