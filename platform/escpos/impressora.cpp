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
    porta->concluir();
}

}  // namespace qv::escpos
