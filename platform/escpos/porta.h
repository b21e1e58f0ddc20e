#pragma once
// Where the printer's bytes go. A port text names one of:
//   "/dev/..." character device (a terminal device is set to 9600 8N1, raw),
//   any other path beginning with "/" a file, to which each job is appended,
//   "tcp:HOST:PORT" a network printer (raw socket),
//   "COMn" the serial device /dev/ttyS(n-1),
//   any other name a CUPS queue, each job sent raw.
// Every open, write and wait for an answer has a time limit; nothing here runs an event loop.

#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace qv::escpos {

struct LimitesTempo {
    std::chrono::milliseconds abrir{3000};     // to reach the printer
    std::chrono::milliseconds escrever{5000};  // without one byte taken: a long job on a slow line is fine
    // for the printer's status answer after a job; zero: the printer is never asked (one that
    // cannot answer), and a device is opened for writing only
    std::chrono::milliseconds resposta{2000};
};

enum class TipoPorta { Dispositivo, Arquivo, Tcp, Cups };

struct EnderecoPorta {
    TipoPorta tipo = TipoPorta::Arquivo;
    QString caminho;  // device or file path, CUPS queue name, or TCP host
    quint16 portaTcp = 0;
};

// How a port text is read; throws ErroImpressora for a malformed "tcp:" text or an empty one.
EnderecoPorta interpretarPorta(const QString& porta);

// One print job's way to the printer. Destroying it ends the job (closes the device, the
// socket or the file; submits the CUPS job).
class Porta {
public:
    virtual ~Porta() = default;
    // Throws ErroImpressora when the bytes cannot be handed over within the time limit.
    virtual void escrever(QByteArrayView bytes) = 0;
    // Hands over what is pending; throws ErroImpressora on failure.
    virtual void concluir() = 0;
    // Sends the request after what was written and gathers the answer until `completa` takes
    // it. None, without asking, where the printer has no way back: files, print queues, a
    // device opened for writing only or that reads as end of file. Throws ErroImpressora when
    // the link closes or nothing complete arrives in time.
    virtual std::optional<QByteArray> perguntar(QByteArrayView pedido, const std::function<bool(QByteArrayView)>& completa,
                                                std::chrono::milliseconds limite);
};

// Opens the port for one job; throws ErroImpressora when it cannot be reached in time.
// `tituloTrabalho` names the job where the port keeps names (CUPS).
std::unique_ptr<Porta> abrirPorta(const QString& porta, const LimitesTempo& limites,
                                  const QString& tituloTrabalho = QStringLiteral("Quadrivo"));
// A raw job on the CUPS queue of that name, whatever the name looks like.
std::unique_ptr<Porta> abrirFilaCups(const QString& fila, const LimitesTempo& limites,
                                     const QString& tituloTrabalho);

}  // namespace qv::escpos
