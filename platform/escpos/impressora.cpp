#include "platform/escpos/impressora.h"

#include "platform/escpos/erro.h"

namespace qv::escpos {

std::unique_ptr<Porta> abrirPortaPadrao(const QString& porta, const LimitesTempo& limites)
{
    return abrirPorta(porta, limites);
}

Impressora::Impressora() : Impressora(abrirPortaPadrao) {}

Impressora::Impressora(AbridorPorta abridor) : m_abridor(std::move(abridor)) {}

void Impressora::setColunas(int colunas)
{
    if (colunas < 1) throw ErroImpressora(QStringLiteral("Número de colunas da impressora inválido: %1").arg(colunas));
    m_colunas = colunas;
}

void Impressora::setPorta(const QString& porta)
{
    m_porta = porta;
    m_ativo = false;
    m_portaDefinida = true;
}

void Impressora::desativar()
{
    m_ativo = false;
    m_portaDefinida = false;
}

bool Impressora::reativar()
{
    if (m_ativo || !m_portaDefinida) return m_ativo;
    try {
        ativar();
    } catch (const ErroImpressora&) {
        // Still off: the caller says there is no active printer.
    }
    return m_ativo;
}

void Impressora::ativar()
{
    m_ativo = false;
    auto porta = m_abridor(m_porta, m_limites);
    m_ativo = true;
}

QByteArray Impressora::codificarTexto(QStringView textoComTags) const
{
    return codificar(analisarTags(textoComTags), m_modelo, m_colunas);
}

void Impressora::imprimir(QStringView textoComTags)
{
    enviar(codificarTexto(textoComTags));
}

void Impressora::abrirGaveta()
{
    enviar(pulsoGaveta(m_modelo));
}

void Impressora::enviar(const QByteArray& bytes)
{
    if (!m_ativo) throw ErroImpressora(QStringLiteral("Sem impressora ativa."));
    auto porta = m_abridor(m_porta, m_limites);
    porta->escrever(bytes);
    confirmar(*porta);
    porta->concluir();
}

void Impressora::confirmar(Porta& porta) const
{
    const QByteArray pedido = pedidoStatus(m_modelo);
    if (pedido.isEmpty() || m_limites.resposta.count() <= 0) return;
    const auto resposta = porta.perguntar(
        pedido, [](QByteArrayView r) { return lerStatusPapel(r) != StatusPapel::Incompleto; }, m_limites.resposta);
    if (resposta && lerStatusPapel(*resposta) == StatusPapel::Ausente) {
        throw ErroImpressora(QStringLiteral("Erro ao imprimir (%1): sem papel.").arg(m_porta));
    }
}

}  // namespace qv::escpos
