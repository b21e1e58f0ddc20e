#include "schema/un_up_0_9_6.h"

#include "core/un_dbfuncoesFIB.h"
#include "schema/un_up_0_6_0.h"

#include <array>

namespace {

// One account of the plan; parent 0 for a root.
struct TConta {
    int id;
    const char* descricao;
    const char* numero;
    int pai;
};

const std::array<TConta, 9> kContas = {{
    {1, "Receita", "1", 0},
    {2, "Rec. estacionamento", "1.1", 1},
    {3, "Est. mensal 12h diurno", "1.1.1", 2},
    {4, "Est. mensal 12h noturno", "1.1.2", 2},
    {5, "Est. mensal 24h", "1.1.3", 2},
    {6, "Est. rotativo", "1.1.4", 2},
    {7, "Est. diaria", "1.1.5", 2},
    {8, "Est. convênio Avulso", "1.1.6", 2},
    {9, "Est. convênio PÓS", "1.1.7", 2},
}};

// The financial builder has made the plan of accounts already; asking again changes nothing
// on a sound database and completes one whose build stopped half way.
void criarPlanoContas(TZTK_Conn& conn)
{
    const QString tabela = QStringLiteral("FIN_PLCONTA");
    conn.addTable(tabela);
    conn.addField(tabela, QStringLiteral("DE_PLCONTA"), ftString, 50, true);
    conn.addField(tabela, QStringLiteral("NU_PLCONTA"), ftString, 10, true);
    conn.addField(tabela, QStringLiteral("FIN_PLCONTA_ID"), ftLargeint, 0, false);
    conn.addField(tabela, QStringLiteral("GEN_SITUACAO_ID"), ftLargeint, 0, true);
    conn.addForeignKey(QStringLiteral("FK_FIN_PLCONTA_ID_01"), tabela, QStringLiteral("FIN_PLCONTA_ID"), tabela,
                       QStringLiteral("ID"));
    conn.addForeignKey(QStringLiteral("FK_GEN_SITUACAO_ID_FIN_06"), tabela, QStringLiteral("GEN_SITUACAO_ID"),
                       QStringLiteral("GEN_SITUACAO"), QStringLiteral("ID"));
}

}  // namespace

// Shared with step 0.9.7, which seeds the expense root the same way.
void upInserirConta(const TUpSQL& sql, int id, const QString& descricao, const QString& numero, int pai)
{
    sql.inserir(QStringLiteral("FIN_PLCONTA"),
                {{QStringLiteral("ID"), id},
                 {QStringLiteral("DE_PLCONTA"), descricao},
                 {QStringLiteral("NU_PLCONTA"), numero},
                 {QStringLiteral("FIN_PLCONTA_ID"), pai == 0 ? qv::fb::Value() : qv::fb::Value(pai)},
                 {QStringLiteral("GEN_SITUACAO_ID"), 1}});
    // The account carries a fixed ID: the generator must never hand it out again.
    sql.executar(QStringLiteral("select gen_id(GEN_FIN_PLCONTA_ID, cast(:ID as bigint) - gen_id(GEN_FIN_PLCONTA_ID, 0))"
                                " from RDB$DATABASE"
                                " where gen_id(GEN_FIN_PLCONTA_ID, 0) < cast(:ID as bigint)"),
                 {{QStringLiteral("ID"), id}});
}

bool TUp_0_9_6::execute()
{
    return guarded(QStringLiteral("0.9.6"), [&] {
        const TUpSQL sql(db(), ctx().addLog);
        // FIN_CAIXA exists already, so CAIXA stays where it is.
        db().renametable(QStringLiteral("CAIXA"), QStringLiteral("FIN_CAIXA"));
        criarPlanoContas(conn());
        for (const TConta& conta : kContas) {
            upInserirConta(sql, conta.id, QString::fromUtf8(conta.descricao), QString::fromUtf8(conta.numero), conta.pai);
        }
        sql.adicionarCampos(QStringLiteral("VORAN_TABPRECOHORARIO"), {{QStringLiteral("FK_PLCONTA"), ftString, 25, true}});
        sql.adicionarCampos(QStringLiteral("FIN_MOVTO"), {{QStringLiteral("VL_MOVTO"), ftCurrency, 0, true},
                                                          {QStringLiteral("DH_MOVTO"), ftDateTime, 0, true},
                                                          {QStringLiteral("FL_STATUS"), ftInteger}});
        sql.adicionarCampos(QStringLiteral("FIN_MOVTO_RATEIO"), {{QStringLiteral("VL_RATEIO"), ftCurrency, 0, true},
                                                                 {QStringLiteral("FL_STATUS"), ftInteger}});
        sql.adicionarCampos(QStringLiteral("VORAN_MOVTO"), {{QStringLiteral("FK_FINMOVTO"), ftString, 25}});
        return true;
    });
}
