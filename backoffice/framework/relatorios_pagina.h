#pragma once
// The page reports of the report screens and of the cash closing screens, built from the
// figures of the services; the screens prepare them into their previews.

#include "platform/report/report.h"
#include "services/un_FechamentoCaixa.h"
#include "services/un_RelAcessoPeriodo.h"
#include "services/un_RelFaturamento.h"

#include <QDate>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

class TDBFuncoesFIB;
class TFuncoes;

// What every report carries at its head and foot.
struct TCabecalhoRelatorio {
    QString nmSistema;  // project tag + "(V-" + version + ")"
    QString deEmpresa;
    QImage logo;        // null: no picture
};

// The system line, the company's name and CONF's "logo.jpg" (when it exists). Database errors throw.
TCabecalhoRelatorio lerCabecalhoRelatorio(TDBFuncoesFIB& db, const TFuncoes& funcoes);

// "De <from> Até <to>" when both texts are given, else "".
QString textoPeriodoFiltro(const QString& de, const QString& ate);

struct TFiltrosTextoAcesso {
    QString periodoSaida;
    QString periodoEntrada;
    QString nmCredenciado;
    QString nmProduto;
};

qv::report::Report relatorioAcessoPeriodo(const TCabecalhoRelatorio& cab, const TFiltrosTextoAcesso& filtros,
                                          const std::vector<TLinhaAcesso>& linhas);
qv::report::Report relatorioDemonstrativo(const TCabecalhoRelatorio& cab, const QString& deOperador, const QDate& inicio,
                                          const QDate& fim, const TDemonstrativoCaixa& dados);
qv::report::Report relatorioFaturamentoMes(const TCabecalhoRelatorio& cab, const QString& deOperador, const QDate& inicio,
                                           const QDate& fim, const std::vector<TLinhaFaturamentoMes>& linhas);

// The operator register's closing; "(PRÉVIA)" in the title while it has no closing time.
qv::report::Report relatorioFechamentoCaixa(const TCabecalhoRelatorio& cab, const std::optional<TCaixaOperadorResumo>& caixa,
                                            const TFigurasFechamento& figuras);

struct TCaixaGeralRelatorio {
    QDateTime abertura;
    std::optional<QDateTime> fechamento;
    std::vector<TCaixaOperadorResumo> caixas;  // newest opening first
    TFigurasFechamento figuras;
};
qv::report::Report relatorioCaixaGeral(const TCabecalhoRelatorio& cab, const TCaixaGeralRelatorio& geral);
