/*
 * Gives movements a numeric ID and a smartcard number, then creates the tables for equipment
 * models, equipment and log. The three known models are inserted right after their table, before
 * the equipment table that refers to them by key.
 */
#include "schema/un_up_0_9_8_5.h"

#include "schema/un_up_0_6_0.h"

bool TUp_0_9_8_5::execute()
{
    return guarded(QStringLiteral("0.9.8.5"), [&] {
        const TUpSQL sql(db(), ctx().addLog);
        sql.adicionarCampos(QStringLiteral("VORAN_MOVTO"), {{QStringLiteral("ID"), ftInteger},
                                                            {QStringLiteral("NU_SMARTCARD"), ftString, 100}});
        // HANDLE25 is not listed, yet the inserts below fill it: criarTabela supplies the key
        // column itself.
        sql.criarTabela(QStringLiteral("ACS_EQUIPMODELO"), {{QStringLiteral("DE_EQUIPMODELO"), ftString, 30, true}});
        const char* const modelos[] = {"Henry 8X - Totem entrada", "Henry 8X - Totem saída", "Henry 8X - Primme"};
        int numero = 0;
        for (const char* modelo : modelos) {
            // Keys follow the array order, 1 to 3, because numero is raised before use. Reordering
            // the array or inserting in its middle would tie a key to another model; new models
            // belong at the end.
            sql.inserir(QStringLiteral("ACS_EQUIPMODELO"), {{QStringLiteral("HANDLE25"), upChaveFixa(++numero, QLatin1Char('I'))},
                                                            {QStringLiteral("DE_EQUIPMODELO"), modelo}});
        }
        sql.criarTabela(QStringLiteral("ACS_EQUIPAMENTO"), {{QStringLiteral("DE_EQUIPAMENTO"), ftString, 30, true},
                                                            {QStringLiteral("NU_IPEQUIPAMENTO"), ftString, 23},
                                                            {QStringLiteral("NU_PORTA"), ftInteger},
                                                            {QStringLiteral("NU_SRVPORTA"), ftInteger, 0, true},
                                                            {QStringLiteral("FK_EQUIPMODELO"), ftString, 25, true}});
        sql.criarTabela(QStringLiteral("ACS_LOG"), {{QStringLiteral("DE_LOG"), ftString, 500, true},
                                                    {QStringLiteral("DH_LOG"), ftDateTime, 0, true}});
        return true;
    });
}
