#pragma once
// Version step 0.7.6: the agreement movements of the last 35 days get the agreement value
// row of the hour band their stay falls in.

#include "schema/un_update.h"

#include <QDateTime>
#include <QString>
#include <QTime>

#include <vector>

// One active hour band of a category (VORAN_TABELAPRECO before step 0.9.5).
struct TUpFaixaHorario {
    QString handle;
    QTime inicio;
    QTime fim;
};

// One value row of an agreement (VORAN_CONVENIOTABPRECO) and the band it prices.
struct TUpValorConvenio {
    QString codConvTabPreco;
    QString fkTabelaPreco;
};

// Minutes of a stay as the band search counts them: hours and minutes of the time between
// entry and exit, whole days left out, seconds dropped.
int upMinutosPermanencia(const QDateTime& entrada, const QDateTime& saida);

// The value row of the agreement for the band that holds the stay (start excluded, end
// included), bands in start order; empty when no band with a value row qualifies.
QString upConvTabPrecoDaPermanencia(const std::vector<TUpFaixaHorario>& faixas,
                                    const std::vector<TUpValorConvenio>& valores, int minutos);

class TUp_0_7_6 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;

private:
    // False when the migration stopped before its commit.
    bool migrar();
};
