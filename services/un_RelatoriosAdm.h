#pragma once
// The administration program's own reports, headless: their filter lists, their queries
// (every period is whole days, [start, end + 1 day)), the stay classes of the access
// statistics and the worksheet of billing by day. The windows only show what these answer.

#include "platform/currency/currency.h"
#include "platform/fb/value.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class TDBFuncoesFIB;

namespace qv::relatorios {

// Both days included.
struct TPeriodo {
    QDate inicio{};
    QDate fim{};
};

// One entry of a filter list: the key the query takes and the text shown.
struct TOpcaoFiltro {
    qv::fb::Value chave;
    QString texto;
};

// Filter lists, ordered by their text.
std::vector<TOpcaoFiltro> listaOperadores(TDBFuncoesFIB& db);        // SEG_USUARIO: ID, NM_LOGIN
std::vector<TOpcaoFiltro> listaProdutos(TDBFuncoesFIB& db);          // FAT_PRODUTO: ID, NM_PRODUTO
std::vector<TOpcaoFiltro> listaPessoas(TDBFuncoesFIB& db);           // ENTIDADE: HANDLE25, NM_ENTIDADE
std::vector<TOpcaoFiltro> listaPlanoContas(TDBFuncoesFIB& db);       // FIN_PLCONTA: ID, "number - name"
std::vector<TOpcaoFiltro> listaCredenciados(TDBFuncoesFIB& db);      // persons with a contract: HANDLE25

// "nm_sistema": the project tag and the program's version, "Quadrivo(V-1.3.8.5)".
QString nomeSistemaRelatorio(const QString& siglaProjeto);
// "de_empresa": NM_EMPRESA of the installation's company row; blank when there is none.
QString empresaRelatorio(TDBFuncoesFIB& db);

// Billing by day --------------------------------------------------------------------------

struct TFiltroFaturamentoDia {
    TPeriodo periodo{};
    std::optional<std::int64_t> operador{};  // SEG_USUARIO.ID of the cash registers
    std::optional<std::int64_t> produto{};  // FAT_PRODUTO.ID
};

struct TLinhaFaturamentoDia {
    QDate dtFaturamento;
    QString nmProduto;
    qv::Currency vlQtde;
    qv::Currency vlCp;      // agreement or post-paid part
    qv::Currency vlAvulso;  // loose part
    qv::Currency vlTotal;
};

// Ordered by day and product. Each billing movement's items count once, however many
// financial entries or parking movements point at it.
std::vector<TLinhaFaturamentoDia> faturamentoPorDia(TDBFuncoesFIB& db, const TFiltroFaturamentoDia& filtro);

enum class TExportacaoXLS { Gravada, SemLinhas, LinhasDemais };

// Sheet rows the export needs, counting the unused first row.
int linhasPlanilhaFaturamentoDia(const std::vector<TLinhaFaturamentoDia>& linhas);
// The rows as a worksheet, grouped by day, from the second row on. Nothing is written when
// there is no row or the sheet would pass the writer's row limit. Throws XlsWriteError.
TExportacaoXLS exportarFaturamentoDiaXLS(const std::vector<TLinhaFaturamentoDia>& linhas, const QString& arquivo);
// The message for a refused export.
QString mensagemLinhasDemais(int linhasPlanilha);

// Access statistics -----------------------------------------------------------------------

inline constexpr int kFaixasPermanencia = 8;

// A stay in minutes, rounded to the nearest minute, an exact half to the even neighbour.
std::int64_t minutosPermanencia(std::int64_t segundos);
// The class (0-7) of a stay in whole seconds.
int faixaPermanencia(std::int64_t segundos);
// The label of a class, "Até 30 minutos" … "Mais de 6 horas".
QString rotuloFaixa(int faixa);

struct TFaixaEstatistica {
    QString deFaixa;
    int nuVezes = 0;
    qv::Currency vlTotal;
};

struct TPermanencia {
    std::int64_t segundos = 0;
    qv::Currency vlTotal;
};

// All eight classes, in order, also the empty ones.
std::array<TFaixaEstatistica, kFaixasPermanencia> classificarPermanencias(const std::vector<TPermanencia>& estadias);
// Stays of movements whose exit lies in the period, without a contract vehicle, by length.
std::vector<TPermanencia> permanenciasDoPeriodo(TDBFuncoesFIB& db, const TPeriodo& periodo);
std::array<TFaixaEstatistica, kFaixasPermanencia> estatisticaAcesso(TDBFuncoesFIB& db, const TPeriodo& periodo);

// Financial entries -----------------------------------------------------------------------

struct TFiltroLancamentos {
    TPeriodo periodo{};
    std::optional<std::int64_t> operador{};  // SEG_USUARIO.ID of the entry's cash register
    std::optional<QString> pessoa{};       // ENTIDADE.HANDLE25 of the entry
    std::optional<std::int64_t> conta{};     // FIN_PLCONTA.ID of the apportionment line
};

struct TLinhaLancamento {
    QDateTime dhMovto;
    QString deHistorico;
    qv::Currency vlRateio;
    QString dePlConta;
    QString nmLogin;
    QString nmEntidade;
};

// One row per apportionment line, in order of the entry's date.
std::vector<TLinhaLancamento> lancamentosFinanceiros(TDBFuncoesFIB& db, const TFiltroLancamentos& filtro);

// Credentialed persons --------------------------------------------------------------------

struct TFiltroCredenciados {
    std::optional<QString> pessoa{};// ENTIDADE.HANDLE25
    std::optional<QDate> ultimoAcessoDe{};
    std::optional<QDate> ultimoAcessoAte{};
};

struct TLinhaCredenciado {
    QString nmEntidade;
    qv::Currency vlContrato;
    QDateTime dhEmissao;
    QDate dtInicio;
    QDate dtValidade;
    qv::fb::Value nuAcessosSimultaneos;
    QDateTime dhUltAcesso;  // invalid: never accessed
};

// One row per contract, by name.
std::vector<TLinhaCredenciado> credenciados(TDBFuncoesFIB& db, const TFiltroCredenciados& filtro);

// Paying customers ------------------------------------------------------------------------

struct TLinhaPagante {
    QString nmPessoa;
    qv::Currency qtTotal;
    qv::Currency vlTotal;
};

// Per person of a billing contract with paid billing movements in the period, by name:
// the quantity of the items and the amount of the linked entries, each counted once.
std::vector<TLinhaPagante> pagantesDoPeriodo(TDBFuncoesFIB& db, const TPeriodo& periodo);

}  // namespace qv::relatorios
