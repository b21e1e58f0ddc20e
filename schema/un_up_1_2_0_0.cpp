#include "schema/un_up_1_2_0_0.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/error/error_text.h"
#include "schema/un_up_comum.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Gives a table an ID column numbered from its generator in stored order. The column comes
// NOT NULL with a default of 0 at once: row versions from before the numbering stay alive
// for the transactions that the schema lock keeps open, and a null in them would make the
// server refuse the primary key on ID later in the same start.
void numerar(const TUpComandos& sql, const QString& tabela, const QString& gerador)
{
    sql.criarGerador(gerador);
    const bool novo = !sql.db().fieldExist(tabela, u"ID"_s);
    if (novo) sql.executar(u"ALTER TABLE "_s + tabela + u" ADD ID BIGINT DEFAULT 0 NOT NULL"_s);
    sql.executar(u"update "_s + tabela + u" set ID = gen_id("_s + gerador + u", 1) where ID is null or ID = 0"_s);
    if (novo) sql.executar(u"ALTER TABLE "_s + tabela + u" ALTER ID DROP DEFAULT"_s);
}

void migrarLog(const TUpComandos& sql)
{
    sql.log(u"Migrando ACS_LOG"_s);
    sql.db().dropForeignKey(u"PK_ACS_LOG"_s, u"ACS_LOG"_s);
    sql.db().dropField(u"ACS_LOG"_s, u"HANDLE25"_s);
    numerar(sql, u"ACS_LOG"_s, u"GEN_ACS_LOG_ID"_s);
    sql.db().setFieldPK(u"ACS_LOG"_s, u"ID"_s);
    sql.executar(u"CREATE DESCENDING INDEX IDX_ACS_LOG_DH_LOG ON ACS_LOG (DH_LOG)"_s);
}

void migrarEquipamentos(const TUpComandos& sql, bool temChaveModeloAntiga)
{
    sql.log(u"Migrando ACS_EQUIPAMENTO"_s);
    numerar(sql, u"ACS_EQUIPAMENTO"_s, u"GEN_ACS_EQUIPAMENTO_ID"_s);
    sql.adicionarCampos(u"ACS_EQUIPAMENTO"_s, {{u"ACS_EQUIPMODELO_ID"_s, ftLargeint}});
    sql.db().dropForeignKey(u"PK_ACS_EQUIPAMENTO"_s, u"ACS_EQUIPAMENTO"_s);
    if (temChaveModeloAntiga) sql.db().dropForeignKey(u"FK_ACSEQUIPMODELO_ACS_EQUIP"_s, u"ACS_EQUIPAMENTO"_s);
    sql.adicionarCampos(u"ACS_EQUIPAMENTO"_s, {{u"TP_MODOTRABALHO"_s, ftInteger},
                                               {u"NU_LEITORACREDENCIADO"_s, ftInteger},
                                               {u"NU_LEITORAACESSO"_s, ftInteger}});
    sql.executar(u"update ACS_EQUIPAMENTO set TP_MODOTRABALHO = 1 where TP_MODOTRABALHO is null"_s);

    sql.log(u"Migrando ACS_EQUIPMODELO"_s);
    numerar(sql, u"ACS_EQUIPMODELO"_s, u"GEN_ACS_EQUIPMODELO_ID"_s);
    sql.db().dropForeignKey(u"PK_ACS_EQUIPMODELO"_s, u"ACS_EQUIPMODELO"_s);
    sql.executar(u"update ACS_EQUIPAMENTO e set e.ACS_EQUIPMODELO_ID = "
                 "(select m.ID from ACS_EQUIPMODELO m where m.HANDLE25 = e.FK_EQUIPMODELO) "
                 "where exists (select 1 from ACS_EQUIPMODELO m where m.HANDLE25 = e.FK_EQUIPMODELO)"_s);
    sql.db().dropField(u"ACS_EQUIPAMENTO"_s, u"FK_EQUIPMODELO"_s);
    sql.db().dropField(u"ACS_EQUIPMODELO"_s, u"HANDLE25"_s);
    sql.db().dropField(u"ACS_EQUIPAMENTO"_s, u"HANDLE25"_s);
    sql.db().setFieldPK(u"ACS_EQUIPAMENTO"_s, u"ID"_s);
    sql.db().setFieldPK(u"ACS_EQUIPMODELO"_s, u"ID"_s);
}

