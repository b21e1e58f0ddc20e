#pragma once
// The closing screen of an operator register: its figures (accounts, payment methods,
// billing, payers, notes), the thermal closing text and the close itself. The figures and
// the close are TFechamentoCaixa's; this window shows them.

#include "backoffice/cash/grades_fechamento.h"
#include "backoffice/framework/cadastro_ambiente.h"
#include "backoffice/framework/fm_FormBasicoBotoes.h"
#include "backoffice/framework/relatorios_pagina.h"
#include "services/un_FechamentoCaixa.h"
#include "services/un_TextoFechamentoCaixa.h"

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;

namespace qv::escpos {
class Impressora;
}

// The screens the closing screen opens; each answers whether it changed something. An
// absent one does nothing.
struct TTelasFechamentoCaixa {
    std::function<bool(const QString& codCaixa)> novaAnotacao;
    std::function<bool(std::int64_t codAnotacao)> alterarAnotacao;
    std::function<bool(const QString& codCaixa)> lancarAcesso;
    // The head of the page report (system line, company, logo); absent: the company only.
    std::function<TCabecalhoRelatorio()> cabecalhoRelatorio = {};
};

class Tfrm_FechamentoCaixa : public Tfrm_FormBasicoBotoes {
public:
    Tfrm_FechamentoCaixa(const TAmbienteCadastro& ambiente, qv::escpos::Impressora* impressora, TTelasFechamentoCaixa telas,
                         QWidget* parent = nullptr);

    // Loads the register (empty key: none) and shows the screen modally.
    void execute(const QString& prCodCaixa);
    // Loads the register without showing the screen.
    void abrirCaixa(const QString& prCodCaixa);
    void carregar();

    void fecharCaixa();
    void imprimir();
    // The page report of the figures shown, in its preview window.
    void visualizar();
    qv::report::Report relatorioPagina();
    void novaAnotacao();
    void excluirAnotacao();
    void alterarAnotacao();
    void lancarAcesso();

    bool caixaAberto() const { return FCaixaAberto; }
    // After a print "Imprimir" rests this long (3000 ms) while the printer works through the
    // text; the screen keeps answering meanwhile.
    void setEsperaImpressao(int ms) { FEsperaImpressaoMs = ms; }
    // The text "Imprimir" sends, as the screen shows its figures now.
    QString textoImpressao();

private:
    void montarTela();
    void mostrarFiguras();
    void atualizarEstado();
    std::optional<TAnotacaoFechamento> anotacaoSelecionada() const;

    TAmbienteCadastro FAmbiente;
    qv::escpos::Impressora* FImpressora;
    TTelasFechamentoCaixa FTelas;
    TFechamentoCaixa FFechamento;
    TEmpresaRecibo FEmpresa;

    QString FCodCaixa;
    bool FCaixaAberto = false;
    int FEsperaImpressaoMs = 3000;
    std::optional<TCaixaOperadorResumo> FCaixa;
    TFigurasFechamento FFiguras;

    QTabWidget* pgcDados;
    QLabel* lblOperador;
    QLabel* lblAbertura;
    QLabel* lblFechamento;
    qv::fechamento::PaginaContas FPgContas;
    qv::fechamento::PaginaFaturamento FPgFaturamento;
    QTableWidget* grdAnotacoes;
    QPlainTextEdit* memAnotacao;
    QPushButton* btnFecharCaixa;
    QPushButton* btnImprimir;
    QPushButton* btnVisualizar;
    QPushButton* btnNovaAnotacao;
    QPushButton* btnExcluirAnotacao;
    QAction* actLancarAcesso;
};

namespace fm_FechamentoCaixa {
// The closing screen of register `prCodCaixa` (empty when the user has none open), modal.
void execute(const TAmbienteCadastro& ambiente, qv::escpos::Impressora* impressora, const TTelasFechamentoCaixa& telas,
             const QString& prCodCaixa);
}  // namespace fm_FechamentoCaixa
