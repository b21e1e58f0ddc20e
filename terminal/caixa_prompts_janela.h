#pragma once
// The cash functions' questions answered on screen: Yes/No and warnings through the message
// layer, and the operator register's opening and note screens through their launchers. A
// launcher not given (its screen not there yet) answers that nothing was done.

#include "services/cash_prompts.h"

#include <functional>

class TCaixaPromptsJanela : public TCaixaPrompts {
public:
    struct Telas {
        std::function<QString(std::int64_t codOperador)> abertura;
        std::function<bool(const QString& codCaixaOperador)> anotacao;
        std::function<bool(const QString& codCaixaOperador, const QString& anotacao, bool automatica)> gravarAnotacao;
    };

    explicit TCaixaPromptsJanela(Telas telas = {}) : m_telas(std::move(telas)) {}

    bool confirmar(const QString& prPergunta) override;
    void avisar(const QString& prMensagem) override;
    QString abrirCaixaOperador(std::int64_t prCodOperador) override;
    bool novaAnotacao(const QString& prCodCaixaOperador) override;
    bool gravarAnotacao(const QString& prCodCaixaOperador, const QString& prAnotacao, bool prFlagAutomatica) override;

private:
    Telas m_telas;
};
