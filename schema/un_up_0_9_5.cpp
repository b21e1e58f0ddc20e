/*
 * Moves the schema from categories with bands to price tables with hour bands, then adds operators
 * and a cash register to the movements. The name VORAN_TABELAPRECO changes its meaning midway: it
 * holds the bands before renomearTabelas and the former categories after it. Work on
 * VORAN_CATEGORIA therefore comes first, and movement fields are adapted once the tables have
 * their new names. Old movements are filled with fixed keys where no operator or register was
 * recorded.
 */
#include "schema/un_up_0_9_5.h"

#include "core/un_dbfuncoesFIB.h"
#include "schema/un_up_0_6_0.h"

namespace {

// Same text as kTabelas on purpose: this constant means the table while it still holds bands,
// kTabelas the same name once the categories have taken it over.
const QString kFaixasAntes = QStringLiteral("VORAN_TABELAPRECO");
const QString kFaixas = QStringLiteral("VORAN_TABPRECOHORARIO");
const QString kCategorias = QStringLiteral("VORAN_CATEGORIA");
const QString kTabelas = QStringLiteral("VORAN_TABELAPRECO");

// CONTADOR rows are found by table name, so a renamed table loses its counter unless the row is
// renamed too.
void renomearContador(const TUpSQL& sql, const QString& de, const QString& para)
{
    sql.executar(QStringLiteral("update CONTADOR set NM_TABELA = :PARA where NM_TABELA = :DE"),
                 {{QStringLiteral("PARA"), para}, {QStringLiteral("DE"), de}});
}

// Bands to their own table, then categories to the price tables' name. A counter follows
// its table only when that table was renamed here: run again, the step would otherwise
// hand the price tables' counter to the bands.
void renomearTabelas(const TUpSQL& sql, TZTK_Conn& conn)
{
    const bool faixasAntes = !conn.tableExist(kFaixas);
    // The bands must leave VORAN_TABELAPRECO first, since the categories need that name next.
    sql.db().renametable(kFaixasAntes, kFaixas);
    // Success is read from the schema: the band table was absent before the call and is there
    // after it.
    const bool faixasRenomeadas = faixasAntes && conn.tableExist(kFaixas);

    const bool categoriasAntes = conn.tableExist(kCategorias);
    sql.db().renametable(kCategorias, kTabelas);
    const bool categoriasRenomeadas = categoriasAntes && !conn.tableExist(kCategorias);

    // Bands go first here too. VORAN_TABELAPRECO becomes VORAN_TABPRECOHORARIO, then
    // VORAN_CATEGORIA becomes VORAN_TABELAPRECO. In reverse, the second update would match both
    // rows and give the categories' counter to the bands as well.
    if (faixasRenomeadas) renomearContador(sql, kFaixasAntes, kFaixas);
    if (categoriasRenomeadas) renomearContador(sql, kCategorias, kTabelas);

    sql.db().renameField(kFaixas, QStringLiteral("DE_TABELAPRECO"), QStringLiteral("DE_TABPRECOHORARIO"));
    sql.db().renameField(kFaixas, QStringLiteral("VL_TABELAPRECO"), QStringLiteral("VL_TABPRECOHORARIO"));
    sql.db().renameField(kTabelas, QStringLiteral("DE_CATEGORIA"), QStringLiteral("DE_TABELAPRECO"));
}

// Existing movements have no known operator, so they are put under one fixed user before the entry
// operator becomes mandatory.
void registrarOperadores(const TUpSQL& sql)
{
    sql.adicionarCampos(QStringLiteral("VORAN_MOVTO"), {{QStringLiteral("FK_USUARIO_ENTRADA"), ftString, 25, true},
                                                        {QStringLiteral("FK_USUARIO_SAIDA"), ftString, 25}});
    const TZTK_Conn::Params usuario = {{QStringLiteral("USUARIO"), upChaveFixa(1, QLatin1Char('I'))}};
    sql.executar(QStringLiteral("update VORAN_MOVTO set FK_USUARIO_ENTRADA = :USUARIO where FK_USUARIO_ENTRADA is null"),
                 usuario);
    // A movement without DH_SAIDA is still open and keeps a null exit operator.
    sql.executar(QStringLiteral("update VORAN_MOVTO set FK_USUARIO_SAIDA = :USUARIO "
                                "where FK_USUARIO_SAIDA is null and DH_SAIDA is not null"),
                 usuario);
    // Comes after the fill, because a null left in the column would contradict the rule.
    sql.exigirCampo(QStringLiteral("VORAN_MOVTO"), QStringLiteral("FK_USUARIO_ENTRADA"));
}

// Movements of a database older than the operator cash registers go to one first register.
void vincularCaixa(const TUpSQL& sql, TZTK_Conn& conn)
{
    sql.criarTabela(QStringLiteral("CAIXA"), {{QStringLiteral("FK_USUARIO"), ftString, 25, true},
                                              {QStringLiteral("DH_ABERTURA"), ftDateTime, 0, true},
                                              {QStringLiteral("DH_FECHAMENTO"), ftDateTime},
                                              {QStringLiteral("VL_ABERTURA"), ftCurrency},
                                              {QStringLiteral("VL_FECHAMENTO"), ftCurrency},
                                              {QStringLiteral("FL_STATUS"), ftInteger}});
    // This field marks a database that already has operator cash registers; its movements need no
    // first register, so the function ends here with just CAIXA ensured.
    if (conn.fieldExist(QStringLiteral("VORAN_MOVTO"), QStringLiteral("FIN_CAIXAOPERADOR_ID"))) return;
    sql.adicionarCampos(QStringLiteral("VORAN_MOVTO"), {{QStringLiteral("FK_CAIXA"), ftString, 25}});
    // With no movement lacking a register, no artificial one is opened.
    if (!sql.temLinhas(QStringLiteral("VORAN_MOVTO"), QStringLiteral("FK_CAIXA is null"))) return;
    // One key serves as both the register's handle and its user, and it equals the user key that
    // registrarOperadores writes.
    const QString caixa = upChaveFixa(1, QLatin1Char('I'));
    sql.executar(QStringLiteral("insert into CAIXA (HANDLE25, FK_USUARIO, DH_ABERTURA, VL_ABERTURA, FL_STATUS) "
                                "values (:HANDLE25, :FK_USUARIO, current_timestamp, 0, 0)"),
                 {{QStringLiteral("HANDLE25"), caixa}, {QStringLiteral("FK_USUARIO"), caixa}});
    sql.executar(QStringLiteral("update VORAN_MOVTO set FK_CAIXA = :FK_CAIXA where FK_CAIXA is null"),
                 {{QStringLiteral("FK_CAIXA"), caixa}});
}

}  // namespace

