#include "schema/un_up_1_2_1_0.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_password_hash.h"
#include "platform/error/error_text.h"
#include "schema/un_up_comum.h"

#include <QSet>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A foreign key onto the ID of another table.
struct TChave {
    const char* nome;
    const char* tabela;
    const char* campo;
    const char* referencia;
};

void adicionarChaves(const TUpComandos& sql, std::initializer_list<TChave> chaves)
{
    for (const TChave& c : chaves) {
        sql.db().addForeignKey(QString::fromLatin1(c.nome), QString::fromLatin1(c.tabela), QString::fromLatin1(c.campo),
                               QString::fromLatin1(c.referencia), u"ID"_s);
    }
}

// A lookup of the vehicle registrations, with an ID column that this step makes its key.
void criarCadastro(const TUpComandos& sql, const QString& gerador, const QString& tabela,
                   std::initializer_list<TUpCampo> campos)
{
    sql.criarGeradorSeFaltar(gerador);
    sql.db().addTable(tabela, true, true);
    sql.adicionarCampos(tabela, campos);
}

void criarMarcasModelosCores(const TUpComandos& sql)
{
    criarCadastro(sql, u"GEN_GEN_MARCA_ID"_s, u"GEN_MARCA"_s,
                  {{u"NM_MARCA"_s, ftString, 100, true}, {u"FL_STATUS"_s, ftInteger}});
    criarCadastro(sql, u"GEN_GEN_MARCA_MODELO_ID"_s, u"GEN_MARCA_MODELO"_s,
                  {{u"NM_MODELO"_s, ftString, 100, true}, {u"GEN_MARCA_ID"_s, ftLargeint, 0, true},
                   {u"FL_STATUS"_s, ftInteger}});
    criarCadastro(sql, u"GEN_GEN_COR_ID"_s, u"GEN_COR"_s, {{u"NM_COR"_s, ftString, 50, true}, {u"FL_STATUS"_s, ftInteger}});
    for (const QString& tabela : {u"VORAN_MOVTO"_s, u"VORAN_CONTRATO_VEICULO"_s}) {
        sql.adicionarCampos(tabela, {{u"GEN_MARCA_MODELO_ID"_s, ftLargeint}, {u"GEN_COR_ID"_s, ftLargeint}});
    }
    sql.inserirParametro(u"FL_USA_MARCAMODELO"_s, {{u"FL_PARAMFLAG"_s, 0}});
    sql.inserirParametro(u"FL_USA_COR_VEICULO"_s, {{u"FL_PARAMFLAG"_s, 0}});
}

// The four profiles, each only when no profile of its name exists. The administrator is
// always 1; the others follow the generator, so that a new database numbers them 2 to 4.
void semearPerfis(const TUpComandos& sql)
{
    const auto lidos = sql.db().getNovoDataSetSelectAberto(u"select NM_PERFIL from SEG_PERFIL"_s, true);
    if (!lidos) return;
    QSet<QString> existentes;
    for (lidos->first(); !lidos->eof(); lidos->next()) existentes.insert(lidos->fieldByName(u"NM_PERFIL"_s).asString());

    struct TPerfil {
        QString nome;
        int passo;  // 0: the fixed ID 1
    };
    const TPerfil perfis[] = {
        {u"ADMINISTRADOR"_s, 0}, {u"GERENTE"_s, 2}, {u"SUPERVISOR"_s, 1}, {u"OPERADOR"_s, 1}};
    for (const TPerfil& perfil : perfis) {
        if (existentes.contains(perfil.nome)) continue;
        const std::int64_t id = perfil.passo == 0 ? 1 : sql.avancarGerador(u"GEN_SEG_PERFIL_ID"_s, perfil.passo);
        if (id < 0) {
            sql.log(u"Perfil "_s + perfil.nome + u" não incluído: GEN_SEG_PERFIL_ID não pôde ser lido"_s);
            continue;
        }
        sql.inserir(u"SEG_PERFIL"_s, {{u"ID"_s, id}, {u"NM_PERFIL"_s, perfil.nome}, {u"GEN_SITUACAO_ID"_s, 1}});
    }
}

