/*
 * Widens the movement, agreement value, category and band tables with agreement fields, and seeds
 * the mixed form of receipt as a row. Columns come before the statement that fills one of them, so
 * the order inside the lambda matters. Step 0.9.5 builds on the category fields added here.
 */
#include "schema/un_up_0_7_8.h"

#include "schema/un_up_0_6_0.h"

bool TUp_0_7_8::execute()
{
    return guarded(QStringLiteral("0.7.8"), [&] {
        const TUpSQL sql(db(), ctx().addLog);
        sql.adicionarCampos(QStringLiteral("VORAN_MOVTO"), {{QStringLiteral("FL_STATUS"), ftInteger, 0, true}});
        // The row gets the fixed key 3; code that refers to the mixed form can rely on that key,
        // so it must not change.
        sql.inserir(QStringLiteral("VORAN_FORMARECCONV"),
                    {{QStringLiteral("HANDLE25"), upChaveFixa(3)},
                     {QStringLiteral("DE_FORMARECCONV"), QStringLiteral("FORMA DE RECEBIMENTO MISTA")},
                     {QStringLiteral("FL_STATUS"), 0}});
        sql.adicionarCampos(QStringLiteral("VORAN_CONVENIOTABPRECO"), {{QStringLiteral("FK_FORMARECCONV"), ftString, 25}});
        sql.adicionarCampos(QStringLiteral("VORAN_MOVTO"), {{QStringLiteral("FK_CP"), ftString, 25},
                                                            {QStringLiteral("FK_CCP"), ftString, 25},
                                                            {QStringLiteral("VL_CCP"), ftCurrency},
                                                            {QStringLiteral("VL_CP"), ftCurrency},
                                                            {QStringLiteral("VL_AVULSO"), ftCurrency},
                                                            {QStringLiteral("FL_INTEGRACAO"), ftInteger}});
        // No value is given here for categories that already exist; step 0.9.5 sets null
        // FL_CONVENIO and NU_CONVENIO to 0 and then demands both fields.
        sql.adicionarCampos(QStringLiteral("VORAN_CATEGORIA"), {{QStringLiteral("FL_CONVENIO"), ftInteger, 0, true},
                                                                {QStringLiteral("NU_CONVENIO"), ftInteger, 0, true},
                                                                {QStringLiteral("FK_FORMARECCONV"), ftString, 25, true},
                                                                {QStringLiteral("FK_ENTIDADE"), ftString, 25}});
        sql.adicionarCampos(QStringLiteral("VORAN_TABELAPRECO"), {{QStringLiteral("FK_FORMARECCONV"), ftString, 25}});
        // Has to follow the adicionarCampos that creates FL_INTEGRACAO. Without a where clause it
        // sets 3 on each movement in the table, whatever the field held.
        sql.executar(QStringLiteral("update VORAN_MOVTO set FL_INTEGRACAO = 3"));
        return true;
    });
}
