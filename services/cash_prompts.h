#pragma once
// What the cash functions need from the person at the screen: a yes/no question, the
// opening and note screens of an operator register, a warning, and the silent abort. The
// window programs answer with their dialogs, tests with scripted answers; the business
// code never includes a widget header.

#include <QString>

#include <cstdint>
#include <exception>

namespace qv {

// Ends the current operation after its own warning was shown: the catch-all handlers that
// show failure messages let it pass without a second box.
class EAbortoSilencioso : public std::exception {
public:
    const char* what() const noexcept override { return "operation aborted"; }
};

}  // namespace qv

class TCaixaPrompts {
public:
    virtual ~TCaixaPrompts() = default;

    // A Yes/No question; true on Yes.
    virtual bool confirmar(const QString& prPergunta) = 0;
    // A warning box with an OK button.
    virtual void avisar(const QString& prMensagem) = 0;
    // The opening screen of an operator register for that user; the new register's key,
    // empty when the user cancels or may not.
    virtual QString abrirCaixaOperador(std::int64_t prCodOperador) = 0;
    // The note dialog for a new note on the operator register; true when one was saved.
    virtual bool novaAnotacao(const QString& prCodCaixaOperador) = 0;
    // Saves the note on the operator register without showing anything; true when saved.
    virtual bool gravarAnotacao(const QString& prCodCaixaOperador, const QString& prAnotacao,
                                bool prFlagAutomatica) = 0;
    // Ends the caller's operation without a further message. Must not return; the default
    // throws qv::EAbortoSilencioso, which the window programs' handlers already let pass.
    virtual void abortarSilenciosamente() { throw qv::EAbortoSilencioso(); }
};