bool TUp_0_9_5::execute()
{
    return guarded(QStringLiteral("0.9.5"), [&] {
        const TUpSQL sql(db(), ctx().addLog);
        // Needs the old table name, as do the updates of FL_CONVENIO and NU_CONVENIO below; after
        // renomearTabelas the categories are no longer found under it.
        db().dropField(kCategorias, QStringLiteral("FK_FORMARECCONV"));
        sql.inserir(QStringLiteral("PERFILUSUARIO"), {{QStringLiteral("HANDLE25"), upChaveFixa(2, QLatin1Char('I'))},
                                                      {QStringLiteral("NM_PERFIL"), QStringLiteral("Operador")},
                                                      {QStringLiteral("FL_STATUS"), 0}});
        sql.executar(QStringLiteral("update VORAN_CATEGORIA set FL_CONVENIO = 0, NU_CONVENIO = 0 where FL_CONVENIO is null"));
        sql.exigirCampo(kCategorias, QStringLiteral("FL_CONVENIO"));
        sql.exigirCampo(kCategorias, QStringLiteral("NU_CONVENIO"));
        renomearTabelas(sql, conn());
        registrarOperadores(sql);
        // Firebird does not rename a column that a foreign key uses, so the constraint goes first.
        // The column then takes the name of the band table its values refer to.
        db().dropForeignKey(QStringLiteral("FK_MOVTO_TABELAPRECO"), QStringLiteral("VORAN_MOVTO"));
        db().renameField(QStringLiteral("VORAN_MOVTO"), QStringLiteral("FK_TABELAPRECO"), QStringLiteral("FK_TABPRECOHORARIO"));
        vincularCaixa(sql, conn());
        return true;
    });
}
