#pragma once
// The exit page of the terminal's main window: the stay and its price over the hour bands,
// an agreement, the payments, the customer data, and "BAIXAR", which settles the exit
// through TBaixaSaida and then prints the receipt and opens the gate.

#include "services/payment_grid.h"
#include "services/un_BaixaSaida.h"
#include "services/un_SaidaTerminal.h"
#include "services/voran_price.h"
#include "terminal/fm_DadosCliente.h"
#include "terminal/fm_main.h"

#include <chrono>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class TFuncoesCaixa;
class TFuncoesFaturamento;
class TQVP_FuncoesVORAN;

struct TDependenciasSaida {
    TQVFSecSistema& segSistema;
    QString nomeSistema;
    TDBFuncoesFIB& db;
    const TFuncoes& funcoes;
    TParametros& parametros;
    TFuncoesFinanceiro& financeiro;
    TFuncoesFaturamento& faturamento;
    TFuncoesCaixa& caixa;
    TFuncoesAcesso& acesso;
    TQVP_FuncoesVORAN& voran;
    // The wait before the card is read again; blocking unless given.
    std::function<void(std::chrono::milliseconds)> esperaCartao;
    // The customer dialog; the real one unless given.
    std::function<bool(TDadosClienteSaida&)> dadosCliente;
};

class TSaidaPagina final : public QObject, public TSaidaMain {
public:
    static inline const QString kMsgNaoLocalizado = QStringLiteral("Recibo não localizado.");
    static inline const QString kMsgConvenioInvalido = QStringLiteral("NÚMERO DE CONVÊNIO INVALIDO.");
    static inline const QString kMsgSemFaixas =
        QStringLiteral("Não existem faixas de horário cadastradas para a categoria selecionanda.\r");
    static inline const QString kMsgSemCartao =
        QStringLiteral("Sem cartão sobre a leitora, coloque o cartão e teste novamente.");

    // Builds the page's controls into the window's exit page.
    TSaidaPagina(Tfrm_main& janela, TDependenciasSaida dependencias);

    void prepararSaida(Tfrm_main& janela) override;
    void limparTela(Tfrm_main& janela) override;
    void carregarFormasPGTO(Tfrm_main& janela) override;

    // The operator's actions, as the controls run them.
    void validarConvenio();
    void addFormaPGTO();
    void registrarSaida();
    void exibirDadosCliente();

    const qv::PaymentGrid& pagamentos() const { return m_pagamentos; }

private:
    void montarTela(QWidget& pagina);
    void calcularValor();
    void exibirValores();
    void exibirPagamentos();
    // The payment method with ID 1 (cash), else the first.
    void selecionarDinheiro();
    void lerContrato();
    // Receipt, gate and reset after the commit; a printing failure is shown and the rest
    // goes on.
    void concluirSaida(const qv::terminal::TBaixaFeita& feita);
    qv::terminal::TBaixa baixaAtual() const;
    bool tentarCartao();
    static QString reais(qv::Currency valor);
    bool cartaoPerdido() const;

    Tfrm_main& m_janela;
    TDependenciasSaida m_dep;
    qv::terminal::TConsultaSaida m_consulta;
    qv::terminal::TBaixaSaida m_baixa;
    std::vector<qv::PaymentMethod> m_formas;

    // The exit in hand.
    std::optional<qv::terminal::TMovtoSaida> m_movto;
    QString m_cartao;  // the card of the passage, empty for a plate or ticket
    QDateTime m_dhSaida;
    qv::VoranPrice m_preco;
    QString m_codCategoria;
    int m_numConvenio = 0;
    QString m_codCategConvenio;
    QString m_descConvenio;
    QString m_codProduto;
    qv::PaymentGrid m_pagamentos;
    TDadosClienteSaida m_cliente;
    std::optional<qv::terminal::TContratoVeiculo> m_contrato;

    QWidget* pnlTempo = nullptr;
    QLabel* lblEntrada = nullptr;
    QLabel* lblSaida = nullptr;
    QLabel* lblTempo = nullptr;
    QLabel* lblLiberado = nullptr;
    QWidget* pnlConvenio = nullptr;
    QLineEdit* cxEdtNumConvenio = nullptr;
    QLabel* lblConvenio = nullptr;
    QWidget* pnlValores = nullptr;
    QLabel* cxEdtValSubTotal = nullptr;
    QLabel* cxEdtValorReceber = nullptr;
    QLabel* cxEdtTroco = nullptr;
    QComboBox* cxLkpCmbFormaPGTO = nullptr;
    QLineEdit* cxCurValorFormaPGTO = nullptr;
    QPushButton* btnAddFormaPGTO = nullptr;
    QTableWidget* grdFormaPGTO = nullptr;
    QLabel* ImageAcesso_01 = nullptr;
    QWidget* pnlMensalista = nullptr;
    QPushButton* btnBaixar = nullptr;
    QPushButton* btnCliente = nullptr;
};
