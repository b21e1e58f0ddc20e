#pragma once
// The receipt printer: a model, a column count and a port, made active once the port has
// been reached. Each print call parses the tagged text, encodes it for the model and sends
// it as one job, which ends only when a printer that can answer has confirmed it (its
// status answer, with paper). Created inactive, plain text, 48 columns, port "COM1".

#include "platform/escpos/modelo.h"
#include "platform/escpos/porta.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

namespace qv::escpos {

class Impressora {
public:
    // Opens a job on a port text; tests give one that writes to memory.
    using AbridorPorta = std::function<std::unique_ptr<Porta>(const QString& porta, const LimitesTempo&)>;

    Impressora();
    explicit Impressora(AbridorPorta abridor);

    Modelo modelo() const { return m_modelo; }
    void setModelo(Modelo modelo) { m_modelo = modelo; }
    int colunas() const { return m_colunas; }
    // Throws ErroImpressora for a count below 1.
    void setColunas(int colunas);
    const QString& porta() const { return m_porta; }
    // Takes effect at the next activation; the printer is left inactive.
    void setPorta(const QString& porta);
    const LimitesTempo& limites() const { return m_limites; }
    void setLimites(const LimitesTempo& limites) { m_limites = limites; }

    // Reaches the port once; throws ErroImpressora (the printer stays inactive) when it fails.
    void ativar();
    // Inactive, and not reactivated until a port is set again.
    void desativar();
    bool ativo() const { return m_ativo; }
    // An inactive printer whose port was set and whose activation failed tries once more
    // (bounded by the limits); answers ativo().
    bool reativar();

    // Prints the tagged text as one job (no line feed added). Throws ErroImpressora when
    // inactive or when the port fails; the printer stays active for the next call.
    void imprimir(QStringView textoComTags);
    // The bytes imprimir() would send.
    QByteArray codificarTexto(QStringView textoComTags) const;
    // Sends the cash drawer pulse; throws as imprimir().
    void abrirGaveta();

private:
    void enviar(const QByteArray& bytes);
    // Waits for the printer to answer the status request after the job: a printer that
    // does not answer, drops the link or has no paper did not print it.
    void confirmar(Porta& porta) const;

    AbridorPorta m_abridor;
    Modelo m_modelo = Modelo::Texto;
    int m_colunas = 48;
    QString m_porta = QStringLiteral("COM1");
    LimitesTempo m_limites;
    bool m_ativo = false;
    bool m_portaDefinida = false;
};

// The standard way to a port: abrirPorta().
std::unique_ptr<Porta> abrirPortaPadrao(const QString& porta, const LimitesTempo& limites);

}  // namespace qv::escpos