// A table of a credentialed person's belongings, keyed by an ID that a later step makes the key.
void criarTabelaCredencial(const TUpComandos& sql, const QString& tabela, std::initializer_list<TUpCampo> campos,
                           const QString& gerador)
{
    sql.db().addTable(tabela, true, true);
    sql.adicionarCampos(tabela, campos);
    sql.criarGerador(gerador);
}

// Each card of a contract becomes a card of the contract's credentialed person. The new
// row and the contract card's link to it commit together.
void moverCartoesContrato(const TUpComandos& sql)
{
    const auto cartoes = sql.db().getNovoDataSetSelectAberto(
        u"select cs.HANDLE25, c.ACS_CREDENCIADO_ID, s.ID as ACS_SMARTCARD_ID "
        "from VORAN_CONTRATO_SMARTCARD cs "
        "join VORAN_CONTRATO c on c.FK_CONTRATO = cs.FK_CONTRATO "
        "join ACS_SMARTCARD s on s.HANDLE25 = cs.FK_SMARTCARD "
        "where cs.ACS_CRED_SMARTCARD_ID is null"_s,
        true);
    if (!cartoes) return;
    for (cartoes->first(); !cartoes->eof(); cartoes->next()) {
        try {
            const auto transacao = sql.db().getNovaTransaction();
            qv::fb::Statement novo(*transacao, u"insert into ACS_CRED_SMARTCARD (ID, ACS_CREDENCIADO_ID, ACS_SMARTCARD_ID) "
                                               "values (gen_id(GEN_ACS_CRED_SMARTCARD_ID, 1), :CRED, :CARTAO) returning ID"_s);
            novo.setParam(u"CRED"_s, cartoes->fieldByName(u"ACS_CREDENCIADO_ID"_s));
            novo.setParam(u"CARTAO"_s, cartoes->fieldByName(u"ACS_SMARTCARD_ID"_s));
            novo.execute();
            qv::fb::Statement vinculo(
                *transacao, u"update VORAN_CONTRATO_SMARTCARD set ACS_CRED_SMARTCARD_ID = :ID where HANDLE25 = :HANDLE25"_s);
            vinculo.setParam(u"ID"_s, novo.fieldByName(u"ID"_s));
            vinculo.setParam(u"HANDLE25"_s, cartoes->fieldByName(u"HANDLE25"_s));
            vinculo.execute();
            transacao->commit();
        } catch (const std::exception& e) {
            sql.log(qv::errorText(e));
        }
    }
}

void migrarCartoes(const TUpComandos& sql)
{
    sql.criarGerador(u"GEN_ACS_SMARTCARD_STATUS_ID"_s);
    sql.criarGerador(u"GEN_ACS_LOG_SMARTCARD_ID"_s);

    sql.log(u"Migrando ACS_SMARTCARD"_s);
    numerar(sql, u"ACS_SMARTCARD"_s, u"GEN_ACS_SMARTCARD_ID"_s);
    sql.db().dropForeignKey(u"PK_ACS_SMARTCARD"_s, u"ACS_SMARTCARD"_s);

    criarTabelaCredencial(sql, u"ACS_CRED_SMARTCARD"_s,
                          {{u"ACS_CREDENCIADO_ID"_s, ftLargeint}, {u"ACS_SMARTCARD_ID"_s, ftLargeint}},
                          u"GEN_ACS_CRED_SMARTCARD_ID"_s);
    criarTabelaCredencial(sql, u"ACS_CRED_VEICULO"_s,
                          {{u"DE_PLACA"_s, ftString, 10, true}, {u"ACS_CREDENCIADO_ID"_s, ftLargeint}},
                          u"GEN_ACS_CRED_VEICULO_ID"_s);
    sql.adicionarCampos(u"VORAN_CONTRATO_VEICULO"_s, {{u"ACS_CRED_VEICULO_ID"_s, ftLargeint}});
    sql.adicionarCampos(u"VORAN_CONTRATO_SMARTCARD"_s, {{u"ACS_CRED_SMARTCARD_ID"_s, ftLargeint}});

    moverCartoesContrato(sql);

    sql.db().dropField(u"ACS_SMARTCARD"_s, u"HANDLE25"_s);
    sql.db().setFieldPK(u"ACS_SMARTCARD"_s, u"ID"_s);
}