void criarChavesSeguranca(const TUpComandos& sql)
{
    for (const char* tabela : {"SEG_MENU", "SEG_PERFIL", "SEG_PERFIL_MENU", "SEG_PERFIL_SISTEMA", "SEG_PERFIL_TELA",
                               "SEG_PERFIL_TELA_FUNCAO", "SEG_SISTEMA", "SEG_TELA", "SEG_TELA_FUNCAO",
                               "SEG_TELA_GRUPO_FUNCAO", "SEG_USUARIO", "SEG_USUARIO_MENU", "SEG_USUARIO_TELA",
                               "SEG_USUARIO_TELA_FUNCAO"}) {
        sql.db().setFieldNotNull(QString::fromLatin1(tabela), u"ID"_s);
    }
    for (const char* tabela : {"GEN_COR", "GEN_MARCA", "GEN_MARCA_MODELO", "SEG_LOG", "SEG_MENU", "SEG_SISTEMA",
                               "SEG_TELA", "SEG_TELA_GRUPO_FUNCAO", "SEG_TELA_FUNCAO", "SEG_PERFIL", "SEG_PERFIL_MENU",
                               "SEG_PERFIL_SISTEMA", "SEG_PERFIL_TELA", "SEG_PERFIL_TELA_FUNCAO", "SEG_USUARIO",
                               "SEG_USUARIO_MENU", "SEG_USUARIO_TELA", "SEG_USUARIO_TELA_FUNCAO"}) {
        sql.db().setFieldPK(QString::fromLatin1(tabela), u"ID"_s);
    }
    adicionarChaves(sql, {
        {"GEN_MAR_MOD_GEN_MARCA", "GEN_MARCA_MODELO", "GEN_MARCA_ID", "GEN_MARCA"},
        {"SEG_TELA_SEG_SISTEMA", "SEG_TELA", "SEG_SISTEMA_ID", "SEG_SISTEMA"},
        {"SEG_MENU_SEG_SISTEMA", "SEG_MENU", "SEG_SISTEMA_ID", "SEG_SISTEMA"},
        {"SEG_TELA_FUN_SEG_TELA", "SEG_TELA_FUNCAO", "SEG_TELA_ID", "SEG_TELA"},
        {"SEG_T_FUN_SEG_TGF", "SEG_TELA_FUNCAO", "SEG_TELA_GRUPO_FUNCAO_ID", "SEG_TELA_GRUPO_FUNCAO"},
        {"SEG_PER_MENU_SEG_MENU", "SEG_PERFIL_MENU", "SEG_MENU_ID", "SEG_MENU"},
        {"SEG_PER_MENU_SEG_PER", "SEG_PERFIL_MENU", "SEG_PERFIL_ID", "SEG_PERFIL"},
        {"SEG_PER_SIS_SEG_SIS", "SEG_PERFIL_SISTEMA", "SEG_SISTEMA_ID", "SEG_SISTEMA"},
        {"SEG_PER_SIS_SEG_PER", "SEG_PERFIL_SISTEMA", "SEG_PERFIL_ID", "SEG_PERFIL"},
        {"SEG_PER_TELA_SEG_TELA", "SEG_PERFIL_TELA", "SEG_TELA_ID", "SEG_TELA"},
        {"SEG_PER_TELA_SEG_PER", "SEG_PERFIL_TELA", "SEG_PERFIL_ID", "SEG_PERFIL"},
    });
    sql.adicionarObrigatorio(u"SEG_PERFIL_TELA_FUNCAO"_s, {u"GEN_SITUACAO_ID"_s, ftLargeint});
    adicionarChaves(sql, {
        {"SEG_PER_FUN_T_GEN_SIT", "SEG_PERFIL_TELA_FUNCAO", "GEN_SITUACAO_ID", "GEN_SITUACAO"},
        {"SEG_PER_FUN_T_SEG_T_FUN", "SEG_PERFIL_TELA_FUNCAO", "SEG_TELA_FUNCAO_ID", "SEG_TELA_FUNCAO"},
        {"SEG_PER_FUN_T_SEG_PER", "SEG_PERFIL_TELA_FUNCAO", "SEG_PERFIL_ID", "SEG_PERFIL"},
        {"SEG_USUARIO_SEG_PERFIL", "SEG_USUARIO", "SEG_PERFIL_ID", "SEG_PERFIL"},
        {"SEG_USU_MENU_SEG_MENU", "SEG_USUARIO_MENU", "SEG_MENU_ID", "SEG_MENU"},
        {"SEG_USU_MENU_SEG_USU", "SEG_USUARIO_MENU", "SEG_USUARIO_ID", "SEG_USUARIO"},
        {"SEG_USU_FUN_SEG_T", "SEG_USUARIO_TELA", "SEG_TELA_ID", "SEG_TELA"},
        {"SEG_USU_FUN_SEG_USU", "SEG_USUARIO_TELA", "SEG_USUARIO_ID", "SEG_USUARIO"},
        {"SEG_USU_FUN_T_SEG_T_FUN", "SEG_USUARIO_TELA_FUNCAO", "SEG_TELA_FUNCAO_ID", "SEG_TELA_FUNCAO"},
        {"SEG_USU_FUN_T_SEG_USU", "SEG_USUARIO_TELA_FUNCAO", "SEG_USUARIO_ID", "SEG_USUARIO"},
        {"SEG_PER_GEN_SITUACAO", "SEG_PERFIL", "GEN_SITUACAO_ID", "GEN_SITUACAO"},
        {"SEG_LOG_SEG_USUARIO", "SEG_LOG", "SEG_USUARIO_ID", "SEG_USUARIO"},
        {"SEG_LOG_SEG_TELA_FUNCAO", "SEG_LOG", "SEG_TELA_FUNCAO_ID", "SEG_TELA_FUNCAO"},
    });
}

