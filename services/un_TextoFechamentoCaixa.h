#pragma once
// The closing of an operator register as tagged text for the receipt printer (see
// platform/escpos/tags.h): the figures as the closing screen shows them, laid out in the
// printer's columns. Stored and typed values go in escaped.

#include "services/un_DocumentosImpressora.h"
#include "services/un_FechamentoCaixa.h"

#include <QDateTime>
#include <QString>

#include <vector>

// What the screen shows beside the figures.
struct TCabecalhoFechamento {
    TEmpresaRecibo empresa;  // name and CNPJ
    QDateTime emissao;       // the server's time
    QString operador;
    QString abertura;        // as shown; empty for no register
    QString fechamento;      // as shown; empty while open
};

// "#0.00" with the decimal comma.
QString formatarValor(qv::Currency valor);
// A quantity as plain text: no trailing zeros, decimal comma ("3", "1,5").
QString formatarQuantidade(qv::Currency quantidade);

QString textoFechamentoCaixa(const TCabecalhoFechamento& cabecalho, const TFigurasFechamento& figuras, int colunas);

// The general register's closing: `cabecalho.operador` is not printed; `caixas` are its
// operator registers, newest opening first.
QString textoFechamentoCaixaGeral(const TCabecalhoFechamento& cabecalho, const std::vector<TCaixaOperadorResumo>& caixas,
                                  const TFigurasFechamento& figuras, int colunas);
