/*
 * Creates three tables that build on each other: a list of service types, a service with its date
 * and total, and the items that make up a service. An item points to its service through
 * FK_SERVICO and to its type through FK_TIPOSERVICO, both 25-character keys. The work sits in the
 * lambda given to guarded, whose true marks the step as done to the end.
 */
#include "schema/un_up_0_7_7.h"

#include "schema/un_up_0_6_0.h"

bool TUp_0_7_7::execute()
{
    return guarded(QStringLiteral("0.7.7"), [&] {
        const TUpSQL sql(db(), ctx().addLog);
        sql.criarTabela(QStringLiteral("VORAN_TIPOSERVICO"), {{QStringLiteral("DE_TIPOSERVICO"), ftString, 50, true},
                                                              {QStringLiteral("FL_STATUS"), ftInteger}});
        // FK_MOVTO is the one key in these tables not marked required, so a service can be stored
        // without a movement, while an item needs both its service and its type.
        sql.criarTabela(QStringLiteral("VORAN_SERVICO"), {{QStringLiteral("DH_SERVICO"), ftDateTime, 0, true},
                                                          {QStringLiteral("VL_TOTAL"), ftCurrency, 0, true},
                                                          {QStringLiteral("DE_OBSERVACAO"), ftString, 200, true},
                                                          {QStringLiteral("FK_MOVTO"), ftString, 25},
                                                          {QStringLiteral("FL_STATUS"), ftInteger}});
        sql.criarTabela(QStringLiteral("VORAN_SERVICOITEM"), {{QStringLiteral("VL_SERVICO"), ftCurrency, 0, true},
                                                              {QStringLiteral("FK_SERVICO"), ftString, 25, true},
                                                              {QStringLiteral("FK_TIPOSERVICO"), ftString, 25, true},
                                                              {QStringLiteral("FL_STATUS"), ftInteger}});
        return true;
    });
}
