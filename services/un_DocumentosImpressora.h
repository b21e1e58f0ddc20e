#pragma once
// The terminal's printed documents as tagged text for the receipt printer (see
// platform/escpos/tags.h), built from plain data: no database, no window. Every stored or
// typed value goes in escaped, so it prints as it reads and never as a printer command.

#include "platform/currency/currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The operating company as the documents' header shows it.
struct TEmpresaRecibo {
    QString nmEmpresa;
    QString nuCnpj;
    QString deLogradouro;
    QString deBairro;
    QString deCidade;
    QString nmSiglaUf;
};

// CONFIG.INI PRINT CODBARRAS / CODBARRASSAIDA and CODBAR TIPOCODBAR ("EAN13" or "CODE25").
struct TOpcoesCodBarras {
    bool imprimir = false;
    QString tipo = QStringLiteral("EAN13");
};

// One entry ticket (the entry receipt dataset).
struct TReciboEntrada {
    QString cdRecibo;
    QDateTime dhEntrada;
    QString deTabelaPreco;
    QString dePlaca;
    QString nuCnpj;
    QString nmCliente;
    QString nmMarcaModelo;
    QString nmCor;
    QString nuSmartcard;  // the ticket code printed as the bar code
    QString txObservacao;
};

// One exit receipt (the exit receipt dataset).
struct TReciboSaida {
    QString cdRecibo;
    QDateTime dhEntrada;
    QDateTime dhSaida;
    QString deTabelaPreco;
    QString dePlaca;
    QString dePermanencia;
    qv::Currency vlRecebido;
    QString nuCnpj;
    QString nmCliente;
    QString deLiberado;
    std::int64_t nuSmartcard = 0;
    QString nmCor;
    QString nmMarca;
    QString txObservacao;
};

// One row of the payment grid, in grid order.
struct TPagamentoRecibo {
    QString deFormaPgto;
    qv::Currency vlFormaPgto;
};

// What the exit receipt takes beside its dataset: payments, change, the RPS and the
// customer fields of the exit page, and the settings that shape it.
struct TComplementoReciboSaida {
    std::vector<TPagamentoRecibo> pagamentos;
    qv::Currency valorTotalTroco;
    bool usaNFS = false;
    QString numRPS;
    QString numSerieRPS;
    QString cpfCnpjCliente;
    QString nomeCliente;
    bool registraSaidaBaixa = false;  // FL_REGISTRA_SAIDA_BAIXA: print the exit time
    TOpcoesCodBarras codBarras;       // CODBARRASSAIDA
};

// A patio vehicle's entry as read back for a reprint.
struct TTicketPatio {
    QString handle25;
    QDateTime dhEntrada;
    QString dePlaca;
    QString nuSmartcard;
    QString txObservacao;
    QString deTabelaPreco;
    QString nmCor;
    QString nmModelo;
    QString nmMarca;
    bool usaMarcaModelo = false;  // FL_USA_MARCAMODELO
    bool usaCorVeiculo = false;   // FL_USA_COR_VEICULO
};

// A movement's exit receipt as read back for a reprint from the movement window.
struct TReciboMovto {
    QString handle25;
    QString dePlaca;
    QString nuSmartcard;
    QDateTime dhEntrada;
    QDateTime dhSaida;       // invalid when the movement has none
    QString dePermanencia;
    QDateTime dhLiberado;    // invalid when the movement has none
    QString deTabelaPreco;
    QString nmMarca;
    QString nmModelo;
    QString nmCor;
    qv::Currency vlTotal;
    std::vector<TPagamentoRecibo> pagamentos;  // by the payment method's order
    bool registraSaidaBaixa = false;  // FL_REGISTRA_SAIDA_BAIXA
    bool usaMarcaModelo = false;      // FL_USA_MARCAMODELO
    bool usaCorVeiculo = false;       // FL_USA_COR_VEICULO
};

// A vehicle without exit, for the patio list.
struct TVeiculoPatio {
    QString dePlaca;
    QDateTime dhEntrada;
    QString txObservacao;
};

// A movement of the patio monitor's query.
struct TMovimentoMonitor {
    QDateTime dhEntrada;
    std::optional<QDateTime> dhSaida;
    QString dePlaca;
};

// "-" (columns - 1) times, centred, with its line end.
QString linhaSeparadora(int colunas);
// Reset, then the company lines centred and the separator.
QString cabecalhoEmpresa(const TEmpresaRecibo& empresa, int colunas);

QString ticketEntrada(const TEmpresaRecibo& empresa, const TReciboEntrada& recibo,
                      const TOpcoesCodBarras& codBarras, int colunas);
QString ticketEntradaMensalista(const TEmpresaRecibo& empresa, const TReciboEntrada& recibo, int colunas);
QString reciboSaida(const TEmpresaRecibo& empresa, const TReciboSaida& recibo,
                    const TComplementoReciboSaida& complemento, int colunas);
QString reciboSaidaMensalista(const TEmpresaRecibo& empresa, const TReciboSaida& recibo,
                              bool registraSaidaBaixa, int colunas);
QString reimpressaoTicket(const TEmpresaRecibo& empresa, const TTicketPatio& ticket,
                          const TOpcoesCodBarras& codBarras, int colunas);
// The receipt the movement window reprints; the bar code (CODBARRASSAIDA) is the card number
// padded to 10 digits.
QString reciboMovto(const TEmpresaRecibo& empresa, const TReciboMovto& recibo, const TOpcoesCodBarras& codBarras,
                    int colunas);
QString relacaoPatio(const TEmpresaRecibo& empresa, const std::vector<TVeiculoPatio>& veiculos, int colunas);
QString monitoramentoPatio(const TEmpresaRecibo& empresa, const QDateTime& agoraServidor,
                           const std::vector<TMovimentoMonitor>& movimentos, int colunas);

// The raw test page: ESC/POS bytes sent as they are to the named printer.
QByteArray paginaTesteBruta(const QDateTime& agoraServidor);
