#include "terminal/caixa_prompts_janela.h"

#include "core/un_funcoes.h"

bool TCaixaPromptsJanela::confirmar(const QString& prPergunta) { return TFuncoes::msgConfirmacaoSimNao(prPergunta) == 0; }

void TCaixaPromptsJanela::avisar(const QString& prMensagem) { TFuncoes::msgAvisoOK(prMensagem); }

QString TCaixaPromptsJanela::abrirCaixaOperador(std::int64_t prCodOperador)
{
    return m_telas.abertura ? m_telas.abertura(prCodOperador) : QString();
}

bool TCaixaPromptsJanela::novaAnotacao(const QString& prCodCaixaOperador)
{
    return m_telas.anotacao && m_telas.anotacao(prCodCaixaOperador);
}

bool TCaixaPromptsJanela::gravarAnotacao(const QString& prCodCaixaOperador, const QString& prAnotacao,
                                         bool prFlagAutomatica)
{
    return m_telas.gravarAnotacao && m_telas.gravarAnotacao(prCodCaixaOperador, prAnotacao, prFlagAutomatica);
}
