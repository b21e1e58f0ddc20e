#pragma once
// The writes behind the opening screen and the note screen of an operator register: a new
// register for a user inside the general register, and a note on a register.

#include "platform/currency/currency.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TDBFuncoesFIB;

class TCaixaOperador {
public:
    // The latest open general register's key, opening one when none is open (as
    // TFuncoesFinanceiro::getCodCaixaGeral does); empty when there is none.
    using CaixaGeralFn = std::function<QString()>;

    TCaixaOperador(TDBFuncoesFIB& db, CaixaGeralFn caixaGeral);

    struct Operador {
        std::int64_t id = 0;
        QString login;  // NM_LOGIN
    };
    // The users a register can be opened for, by login.
    std::vector<Operador> operadores();

    // Opens a register for the user with the opening amount, at the server's time, and
    // answers its ID. Throws std::runtime_error without a general register, when the user
    // has an open register already, or for an amount in fractions of a cent; database errors
    // are thrown.
    QString abrir(std::int64_t codOperador, qv::Currency vlAbertura);
    // The answer of the last opening's commit was lost and the register was found stored: the
    // window says so.
    bool gravadoAposQueda() const { return m_gravadoAposQueda; }
    // Writes a note on the register; false, with nothing written, for a blank text or a
    // register that does not exist. Database errors are thrown.
    bool anotar(const QString& codCaixaOperador, const QString& texto, bool automatica);

    struct Anotacao {
        QString texto;
        bool automatica = false;
    };
    // The note of that key; none when it does not exist.
    std::optional<Anotacao> anotacao(std::int64_t codAnotacao);
    // Replaces the text of a user's note; false, with nothing changed, for a blank text, a note
    // written by the system or one that does not exist. A text over the size is thrown.
    bool alterarAnotacao(std::int64_t codAnotacao, const QString& texto);

    // Deletes a user's note of an open register; false, with nothing changed, for a note
    // written by the system, one already deleted, or one of a closed register.
    bool excluirAnotacao(std::int64_t codAnotacao);

    static constexpr int kTamanhoAnotacao = 1500;

private:
    TDBFuncoesFIB& m_db;
    CaixaGeralFn m_caixaGeral;
    bool m_gravadoAposQueda = false;
};
