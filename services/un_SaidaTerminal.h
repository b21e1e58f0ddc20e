#pragma once
// What the terminal's exit page reads before a settlement: the open movement with its price
// table, vehicle and photo, the agreement of a number, and the active payment methods. All in
// read-only transactions; nothing here writes.

#include "services/payment_grid.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class TDBFuncoesFIB;

namespace qv::terminal {

// An open movement as the exit page shows it.
struct TMovtoSaida {
    QString handle25;
    QString placa;
    QString nuSmartCard;
    QString txObservacao;
    QDateTime dhEntrada;
    QString codCategoria;     // FK_CATEGORIA
    // Of the movement's own price table (none when the table is gone).
    QString deTabelaPreco;
    QString codProduto;       // FAT_PRODUTO_ID, as text
    int viasReciboSaida = 1;  // NU_VIASTICKETSAIDA
    QString codCor, nomeCor;
    QString codModelo, nomeModelo;
    QString codMarca, nomeMarca;
    std::optional<QByteArray> imagem;  // BL_IMAGE_01, a JPEG
};

// An active agreement price table.
struct TConvenio {
    QString handle25;
    int numero = 0;
    QString descricao;
    QString codProduto;
};

// One choice of a look-up list: its key, what the list shows and, for a model, its make.
struct TItemLista {
    QString chave;
    QString texto;
    QString chaveMarca;
    QString nomeMarca;
};

class TConsultaSaida {
public:
    explicit TConsultaSaida(TDBFuncoesFIB& db);

    // The movement when it is still open (no exit time, open situation).
    std::optional<TMovtoSaida> movtoAberto(const QString& handle25);
    // The active agreement table of that number; none for a number below 1.
    std::optional<TConvenio> convenio(int numero);
    // Active payment methods in the order of NU_ORDEM.
    std::vector<qv::PaymentMethod> formasPagamento();

    // Look-ups of the customer dialog: states ("PR - Paraná"), the cities of a state, vehicle
    // models with their make, colours; each ordered by what it shows.
    std::vector<TItemLista> listaUF();
    std::vector<TItemLista> listaCidades(const QString& codUF);
    std::vector<TItemLista> listaModelos();
    std::vector<TItemLista> listaCores();

private:
    std::vector<TItemLista> lista(const QString& sql, const QString& codUF = {});

    TDBFuncoesFIB& m_db;
};

}  // namespace qv::terminal
