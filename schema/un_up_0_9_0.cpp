/*
 * Seeds a standard company under fixed key 1, gives companies a CNPJ field, creates the table of
 * blocked plates and completes the form of receipt on the price bands. The last part depends on
 * step 0.7.8, which added FK_FORMARECCONV to VORAN_TABELAPRECO.
 */
#include "schema/un_up_0_9_0.h"

#include "schema/un_up_0_6_0.h"

bool TUp_0_9_0::execute()
{
    return guarded(QStringLiteral("0.9.0"), [&] {
        const TUpSQL sql(db(), ctx().addLog);
        sql.inserir(QStringLiteral("EMPRESA"), {{QStringLiteral("HANDLE25"), upChaveFixa(1)},
                                                {QStringLiteral("NM_EMPRESA"), QStringLiteral("EMPRESA PADRAO")},
                                                {QStringLiteral("FL_TIPO"), QStringLiteral("M")},
                                                {QStringLiteral("FL_STATUS"), 0}});
        sql.adicionarCampos(QStringLiteral("EMPRESA"), {{QStringLiteral("NU_CNPJ"), ftString, 18}});
        // DH_DESBLOQUEIO is optional because a block has no release time while it lasts; the
        // plate, reason and block time are required from the start.
        sql.criarTabela(QStringLiteral("VORAN_BLOQUEIO"), {{QStringLiteral("DE_PLACA"), ftString, 8, true},
                                                           {QStringLiteral("TX_MOTIVO"), ftString, 2500, true},
                                                           {QStringLiteral("FL_ATIVO"), ftInteger, 0, true},
                                                           {QStringLiteral("DH_BLOQUEIO"), ftDateTime, 0, true},
                                                           {QStringLiteral("DH_DESBLOQUEIO"), ftDateTime},
                                                           {QStringLiteral("FL_STATUS"), ftInteger}});
        // Touches null rows only, so a band that already has a form of receipt keeps it; the
        // others get fixed key 1.
        sql.executar(QStringLiteral("update VORAN_TABELAPRECO set FK_FORMARECCONV = :FK_FORMARECCONV "
                                    "where FK_FORMARECCONV is null"),
                     {{QStringLiteral("FK_FORMARECCONV"), upChaveFixa(1)}});
        return true;
    });
}
