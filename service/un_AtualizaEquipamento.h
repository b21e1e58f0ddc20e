#pragma once
// The loader of the service: at each pass it starts one driver thread for every active row
// of ACS_EQUIPAMENTO that has none yet, and at stop it ends them all.

#include "service/un_QVPEquipamento.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace qv::fb {
class DataSet;
}

// The drivers of the service, by model.
TTabelaDrivers tabelaDriversServico();

class TAtualizaEquipamento {
public:
    TAtualizaEquipamento(const TAmbienteServico& ambiente, TTabelaDrivers drivers);
    // Ends every driver, waiting for each.
    ~TAtualizaEquipamento();
    TAtualizaEquipamento(const TAtualizaEquipamento&) = delete;
    TAtualizaEquipamento& operator=(const TAtualizaEquipamento&) = delete;

    // One pass over the active equipment on the caller's attachment; a pass already running
    // makes this one return at once. Never throws.
    void Atualizar(TDBFuncoesFIB& db, int = 1);
    // Asks every driver to end, then waits for them up to `limite` in all. Answers how many
    // have not ended; those stay listed.
    int Finalizar(std::chrono::milliseconds limite);

    // The names of the listed drivers, each followed by a carriage return.
    QString getListaServico() const;
    // Position of the listed driver with that ID (decimal text); -1 when none.
    int indiceEquipamento(const QString& id) const;

private:
    // Builds, configures and starts the driver of the current row. Throws when the row
    // cannot have one (no driver for its model, a parameter set the driver refuses).
    std::unique_ptr<TQVPEquipamento> criarEquipamento(const qv::fb::DataSet& linha) const;
    void registrarEquipamento(const qv::fb::DataSet& linha);
    void logAcesso(TDBFuncoesFIB& db, const QString& texto) const noexcept;

    const TAmbienteServico& FAmbiente;
    const TTabelaDrivers FDrivers;
    mutable std::mutex FLista;  // the list, between passes and the stop
    std::vector<std::unique_ptr<TQVPEquipamento>> FListaEquipamento;
    std::mutex FPassagem;       // held for the length of a pass
    // The failure last written for a row that got no driver, so that it is written once.
    std::map<std::int64_t, QString> FFalhas;
    TAvisoRepetido FErroPassagem;
};