struct TTabelaSeguranca {
    QString tabela;
    std::vector<TUpCampo> campos;
    QString gerador;  // empty: none made here
};

// Keyed by ID, nullable until step 1.2.1.0 makes it NOT NULL and the key; the foreign keys
// come with the primary keys there too. Nothing in the system uses the small-integer flags
// that this version also asked for, and the helper cannot create that kind anyway.
void criarSeguranca(const TUpComandos& sql)
{
    const auto id = [](const char* nome) { return TUpCampo{QString::fromLatin1(nome), ftLargeint, 0, true}; };
    const auto texto = [](const char* nome, int tamanho) {
        return TUpCampo{QString::fromLatin1(nome), ftString, tamanho, true};
    };
    const std::vector<TTabelaSeguranca> tabelas = {
        {u"SEG_SISTEMA"_s, {texto("NM_SISTEMA", 100), texto("NM_SIGLA_SISTEMA", 100)}, {}},
        {u"SEG_MENU"_s, {id("SEG_SISTEMA_ID"), texto("NM_MENU", 50), texto("NM_SIGLA_MENU", 50)}, {}},
        {u"SEG_TELA"_s, {id("SEG_SISTEMA_ID"), texto("NM_TELA", 100), texto("NM_SIGLA_TELA", 100)}, {}},
        {u"SEG_TELA_FUNCAO"_s, {id("SEG_TELA_ID"), texto("NM_FUNCAO", 100), texto("NM_SIGLA_FUNCAO", 100)}, {}},
        {u"SEG_PERFIL"_s, {texto("NM_PERFIL", 100), id("SITUACAO_ID")}, u"GEN_SEG_PERFIL_ID"_s},
        {u"SEG_PERFIL_MENU"_s, {id("SEG_PERFIL_ID"), id("SEG_MENU_ID")}, u"GEN_SEG_PERFIL_MENU_ID"_s},
        {u"SEG_PERFIL_TELA"_s, {id("SEG_PERFIL_ID"), id("SEG_TELA_ID")}, u"GEN_SEG_PERFIL_TELA_ID"_s},
        {u"SEG_PERFIL_TELA_FUNCAO"_s, {id("SEG_PERFIL_ID"), id("SEG_TELA_FUNCAO_ID")}, u"GEN_SEG_PERFIL_TELA_FUNCAO_ID"_s},
        {u"SEG_USUARIO"_s, {id("SEG_PERFIL_ID"), texto("NM_LOGIN", 100), texto("DE_SENHA", 50)}, u"GEN_SEG_USUARIO_ID"_s},
        {u"SEG_USUARIO_MENU"_s, {id("SEG_USUARIO_ID"), id("SEG_MENU_ID")}, u"GEN_SEG_USUARIO_MENU_ID"_s},
        {u"SEG_USUARIO_TELA"_s, {id("SEG_USUARIO_ID"), id("SEG_TELA_ID")}, u"GEN_SEG_USUARIO_TELA_ID"_s},
        {u"SEG_USUARIO_TELA_FUNCAO"_s, {id("SEG_USUARIO_ID"), id("SEG_TELA_FUNCAO_ID")},
         u"GEN_SEG_USUARIO_TELA_FUNCAO_ID"_s},
    };
    for (const TTabelaSeguranca& t : tabelas) {
        sql.db().addTable(t.tabela, false, true);
        for (const TUpCampo& campo : t.campos) sql.adicionarCampos(t.tabela, {campo});
        if (!t.gerador.isEmpty()) sql.criarGerador(t.gerador);
    }
}

}  // namespace

// The program's connection stays open throughout: the server makes committed schema changes
// visible to the same attachment at once.
bool TUp_1_2_0_0::execute()
{
    return guarded(u"1.2.0.0"_s, [&] {
        const TUpComandos sql(ctx());
        migrarLog(sql);
        const bool temChaveModeloAntiga =
            encontra(u"select 1 from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = 'FK_ACSEQUIPMODELO_ACS_EQUIP'"_s)
                .value_or(false);
        migrarEquipamentos(sql, temChaveModeloAntiga);
        migrarCartoes(sql);
        criarSeguranca(sql);
        return true;
    });
}
