#pragma once
// What the registration and search screens of a program work with: its one attachment (keys,
// server clock), the logged user's rights and id, the system parameters, the access
// functions and the card reader. The programs fill it from their context; tests from fixtures.

#include <QString>

#include <functional>

class TDBFuncoesFIB;
class TQVFSecSistema;
class TParametros;
class TFuncoesAcesso;
class TACSSMARTCARD;
class TFuncoesFinanceiro;
namespace qv::escpos {
class Impressora;
}

struct TAmbienteCadastro {
    TDBFuncoesFIB& db;
    TQVFSecSistema& seguranca;
    QString nomeSistema;
    // The logged user's id as the utility object keeps it ("0000000000000000000000001"
    // when nobody set it).
    std::function<QString()> idUsuarioLogado;
    TParametros* parametros = nullptr;
    TFuncoesAcesso* acesso = nullptr;
    TACSSMARTCARD* leitor = nullptr;  // absent when the station has no card reader
    TFuncoesFinanceiro* financeiro = nullptr;
    qv::escpos::Impressora* impressora = nullptr;  // the station's receipt printer
    // What an operator closing screen opens on its register: the note dialog of a new note
    // and the movement dialog of a movement launched by hand (true when done); absent where
    // the program has no cash functions.
    std::function<bool(const QString& codCaixa)> novaAnotacaoCaixa = {};
    std::function<bool(const QString& codCaixa)> lancarAcessoCaixa = {};
};

// The logged profile's right on a function of a screen; a refusal, or a right that cannot be
// read, is told to the user with "Sem permissão para essa função.".
bool validarFuncaoTela(TQVFSecSistema& seguranca, const QString& tela, const QString& funcao);