void criarSeguranca(const TUpComandos& sql)
{
    sql.criarGeradorSeFaltar(u"GEN_SEG_PERFIL_SISTEMA_ID"_s);
    sql.db().dropField(u"SEG_PERFIL"_s, u"SITUACAO_ID"_s);
    sql.adicionarObrigatorio(u"SEG_USUARIO"_s, {u"GEN_SITUACAO_ID"_s, ftLargeint});
    sql.db().addForeignKey(u"FK_GEN_SITUACAO_SEG_PERFIL"_s, u"SEG_USUARIO"_s, u"GEN_SITUACAO_ID"_s, u"GEN_SITUACAO"_s,
                           u"ID"_s);
    sql.adicionarObrigatorio(u"SEG_PERFIL"_s, {u"GEN_SITUACAO_ID"_s, ftLargeint});
    semearPerfis(sql);
    sql.adicionarCampos(u"SEG_TELA_FUNCAO"_s, {{u"TX_DESCRICAO"_s, ftString, 1000}});
    for (const QString& gerador : {u"GEN_SEG_MENU_ID"_s, u"GEN_SEG_TELA_ID"_s, u"GEN_SEG_TELA_FUNCAO_ID"_s}) {
        sql.criarGeradorSeFaltar(gerador);
    }
    sql.db().addTable(u"SEG_PERFIL_SISTEMA"_s, true, true);
    sql.adicionarCampos(u"SEG_PERFIL_SISTEMA"_s,
                        {{u"SEG_PERFIL_ID"_s, ftLargeint, 0, true}, {u"SEG_SISTEMA_ID"_s, ftLargeint, 0, true}});
    sql.db().addTable(u"SEG_TELA_GRUPO_FUNCAO"_s, true, true);
    sql.adicionarCampos(u"SEG_TELA_GRUPO_FUNCAO"_s,
                        {{u"NM_GRUPO"_s, ftString, 50, true}, {u"NM_SIGLA_GRUPO"_s, ftString, 100, true}});
    sql.db().addTable(u"SEG_LOG"_s, true, true);
    sql.adicionarCampos(u"SEG_LOG"_s, {{u"SEG_USUARIO_ID"_s, ftLargeint, 0, true},
                                       {u"SEG_TELA_FUNCAO_ID"_s, ftLargeint, 0, true},
                                       {u"DH_LOG"_s, ftDateTime, 0, true},
                                       {u"DE_LOG"_s, ftDateTime, 0, true}});
    sql.adicionarObrigatorio(u"SEG_TELA_FUNCAO"_s, {u"SEG_TELA_GRUPO_FUNCAO_ID"_s, ftLargeint});
    criarChavesSeguranca(sql);
    sql.criarGeradorSeFaltar(u"GEN_SEG_TELA_GRUPO_FUNCAO_ID"_s, false);
}

