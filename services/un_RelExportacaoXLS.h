#pragma once
// The worksheets of the accesses by period and of the monthly billing, through TXLSWriter:
// the file is written whole or, on an error (thrown as qv::XlsWriteError), left as it was.

#include "services/un_RelAcessoPeriodo.h"
#include "services/un_RelFaturamento.h"

#include <QString>

#include <vector>

// Row 0 the labels, then one row per result row, as far as the sheet's rows go.
void exportarAcessosXLS(const QString& arquivo, const std::vector<TLinhaAcesso>& linhas);
// Row 0 empty; per month a heading ("Mês" and the month), the labels, its rows and a "Total"
// row, with an empty row between months.
void exportarFaturamentoMesXLS(const QString& arquivo, const std::vector<TLinhaFaturamentoMes>& linhas);
