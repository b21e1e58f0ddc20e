#pragma once
// The Gertec G2 driver: card terminals at an entry lane that connect to the service, send
// the card codes they read and show the answer. The terminals of every Gertec G2 equipment
// of the process are served by one listener per port, on a thread with its own event loop
// and its own database attachment, one socket event at a time, within a connection limit of
// its own and the command ports' limits of bytes of one text and idle time. A text is what a
// terminal sends before it pauses, however TCP cuts it.

#include "service/un_QVPEquipamento.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesVoran.h"
#include "services/un_QVPEquipParams_GertecBuscaPrecoG2.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class TCartoesGertec;
class TEscutaGertec;

namespace qv::gertec {

inline constexpr quint16 kPortaPadrao = 6500;
// Environment variable that moves the listener off 6500 (tests, a second service on a host).
inline constexpr char kVariavelPorta[] = "QUADRIVO_GERTEC_PORTA";

// The card codes of one read: the text trimmed must begin with "#"; each "#"-led part,
// trimmed and cut to 100 characters, that begins with a digit is a code. Terminals that
// read two cards quickly deliver "#123#456" in one read.
std::vector<QString> codigosRecebidos(const QString& texto);
// "#" + text + "|0" as the terminal's 8-bit characters.
QByteArray textoTerminal(const QString& texto);
// A received text as the access log shows it: cut, so that a flood stays one short line.
QString textoRecebidoLog(const QString& texto);

}  // namespace qv::gertec

class TQVPEquip_GertecBuscaPrecoG2 final : public TQVPEquipamento {
public:
    // The listener's port: QUADRIVO_GERTEC_PORTA when it holds a port number (0: any free
    // port, told in the access log), else 6500.
    static quint16 portaEscuta();

    explicit TQVPEquip_GertecBuscaPrecoG2(const TAmbienteServico& ambiente, quint16 porta = portaEscuta());
    ~TQVPEquip_GertecBuscaPrecoG2() override;

    // "555…" motorcycle, "666…" pick-up, anything else car.
    static TQVPTipoVeiculo getTipoVeiculo(const QString& codigo);

    // Checks the card read by a terminal of this lane and, at an entry lane, registers its
    // entry, with `linhaLog` (when not empty) as its access-log line, all in one transaction
    // on the listener's attachment; answers the text for the terminal's display. Throws when
    // the database fails (the terminal then gets no answer), after writing `linhaLog` on its
    // own.
    QString processarCartao(const QString& codigo, TCartoesGertec& cartoes, const QString& linhaLog) const;

    TQVPTipoAcao TipoAcao() const { return FTipoAcao; }
    // The port its listener got; 0 until it has one.
    quint16 portaEscutada() const { return FPortaEscutada.load(); }
    // How many times the driver has tried to open its port's listener so far.
    int tentativasEscuta() const { return FTentativasEscuta.load(); }
    // NU_IPEQUIPAMENTO of the set: the terminal of this equipment, allowed besides the
    // service's list and served with this lane's action; empty when not set.
    const QString& IPEquipamento() const { return FIPEquipamento; }

protected:
    void DoSetParams() override;
    // Joins the port's listener (opening it when the process has none), then pauses.
    void ciclo() override;
    void DoTerminate() override;

private:
    QString decidirCartao(qv::fb::Transaction& trans, const QString& codigo, TCartoesGertec& cartoes) const;
    void abrirEscuta();

    TQVPTipoAcao FTipoAcao = tacNenhuma;
    QString FLayoutCartaMoto;
    QString FLayoutCartaCarro;
    QString FLayoutCartaCaminhonete;
    QString FIPEquipamento;
    const quint16 FPorta;
    qv::TQVPEquipParams_GertecBuscaPrecoG2& FLocalParams;
    // Used on the driver's thread only; the listener lives while one of its drivers holds it.
    std::shared_ptr<TEscutaGertec> FServerSocket;
    TAvisoRepetido FErroEscuta;
    std::atomic<int> FTentativasEscuta{0};
    std::atomic<quint16> FPortaEscutada{0};
};
