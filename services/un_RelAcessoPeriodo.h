#pragma once
// The accesses by period: the parking stays of a period, billed or not, with their values and
// lengths of stay, and the lists its filter chooses from.

#include "platform/currency/currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class TDBFuncoesFIB;

enum class TGrupoAcesso { Todos, Credenciado, Rotativo };

struct TFiltroAcessoPeriodo {
    // Dates without time; each bound is used when set, "até" including its whole day.
    std::optional<QDate> saidaDe, saidaAte;
    std::optional<QDate> entradaDe, entradaAte;
    std::optional<QDate> faturamentoDe, faturamentoAte;
    TGrupoAcesso grupo = TGrupoAcesso::Todos;
    bool somenteFaturamento = false;
    bool somenteValidadosCaixa = false;
    std::optional<std::int64_t> produto;  // FAT_PRODUTO.ID
    QString placa;                        // used when not blank, compared as typed
    QString numCartao;
    // The credentialed person (PES_PESSOA_ID) and, of that person, a card number and a plate.
    std::optional<std::int64_t> pessoa;
    std::optional<QString> cartaoCredenciado;
    std::optional<QString> placaCredenciado;
};

struct TLinhaAcesso {
    QString nmProduto;
    QString nmEntidade;
    QString dePlaca;
    QDateTime dhEntrada;
    std::optional<QDateTime> dhSaida;
    qv::Currency vlCp;
    qv::Currency vlAvulso;
    qv::Currency vlTotal;
    QString tmPermanencia;  // "" without exit
};

struct TOpcaoLista {
    QString chave;
    QString texto;
    std::int64_t pessoa = 0;  // the people list: the contract holder's ENTIDADE.ID
};

// "1 d, 2 hr, 5 min e 7 segs" from whole seconds; "" without exit.
QString textoPermanencia(const QDateTime& entrada, const std::optional<QDateTime>& saida);
// The stays of the rows with an exit, summed in whole seconds and shown in hours, minutes
// and seconds ("2 hr, 30 min").
QString textoPermanenciaTotal(const std::vector<TLinhaAcesso>& linhas);

class TRelAcessoPeriodo {
public:
    explicit TRelAcessoPeriodo(TDBFuncoesFIB& db);

    // The rows block after block: billed casual stays, agreement stays not billed, contract
    // stays with a receivable, casual and contract stays without value. Database errors throw.
    std::vector<TLinhaAcesso> linhas(const TFiltroAcessoPeriodo& filtro);

    // One row per contract of a credentialed person: key = the person's HANDLE25.
    std::vector<TOpcaoLista> credenciados();
    // The vehicles (key HANDLE25, text plate) and cards (key card ID, text its number) of the
    // person's contracts.
    std::vector<TOpcaoLista> veiculos(std::int64_t pessoa);
    std::vector<TOpcaoLista> cartoes(std::int64_t pessoa);

private:
    TDBFuncoesFIB& m_db;
};