// The old users, in stored order, with their passwords in hashed form (a row that holds
// one already keeps it). A user whose login
// is already present keeps that user's ID for its movements, so that none of them points
// to a user that does not exist.
void copiarUsuarios(const TUpComandos& sql)
{
    const auto antigos = sql.db().getNovoDataSetSelectAberto(
        u"select HANDLE25, NM_USUARIO, DE_SENHA, FK_PERFILUSUARIO, FL_STATUS from USUARIO"_s, true);
    if (!antigos) return;
    const bool movimentosComUsuarioAntigo = sql.ctx().conn.fieldExist(u"VORAN_MOVTO"_s, u"FK_USUARIO_ENTRADA"_s);
    const QString perfilAdministrador = upChaveFixa(1, u'I');
    for (antigos->first(); !antigos->eof(); antigos->next()) {
        const QString login = antigos->fieldByName(u"NM_USUARIO"_s).asString();
        std::int64_t id = sql.db().getGenID(u"GEN_SEG_USUARIO_ID"_s);
        QString senha = antigos->fieldByName(u"DE_SENHA"_s).asString();
        try {
            if (!ehSenhaHash(senha)) senha = hashSenha(senha);
        } catch (const std::exception& e) {
            sql.log(u"Usuário "_s + login + u" não copiado: "_s + QString::fromUtf8(e.what()));
            continue;
        }
        const bool inativo = antigos->fieldByName(u"FL_STATUS"_s).asInteger() == 1;
        const bool administrador = antigos->fieldByName(u"FK_PERFILUSUARIO"_s).asString().trimmed() == perfilAdministrador;
        const bool incluido = id > 0
                              && sql.inserir(u"SEG_USUARIO"_s, {{u"ID"_s, id},
                                                                {u"NM_LOGIN"_s, login},
                                                                {u"DE_SENHA"_s, senha},
                                                                {u"GEN_SITUACAO_ID"_s, inativo ? 2 : 1},
                                                                {u"SEG_PERFIL_ID"_s, administrador ? 1 : 2}});
        if (!incluido) {
            const auto mesmo = sql.db().getNovoDataSetSelect(u"select first 1 ID from SEG_USUARIO where NM_LOGIN = :LOGIN order by ID"_s);
            id = -1;
            try {
                mesmo->setParam(u"LOGIN"_s, login);
                mesmo->open();
                if (!mesmo->isEmpty()) id = mesmo->fieldByName(u"ID"_s).asInt64();
            } catch (const std::exception& e) {
                sql.log(qv::errorText(e));
            }
        }
        if (id <= 0 || !movimentosComUsuarioAntigo) continue;
        const qv::fb::Value handle = antigos->fieldByName(u"HANDLE25"_s);
        sql.executar(u"update VORAN_MOVTO set SEG_USUARIO_ID_ENTRADA = :ID where FK_USUARIO_ENTRADA = :HANDLE25"_s,
                     {{u"ID"_s, id}, {u"HANDLE25"_s, handle}});
        sql.executar(u"update VORAN_MOVTO set SEG_USUARIO_ID_SAIDA = :ID where FK_USUARIO_SAIDA = :HANDLE25"_s,
                     {{u"ID"_s, id}, {u"HANDLE25"_s, handle}});
    }
}

}  // namespace

bool TUp_1_2_1_0::execute()
{
    return guarded(u"1.2.1.0"_s, [&] {
        const TUpComandos sql(ctx());
        executar(u"ALTER TABLE VORAN_CONTRATO_VEICULO ALTER DE_PLACA TYPE VARCHAR(8) CHARACTER SET ISO8859_1"_s);
        criarMarcasModelosCores(sql);
        criarSeguranca(sql);

        sql.adicionarCampos(u"VORAN_MOVTO"_s,
                            {{u"SEG_USUARIO_ID_ENTRADA"_s, ftLargeint}, {u"SEG_USUARIO_ID_SAIDA"_s, ftLargeint}});
        copiarUsuarios(sql);
        adicionarChaves(sql, {
            {"FIN_CXPERADOR_SEG_USUARIO_ID", "FIN_CAIXAOPERADOR", "SEG_USUARIO_ID", "SEG_USUARIO"},
            {"FIN_CX_SEG_USUARIO_ID_ABERTURA", "FIN_CAIXA", "SEG_USUARIO_ID_ABERTURA", "SEG_USUARIO"},
            {"FIN_CX_SEG_USUARIO_ID_FECHAMENTO", "FIN_CAIXA", "SEG_USUARIO_ID_FECHAMENTO", "SEG_USUARIO"},
            {"VORAN_MOV_SEG_USU_ID_ENT", "VORAN_MOVTO", "SEG_USUARIO_ID_ENTRADA", "SEG_USUARIO"},
            {"VORAN_MOV_SEG_USU_ID_SAI", "VORAN_MOVTO", "SEG_USUARIO_ID_SAIDA", "SEG_USUARIO"},
        });
        db().dropField(u"VORAN_MOVTO"_s, u"FK_USUARIO_ENTRADA"_s);
        db().dropField(u"VORAN_MOVTO"_s, u"FK_USUARIO_SAIDA"_s);
        sql.adicionarCampos(u"FIN_CAIXA"_s, {{u"FL_STATUS"_s, ftInteger}});
        return true;
    });
}
