#pragma once
// The decisions of the Henry 8X driver: the key a request stands for, whether the gate
// opens, and the entry, exit or validation registered for it, on the database only.

#include "service/camera_snapshot.h"
#include "service/henry8x_protocol.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

class TDBFuncoesFIB;
class TConsultasAcesso;
class TParametros;
class TQVP_FuncoesVORAN;

namespace qv::fb {
class Transaction;
}

namespace qv::service::henry8x {

// Equipment models driven here (ACS_EQUIPMODELO_ID).
inline constexpr int kModeloValidador = 7;
// 1, 3 and 4 register entries; 2, 3 and 5 close exits; 3 does both decisions.
bool modeloEntrada(int modelo);
bool modeloSaida(int modelo);

// TP_EXPEDIDORACESSO of a dispenser of printed tickets; below it the reader reads cards.
inline constexpr int kLeitorTicket = 2;

// A code read as a 64-bit decimal number and written back without leading zeros. Throws
// MessageError for a text that is no such number.
QString numeroNormal(const QString& codigo);

// The key of a request that a validator or a ticket reader identifies, with no card look-up:
// the validator's code; at a ticket entry the code of a "88" ticket, characters 9 to 20 of
// a "00" or "90" ticket, else the event time as year, month, day, second, minute, hour; at a
// ticket exit the code. Nothing when neither identifies it. Throws MessageError for a code
// that should be a number and is not.
std::optional<QString> chaveSemCartao(int modelo, int tipoLeitor, const QString& codigo, const QDateTime& hora);

// What a request is answered with.
struct TRespostaOnline {
    enum class Tipo { Nenhuma, Liberar, Negar };
    Tipo tipo = Tipo::Nenhuma;
    int codigo = kDenyCode;
    QString mensagem;
    // The movement registered or closed for a grant; told in the log when the grant cannot
    // reach the controller.
    QString movimento;
};

// The settings of one controller that a request's decision reads.
struct TEquipamentoOnline {
    QString nome;
    int modelo = 0;
    int tipoLeitor = kLeitorTicket;
    int leitoraAcesso = 3;
    int leitoraCredenciado = 3;
    QString urlSnapshot;
    int tempoValidade = 10;
    OpcoesSnapshot snapshot;
};

// Decides one online passage request against the database and registers the passage it
// stands for (entry, exit or validation); knows no socket.
class TAtendimentoHenry8X {
public:
    // Writes a line of the decision in its transaction; must neither commit nor end it.
    using Log = std::function<void(qv::fb::Transaction&, const QString&)>;

    TAtendimentoHenry8X(TEquipamentoOnline equipamento, TDBFuncoesFIB& db, const TParametros& parametros,
                        TConsultasAcesso& consultas, TQVP_FuncoesVORAN& voran, Log log);

    // Writes the entry or the exit, with the credentialed person's last access and the
    // decision's log lines, in `trans` and leaves its commit to the caller: the answer stands
    // only once that commit has returned. An entry is refused while the key has a movement
    // without exit. Throws on any failure, a look-up's included: the caller then denies.
    TRespostaOnline atender(const OnlineRequest& requisicao, qv::fb::Transaction& trans);

    // Closes the card's or ticket's open movement with its price in `trans`; false when it
    // has none, or when another station closed it first (at the desk, or another exit, even
    // while this one waited for its row). Throws std::runtime_error
    // "RegistraSaidaVoranMovto\r" + the cause.
    bool registrarSaida(qv::fb::Transaction& trans, const QString& numero);

private:
    struct Estado;
    void decidirEntrada(Estado& e);
    void decidirSaida(Estado& e);
    bool entradaAberta(Estado& e);
    bool cartaoCredenciado(Estado& e);
    bool saidaLiberadaNoPrazo(const QString& chave);
    std::optional<QByteArray> obterImagem(qv::fb::Transaction& trans);
    QDateTime agora();

    TEquipamentoOnline m_equip;
    TDBFuncoesFIB& m_db;
    const TParametros& m_parametros;
    TConsultasAcesso& m_consultas;
    TQVP_FuncoesVORAN& m_voran;
    Log m_log;
};

}  // namespace qv::service::henry8x
