#pragma once
// The operator terminal's look-ups and entry registration on the database: open movements
// of a plate, a card or a ticket, the vehicle block and the monthly-customer contract of a
// plate, and the entry's movement row. The terminal's window shows what these answer.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class TDBFuncoesFIB;
class TFuncoesAcesso;
class TParametros;

namespace qv::terminal {

inline const QString kSemPlaca = QStringLiteral("SEMPLACA");
inline const QString kTabelaPrecoPadrao = QStringLiteral("i000000000000000000000001");

// The monthly-customer contract a plate belongs to.
struct TContratoVeiculo {
    std::int64_t idCredenciado = 0;        // ACS_CREDENCIADO.ID
    std::optional<int> tipoControleAcesso;  // ACS_FCA_ID; none when the person has no form
    std::int64_t codFatContrato = 0;       // FAT_CONTRATO.ID
    QString codContratoVeiculo;            // VORAN_CONTRATO_VEICULO.HANDLE25
    QString codCategoria;                  // the price table the exit applies
    QString nmCliente;

    // The access-control type as the exit's pricing reads it: "" when the person has none,
    // which the pricing refuses rather than letting the car out for free.
    QString codTipoControleAcessoCred() const
    {
        return tipoControleAcesso ? QString::number(*tipoControleAcesso) : QString();
    }
};

// What one entry writes.
struct TDadosEntrada {
    QString placa;                     // empty with a card: "SEMPLACA"
    QString cartao;                    // card number; empty when none
    QDateTime dhEntrada;
    // A card handed out by an offline dispenser: only a movement with this very entry time
    // counts as the same passage.
    bool mesmaEntradaDoCartao = false;
    bool cartaoPerdido = false;        // "88" ticket and the lost-card price table
    QString codTabelaPreco;            // the price table chosen on the entry page
    QString codEmpresa;
    std::int64_t usuarioId = 0;
    std::optional<TContratoVeiculo> contrato;
    std::optional<std::int64_t> modeloId;
    std::optional<std::int64_t> corId;
};

struct TMovtoEntrada {
    QString handle25;
    QString placa;        // as stored ("SEMPLACA" for a card without plate)
    QString nuSmartCard;  // as stored: the card or the ticket code
    qint64 numRecibo = 0;
    QString codBarras;    // characters 14 to 25 of the key
    // The answer of the commit was lost and the movement was found stored after reconnecting:
    // the window says so, and prints and opens as usual.
    bool gravadoAposQueda = false;
};

// Receipt number of a movement key: characters 18 to 25 as an integer.
qint64 numeroRecibo(const QString& handle25);
// "99" (or "88" for a lost card) and the receipt number padded to 10 digits.
QString codigoTicket(const QString& handle25, bool cartaoPerdido);
// The question asked for a blocked plate.
QString perguntaBloqueio(const QString& motivo);

class TEntradaTerminal {
public:
    // May a credentialed person enter; the message explains a refusal.
    using PodeAcessarFn = std::function<bool(std::int64_t idCredenciado, QString& mensagem)>;

    // The access decision is the access functions' unless one is given.
    TEntradaTerminal(TDBFuncoesFIB& db, const TParametros& parametros, TFuncoesAcesso& acesso,
                     PodeAcessarFn podeAcessar = {});

    // Open movement of a plate; empty when none.
    QString getReciboPlaca(const QString& placa);
    // Newest open movement of a card (or ticket code), with that entry time when one is given.
    QString getReciboSmartCard(const QString& cartao, const QDateTime& dhEntrada = {});
    // A movement of the card in the open situation, whatever its exit time.
    QString getReciboSmartCardAberto(const QString& cartao);
    // The movement exists and has not left.
    bool movtoAberto(const QString& handle25);

    // TX_MOTIVO of the plate's active block; nothing when it has none.
    std::optional<QString> getBloqueio(const QString& placa);
    // The contract of the plate: an active vehicle of an active contract; nothing otherwise.
    std::optional<TContratoVeiculo> getContrato(const QString& placa);
    bool podeAcessar(std::int64_t idCredenciado, QString& mensagem);

    // Inserts the open movement and commits it. The check for a passage already inside is made
    // again in the insert's transaction, under the lock of the card (the one the equipment
    // service takes) and of open movements, so that two terminals never register the same
    // plate or card twice: nothing is written and nothing answered when it is inside. A
    // monthly customer's last access is stored after the commit. Database errors are thrown;
    // a lost commit answer is settled by looking the movement up by its key.
    std::optional<TMovtoEntrada> gravarMovtoEntrada(TDadosEntrada dados);

    // Seconds a registration waits for another terminal holding the same lock.
    static constexpr int kEsperaBloqueioSegundos = 10;

private:
    TDBFuncoesFIB& m_db;
    const TParametros& m_parametros;
    TFuncoesAcesso& m_acesso;
    PodeAcessarFn m_podeAcessar;
};

}  // namespace qv::terminal
