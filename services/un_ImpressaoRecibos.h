#pragma once
// The terminal's printing: each operation builds its document, tests that the printer is
// active (an inactive one is activated once more; "Sem impressora ativa." when it still
// fails, nothing printed), prints its copies and, for
// the tickets and receipts, ends with a 1000 ms pause that runs no event loop, so no card
// event or timer can start another operation inside it.
//
// Print after the entry or exit is committed: a printing error (qv::escpos::ErroImpressora)
// reaches the caller to be shown, and the movement stays written; nothing here retries a copy.

#include "services/un_DocumentosImpressora.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace qv::escpos {
class Impressora;
}

// The document of a saved operation that did not print.
enum class TDocumentoNaoImpresso { TicketEntrada, ReciboSaida };

// What the operator reads then: the operation is saved, the printer's cause, and how to
// print the document again.
QString msgImpressaoFalhou(TDocumentoNaoImpresso documento, const QString& causa);

class TImpressaoRecibos {
public:
    using Pausa = std::function<void(std::chrono::milliseconds)>;

    // The printer must outlive this object. The pause blocks the calling thread.
    explicit TImpressaoRecibos(qv::escpos::Impressora& impressora, Pausa pausa = pausaBloqueante);

    // Entry ticket of a casual customer: NU_VIASTICKETENTRADA copies (0 prints nothing).
    void imprimirTicketEntrada(const TEmpresaRecibo& empresa, const TReciboEntrada& recibo,
                               const TOpcoesCodBarras& codBarras, int copias);
    // Entry ticket of a monthly customer: QTDEVIASRECIBOENTRADA copies.
    void imprimirTicketEntradaMensalista(const TEmpresaRecibo& empresa, const TReciboEntrada& recibo, int copias);
    // Exit receipt: NU_VIASTICKETSAIDA copies, the cash drawer opened after each when
    // usaGaveta (PRINT GAVETA).
    void imprimirReciboSaida(const TEmpresaRecibo& empresa, const TReciboSaida& recibo,
                             const TComplementoReciboSaida& complemento, int copias, bool usaGaveta);
    // Exit receipt of a monthly customer: QTDEVIASRECIBOSAIDA copies.
    void imprimirReciboSaidaMensalista(const TEmpresaRecibo& empresa, const TReciboSaida& recibo,
                                       bool registraSaidaBaixa, int copias);
    // Reprint of a patio vehicle's entry ticket, one copy, no pause.
    void reimprimirTicket(const TEmpresaRecibo& empresa, const TTicketPatio& ticket, const TOpcoesCodBarras& codBarras);
    // Reprint of a movement's receipt, one copy; nothing when it could not be read. Ends
    // with the pause in every case.
    void reimprimirReciboMovto(const TEmpresaRecibo& empresa, const std::optional<TReciboMovto>& recibo,
                               const TOpcoesCodBarras& codBarras);
    // List of the vehicles without exit, one copy, no pause.
    void imprimirRelatorioPatio(const TEmpresaRecibo& empresa, const std::vector<TVeiculoPatio>& veiculos);
    // The patio monitor's text, one copy.
    void imprimirMonitoramentoPatio(const TEmpresaRecibo& empresa, const QDateTime& agoraServidor,
                                    const std::vector<TMovimentoMonitor>& movimentos);
    // The raw test page as a raw job "Minha impressão" on the CUPS queue PRINT PRINTNAME;
    // "Impressora não encontrada" when it cannot be sent.
    void imprimirPaginaTeste(const QString& nomeImpressora, const QDateTime& agoraServidor);

    static void pausaBloqueante(std::chrono::milliseconds duracao);

private:
    // False, after the message, when the printer is inactive and cannot be activated.
    bool impressoraAtiva() const;
    void imprimirCopias(const QString& documento, int copias, bool abrirGaveta);
    int colunas() const;

    qv::escpos::Impressora& m_impressora;
    Pausa m_pausa;
};
