#pragma once
// Parking functions shared by the movement screen and the equipment service: an entry
// registered at the equipment, the exit price over the hour bands of a price table, the
// release of an exit for some minutes, and the agreement receivable of a movement.
//
// Threads: as TFuncoesAcesso, one object per thread over that thread's TDBFuncoesFIB.
//
// Transactions: an operation given the caller's transaction writes in it and leaves commit
// and rollback to the caller; given none, it works in a transaction of its own and commits
// it whole, or rolls it back on failure.

#include "platform/currency/currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

class TDBFuncoesFIB;
class TFuncoes;
class TFuncoesAcesso;
class TParametros;

namespace qv {
class TQVP_ACESSOVORAN;
struct VoranBand;
}

namespace qv::fb {
class Transaction;
}

enum TQVPTipoVeiculo : int { tpvMoto = 0, tpvCarro = 1, tpvCaminhonete = 2 };

namespace qv::voran {
// Situation keys of a movement and of a receivable (SITUACAO).
inline const QString kSituacaoAberto = QStringLiteral("i000000000000000000000001");
inline const QString kSituacaoFechado = QStringLiteral("i000000000000000000000004");
// The company of the movements registered at the equipment, and the price table whose
// tolerance band gives an entry its free minutes.
inline const QString kEmpresaPadrao = QStringLiteral("i000000000000000000000001");
inline const QString kTabelaPrecoPadrao = QStringLiteral("i000000000000000000000001");
}  // namespace qv::voran

// An entry that could not be registered: "addEntradaVoranMovto\r" and the cause.
class EFuncoesVoran : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TQVP_FuncoesVORAN {
public:
    TQVP_FuncoesVORAN(TDBFuncoesFIB& prDB, const TFuncoes& prFuncoes, const TParametros& prParametros,
                      TFuncoesAcesso& prAcesso);

    // Registers an open movement of the card and answers its HANDLE25. The price table is the
    // casual one of the vehicle type; a card with an active contract link takes the casual car
    // table, or the table of the contract's product for a person billed by POS (form 4), and
    // the movement keeps the link and the contract; a person of the credit form (2) spends one
    // access credit in the same transaction as the movement, so that both are kept or neither.
    // Failures are logged and thrown as EFuncoesVoran.
    QString addEntradaVoranMovto(qv::fb::Transaction* oTrans, const QString& prNumSmartCard,
                                 const QDateTime& prDHEntrada, const std::optional<QByteArray>& AImage_01,
                                 TQVPTipoVeiculo prTipoVeiculo);

    // Prices the passage over the active bands of its price table (CodTabPreco), or, with
    // NumConvenio above 0, over those of CodCategConvenio that belong to that agreement
    // number. No bands: qv::VoranPriceError and the record unchanged. Database errors are
    // thrown.
    void calcularValorSaida(qv::TQVP_ACESSOVORAN& prAcesso);
    // The active bands of a price table in the order of HR_INICIO; with prNumConvenio above 0
    // only when the table belongs to that agreement number. Database errors are thrown.
    std::vector<qv::VoranBand> getFaixas(const QString& prCodCategoria, int prNumConvenio);

    // The newest open movement of the card stays released for prMinutosValidade minutes from
    // the server's clock. False, with nothing written, when the card has no open movement or
    // on error (logged).
    bool liberarSaida(qv::fb::Transaction* oTrans, const QString& prNumSmartCard, int prMinutosValidade);

    // Locks the card's active rows in `trans` until it ends, so that two threads registering
    // the same card at the same moment take turns and the second sees the first one's
    // movement (give a transaction that waits for locks). False when the card has no active row.
    static bool bloquearCartaoEntrada(qv::fb::Transaction& trans, const QString& prNumSmartCard);

    // An open agreement receivable of the movement. Database errors are thrown.
    void registrarConvenioReceber(qv::fb::Transaction* oTrans, const QString& prCodMovto, const QDateTime& prDHLanc,
                                  qv::Currency prValReceber);

private:
    void logErro(const QString& prTexto) const noexcept;

    TDBFuncoesFIB& m_db;
    const TFuncoes& m_funcoes;
    const TParametros& m_parametros;
    TFuncoesAcesso& m_acesso;
};
