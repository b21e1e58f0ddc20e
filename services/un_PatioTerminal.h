#pragma once
// The terminal's patio: every vehicle still inside, the ticket reprint and the patio list
// read from it, the release of a settled vehicle, and the day's movements of the patio
// monitor. Reads run in read-only transactions that end as soon as the rows are fetched.
// Database errors are thrown.

#include "platform/fb/dataset.h"
#include "platform/fb/transaction.h"
#include "services/un_DocumentosImpressora.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class TDBFuncoesFIB;

namespace qv::terminal {

// FK_SITUACAO of a settled movement.
inline const QString kSituacaoBaixado = QStringLiteral("i000000000000000000000004");

// A dataset filled by one select in a read-only transaction of its own, committed once the
// rows are in memory; grids bind to dataSet().
class TLeituraDataSet {
public:
    explicit TLeituraDataSet(TDBFuncoesFIB& db);

    void abrir(const QString& sql, const qv::fb::Params& params = {});
    const qv::fb::DataSet& dataSet() const { return m_dados; }

private:
    qv::fb::Transaction m_trans;
    qv::fb::DataSet m_dados;
};

// Casual vehicles, card holders of a contract and contract vehicles known by their plate,
// still inside: NM_CATEROGIA, HANDLE25, ID, DH_ENTRADA, DH_SAIDA, FK_SITUACAO, DH_LIBERADO,
// DE_PLACA, NU_SMARTCARD, NM_MARCA, NM_MODELO, NM_COR, NM_ENTIDADE.
class TConsultaPatio {
public:
    explicit TConsultaPatio(TDBFuncoesFIB& db) : m_leitura(db) {}

    void atualizar();
    const qv::fb::DataSet& dataSet() const { return m_leitura.dataSet(); }
    // Whether the exit of the row may be registered from the patio: still without exit,
    // settled, and settlements do not register the exit time themselves.
    bool podeLiberar(int linha, bool registraSaidaBaixa) const;

private:
    TLeituraDataSet m_leitura;
};

// The entry ticket of a movement for its reprint; none when the movement or its price table
// is missing. The make/model and colour flags are left to the caller.
std::optional<TTicketPatio> lerTicketPatio(TDBFuncoesFIB& db, const QString& handle25);

// Every movement without exit, oldest first, for the patio list.
std::vector<TVeiculoPatio> lerVeiculosPatio(TDBFuncoesFIB& db);

// Registers the server's time as the exit of a settled movement still without exit,
// commits, and then opens the gate. Only a call that changed the row opens it: a second
// terminal, a movement that has left or one not settled changes nothing (false).
bool registrarSaidaLiberada(TDBFuncoesFIB& db, const QString& handle25, const std::function<void()>& liberarAcesso);

// The patio monitor's choice.
enum class TFiltroMonitor { Todos = 1, SomenteComEntrada = 2, SomenteComSaida = 3 };

// The movements of one day: those that entered on it, and those that entered earlier and
// left on it; the filter then keeps those still inside or those that left. By entry time.
// Columns DE_PLACA, DH_ENTRADA, DH_SAIDA.
class TConsultaMonitor {
public:
    explicit TConsultaMonitor(TDBFuncoesFIB& db) : m_leitura(db) {}

    void consultar(const QDate& dia, TFiltroMonitor filtro);
    const qv::fb::DataSet& dataSet() const { return m_leitura.dataSet(); }
    std::vector<TMovimentoMonitor> movimentos() const;

private:
    TLeituraDataSet m_leitura;
};

}  // namespace qv::terminal
