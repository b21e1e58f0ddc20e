#pragma once
// How a failed database operation reads to the operator. A lost connection is attached again
// through the program's connection and told in Portuguese, as is a row that another terminal
// holds; the server's own text goes to the log. The window programs install one for the whole
// process, so that every screen and the event guard read failures the same way.

#include "core/un_aviso_repetido.h"
#include "platform/fb/value.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class TZTK_Conn;

namespace qv::fb {
class Database;
class Transaction;
}  // namespace qv::fb

// How a failed operation that can find its own rows by their keys ended: `gravada` when the
// answer of its commit was lost and its rows are stored all the same.
struct TDesfechoFalha {
    bool gravada = false;
    QString texto;
};

namespace qv {

// What the operation that failed knows of its fields, to name one in the text.
struct TContextoFalha {
    // The one field the operation writes or seeks (the command box); empty when none.
    QString campo;
    // The caption of a column on the screen; empty when the screen has none for it.
    std::function<QString(const QString& tabela, const QString& coluna)> rotulo;
};

inline const QString kMsgCampoCaracteres = QStringLiteral("O campo \"%1\" contém caracteres que o banco de dados não aceita.");
inline const QString kMsgTextoCaracteres =
    QStringLiteral("Um texto informado contém caracteres que o banco de dados não aceita.");
inline const QString kMsgCampoMaior = QStringLiteral("O texto do campo \"%1\" é maior do que o banco de dados aceita.");
inline const QString kMsgTextoMaior = QStringLiteral("Um texto informado é maior do que o banco de dados aceita.");
inline const QString kMsgCampoVazio = QStringLiteral("É necessário preencher o campo \"%1\".");
inline const QString kMsgCamposVazios = QStringLiteral("É necessário preencher os campos obrigatórios.");

}  // namespace qv

class TFalhaBanco {
public:
    using Log = std::function<void(const QString&)>;

    inline static const QString kMsgConexaoRestabelecida =
        QStringLiteral("A conexão com o banco de dados foi perdida e foi restabelecida. Repita a operação.");
    inline static const QString kMsgOperacaoGravada =
        QStringLiteral("A conexão com o banco de dados foi perdida e foi restabelecida. A operação foi gravada.");
    // The commit's answer was lost and what the server did could not be read back in time.
    inline static const QString kMsgOperacaoIncerta =
        QStringLiteral("A conexão com o banco de dados foi perdida e foi restabelecida, mas não foi possível confirmar "
                       "se a operação foi gravada. Consulte o registro antes de repeti-la.");
    inline static const QString kMsgBancoInacessivel =
        QStringLiteral("Não foi possível conectar ao banco de dados. Verifique a rede e o servidor do banco de "
                       "dados e repita a operação.");
    inline static const QString kMsgRegistroOcupado =
        QStringLiteral("O registro está sendo alterado em outro terminal. Tente novamente.");

    // `conn` must outlive this object.
    TFalhaBanco(TZTK_Conn& conn, Log log);

    // The text to show for a failure of an operation the operator asked for. A lost
    // connection is reconnected here first; nothing of the failed operation stays, since the
    // server rolled its transaction back with the attachment. A commit whose answer was lost
    // may have been carried out: without a check of its rows it is told as unknown.
    QString texto(const std::exception& erro, const qv::TContextoFalha& contexto = {});
    // The same for an operation that can find what it wrote (keys drawn before it wrote, rows
    // read back). When the answer of its commit was lost, `gravada` is asked after the
    // reconnect whether its rows are there; a failure of that question (the server still busy
    // with the commit past the bounded wait) is told as an unknown outcome, never as one to
    // repeat.
    TDesfechoFalha desfecho(const std::exception& erro, const std::function<bool()>& gravada);
    // A text the database refused (characters, length, a required column left empty), in
    // Portuguese and naming the field where the context knows it; the server's text goes to
    // the log. None for any other failure.
    std::optional<QString> textoDados(const std::exception& erro, const qv::TContextoFalha& contexto = {});
    // For work nobody asked for (timers): reconnects when the connection is lost and writes
    // the failure to the log only when `aviso` has not seen it yet. Never shows a box.
    void semOperador(const std::exception& erro, TAvisoRepetido& aviso);
    // A failure nobody handled reached the event boundary: its own text to the log, and the
    // error box with the text above and the support sentence.
    void escapou(const std::exception_ptr& falha);

private:
    bool reconectar();
    // Logs the lost connection and reconnects; false when the server cannot be reached.
    bool reconectarAposQueda(const std::exception& erro);

    TZTK_Conn& m_conn;
    Log m_log;
};

namespace qv {

// The process-wide reading of failures, installed for the life of the scope (the window
// programs' start-up, tests).
class TFalhaBancoEmVigor {
public:
    explicit TFalhaBancoEmVigor(std::shared_ptr<TFalhaBanco> falha);
    ~TFalhaBancoEmVigor();
    TFalhaBancoEmVigor(const TFalhaBancoEmVigor&) = delete;
    TFalhaBancoEmVigor& operator=(const TFalhaBancoEmVigor&) = delete;

private:
    std::shared_ptr<TFalhaBanco> m_anterior;
};

// TFalhaBanco::texto of the one in force. Without one, the same sentences without a
// reconnect (a lost connection reads as a database that cannot be reached).
QString textoFalha(const std::exception& erro, const TContextoFalha& contexto = {});
// TFalhaBanco::textoDados of the one in force; without one, the same text without a log line.
std::optional<QString> textoFalhaDados(const std::exception& erro, const TContextoFalha& contexto = {});
// The same for whatever was caught; "Erro desconhecido" for a failure that is no exception.
QString textoFalha(const std::exception_ptr& falha);
// TFalhaBanco::desfecho of the one in force; without one, textoFalha and not found.
TDesfechoFalha desfechoFalha(const std::exception& erro, const std::function<bool()>& gravada);
// Commits the transaction of an operation whose keys were drawn before it wrote. When the
// answer of the commit is lost, the connection is attached again and `gravada` asked: true when
// it found the rows (the operation counts as done), else a qv::TextError with the text to show
// is thrown. Without a failure reading in force the commit's own error is thrown.
bool commitVerificado(qv::fb::Transaction& trans, const std::function<bool()>& gravada);
// Whether the select finds a row, read once the transaction that wrote the rows has ended on
// the server (the wait is bounded: an undecided row throws the lock error).
bool linhaGravada(qv::fb::Database& db, const QString& sql, const qv::fb::Params& params);
inline constexpr int kEsperaLinhaGravadaSegundos = 10;

// TFalhaBanco::semOperador of the one in force; without one, nothing happens.
void falhaSemOperador(const std::exception& erro, TAvisoRepetido& aviso);
// TFalhaBanco::escapou of the one in force; without one, only the box.
void relatarFalhaEscapada(const std::exception_ptr& falha);

}  // namespace qv
