#include "tests/support/impressora_buffer.h"

#include "platform/escpos/erro.h"

namespace qv::test {

struct ImpressoraBuffer::Estado {
    std::vector<QByteArray> trabalhos;
    QStringList portas;
    bool falharAoAbrir = false;
    int trabalhoComFalha = -1;
};

namespace {

class PortaMemoria final : public qv::escpos::Porta {
public:
    explicit PortaMemoria(std::shared_ptr<ImpressoraBuffer::Estado> estado) : m_estado(std::move(estado)) {}

    void escrever(QByteArrayView bytes) override
    {
        if (!m_contado) {
            m_contado = true;
            const bool falhar = m_estado->trabalhoComFalha == 0;
            if (m_estado->trabalhoComFalha >= 0) --m_estado->trabalhoComFalha;
            if (falhar) throw qv::escpos::ErroImpressora(QStringLiteral("Falha de escrita simulada."));
        }
        m_dados += bytes;
    }
    void concluir() override { m_estado->trabalhos.push_back(m_dados); }

private:
    std::shared_ptr<ImpressoraBuffer::Estado> m_estado;
    bool m_contado = false;
    QByteArray m_dados;
};

}  // namespace

ImpressoraBuffer::ImpressoraBuffer()
    : m_estado(std::make_shared<Estado>()),
      m_impressora([estado = m_estado](const QString& porta, const qv::escpos::LimitesTempo&)
                       -> std::unique_ptr<qv::escpos::Porta> {
          estado->portas << porta;
          if (estado->falharAoAbrir) {
              throw qv::escpos::ErroImpressora(QStringLiteral("Impressora não encontrada (%1).").arg(porta));
          }
          return std::make_unique<PortaMemoria>(estado);
      })
{
}

std::vector<QByteArray> ImpressoraBuffer::trabalhos() const { return m_estado->trabalhos; }
QStringList ImpressoraBuffer::portasAbertas() const { return m_estado->portas; }
void ImpressoraBuffer::falharAoAbrir(bool falhar) { m_estado->falharAoAbrir = falhar; }
void ImpressoraBuffer::falharNoTrabalho(int indice) { m_estado->trabalhoComFalha = indice; }

}  // namespace qv::test
