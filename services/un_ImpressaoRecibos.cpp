#include "services/un_ImpressaoRecibos.h"

#include "platform/escpos/erro.h"
#include "platform/escpos/impressora.h"
#include "platform/ui/msgbox.h"

#include <exception>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kPausaFinal{1000};

// Ends every ticket and receipt operation with the pause, printed or not.
class PausaAoSair {
public:
    explicit PausaAoSair(const TImpressaoRecibos::Pausa& pausa) : m_pausa(pausa) {}
    ~PausaAoSair()
    {
        if (std::uncaught_exceptions() == m_excecoes) m_pausa(kPausaFinal);
    }
    PausaAoSair(const PausaAoSair&) = delete;
    PausaAoSair& operator=(const PausaAoSair&) = delete;

private:
    const TImpressaoRecibos::Pausa& m_pausa;
    int m_excecoes = std::uncaught_exceptions();
};

}  // namespace

QString msgImpressaoFalhou(TDocumentoNaoImpresso documento, const QString& causa)
{
    switch (documento) {
    case TDocumentoNaoImpresso::TicketEntrada:
        return QStringLiteral("Entrada registrada, mas o ticket não foi impresso.\r%1\r"
                              "Para imprimir novamente, use a reimpressão de ticket na página do pátio.")
            .arg(causa);
    case TDocumentoNaoImpresso::ReciboSaida:
        return QStringLiteral("Saída registrada, mas o recibo não foi impresso.\r%1\r"
                              "Para imprimir novamente, use \"Reimprimir Recibo\" na tela de Movimento.")
            .arg(causa);
    }
    return causa;
}

TImpressaoRecibos::TImpressaoRecibos(qv::escpos::Impressora& impressora, Pausa pausa)
    : m_impressora(impressora), m_pausa(std::move(pausa))
{
}

void TImpressaoRecibos::pausaBloqueante(std::chrono::milliseconds duracao)
{
    std::this_thread::sleep_for(duracao);
}

bool TImpressaoRecibos::impressoraAtiva() const
{
    // A printer that was off at the window's show prints as soon as it is back.
    if (m_impressora.reativar()) return true;
    qv::ui::showMessage(qv::ui::MsgKind::Plain, qv::ui::MsgButtons::Ok, QStringLiteral("Sem impressora ativa."));
    return false;
}

int TImpressaoRecibos::colunas() const { return m_impressora.colunas(); }

void TImpressaoRecibos::imprimirCopias(const QString& documento, int copias, bool abrirGaveta)
{
    for (int i = 0; i < copias; ++i) {
        m_impressora.imprimir(documento);
        if (abrirGaveta) m_impressora.abrirGaveta();
    }
}

void TImpressaoRecibos::imprimirTicketEntrada(const TEmpresaRecibo& empresa, const TReciboEntrada& recibo,
                                              const TOpcoesCodBarras& codBarras, int copias)
{
    PausaAoSair pausa(m_pausa);
    if (!impressoraAtiva()) return;
    imprimirCopias(ticketEntrada(empresa, recibo, codBarras, colunas()), copias, false);
}

void TImpressaoRecibos::imprimirTicketEntradaMensalista(const TEmpresaRecibo& empresa, const TReciboEntrada& recibo,
                                                        int copias)
{
    PausaAoSair pausa(m_pausa);
    if (!impressoraAtiva()) return;
    imprimirCopias(ticketEntradaMensalista(empresa, recibo, colunas()), copias, false);
}

void TImpressaoRecibos::imprimirReciboSaida(const TEmpresaRecibo& empresa, const TReciboSaida& recibo,
                                            const TComplementoReciboSaida& complemento, int copias, bool usaGaveta)
{
    PausaAoSair pausa(m_pausa);
    if (!impressoraAtiva()) return;
    imprimirCopias(reciboSaida(empresa, recibo, complemento, colunas()), copias, usaGaveta);
}

void TImpressaoRecibos::imprimirReciboSaidaMensalista(const TEmpresaRecibo& empresa, const TReciboSaida& recibo,
                                                      bool registraSaidaBaixa, int copias)
{
    PausaAoSair pausa(m_pausa);
    if (!impressoraAtiva()) return;
    imprimirCopias(reciboSaidaMensalista(empresa, recibo, registraSaidaBaixa, colunas()), copias, false);
}

void TImpressaoRecibos::reimprimirTicket(const TEmpresaRecibo& empresa, const TTicketPatio& ticket,
                                         const TOpcoesCodBarras& codBarras)
{
    if (!impressoraAtiva()) return;
    m_impressora.imprimir(reimpressaoTicket(empresa, ticket, codBarras, colunas()));
}

void TImpressaoRecibos::reimprimirReciboMovto(const TEmpresaRecibo& empresa, const std::optional<TReciboMovto>& recibo,
                                              const TOpcoesCodBarras& codBarras)
{
    PausaAoSair pausa(m_pausa);
    if (!impressoraAtiva() || !recibo) return;
    m_impressora.imprimir(reciboMovto(empresa, *recibo, codBarras, colunas()));
}

void TImpressaoRecibos::imprimirRelatorioPatio(const TEmpresaRecibo& empresa, const std::vector<TVeiculoPatio>& veiculos)
{
    if (!impressoraAtiva()) return;
    m_impressora.imprimir(relacaoPatio(empresa, veiculos, colunas()));
}

void TImpressaoRecibos::imprimirMonitoramentoPatio(const TEmpresaRecibo& empresa, const QDateTime& agoraServidor,
                                                   const std::vector<TMovimentoMonitor>& movimentos)
{
    m_impressora.imprimir(monitoramentoPatio(empresa, agoraServidor, movimentos, colunas()));
}

void TImpressaoRecibos::imprimirPaginaTeste(const QString& nomeImpressora, const QDateTime& agoraServidor)
{
    try {
        auto porta = qv::escpos::abrirFilaCups(nomeImpressora, m_impressora.limites(), QStringLiteral("Minha impressão"));
        porta->escrever(paginaTesteBruta(agoraServidor));
        porta->concluir();
    } catch (const qv::escpos::ErroImpressora&) {
        qv::ui::showMessage(qv::ui::MsgKind::Plain, qv::ui::MsgButtons::Ok, QStringLiteral("Impressora não encontrada"));
    }
}
