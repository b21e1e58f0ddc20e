/*
 * Creates the card table first and then three tables that point to it through FK_SMARTCARD: status
 * history, log and the link to contracts. Each of those rows must name its card. FK_SITUACAO
 * appears on the card, in the history and on the contract link, so a situation is recorded
 * separately at each of these levels.
 */
#include "schema/un_up_0_9_8_6.h"

#include "schema/un_up_0_6_0.h"

bool TUp_0_9_8_6::execute()
{
    return guarded(QStringLiteral("0.9.8.6"), [&] {
        const TUpSQL sql(db(), ctx().addLog);
        sql.criarTabela(QStringLiteral("ACS_SMARTCARD"), {{QStringLiteral("NU_SMARTCARD"), ftString, 10, true},
                                                          {QStringLiteral("FK_SITUACAO"), ftString, 25, true},
                                                          {QStringLiteral("FL_STATUS"), ftInteger}});
        // Each row carries its own time and situation, so earlier situations of a card can stay on
        // record beside the current one in ACS_SMARTCARD.
        sql.criarTabela(QStringLiteral("ACS_SMARTCARD_STATUS"), {{QStringLiteral("DH_STATUS"), ftDateTime, 0, true},
                                                                 {QStringLiteral("FL_ULT_STATUS"), ftInteger, 0, true},
                                                                 {QStringLiteral("FK_SITUACAO"), ftString, 25, true},
                                                                 {QStringLiteral("FK_SMARTCARD"), ftString, 25, true},
                                                                 {QStringLiteral("FL_STATUS"), ftInteger}});
        sql.criarTabela(QStringLiteral("ACS_SMARTCARD_LOG"), {{QStringLiteral("FL_ULT_LOG"), ftInteger, 0, true},
                                                              {QStringLiteral("DH_LOG"), ftDateTime, 0, true},
                                                              {QStringLiteral("DE_LOG"), ftString, 100, true},
                                                              {QStringLiteral("FK_SMARTCARD"), ftString, 25, true},
                                                              {QStringLiteral("FL_STATUS"), ftInteger}});
        // Card and contract are both required, and the link has its own situation and status, so
        // it can change without touching the card's row.
        sql.criarTabela(QStringLiteral("VORAN_CONTRATO_SMARTCARD"), {{QStringLiteral("FK_SITUACAO"), ftString, 25, true},
                                                                     {QStringLiteral("FK_SMARTCARD"), ftString, 25, true},
                                                                     {QStringLiteral("FK_CONTRATO"), ftString, 25, true},
                                                                     {QStringLiteral("FL_STATUS"), ftInteger}});
        return true;
    });
}
