#include "schema/un_up_0_1_0.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_password_hash.h"
#include "platform/fb/dataset.h"

#include <initializer_list>
#include <utility>

namespace {

struct TCampo {
    const char* nome;
    int tipo;
    int tamanho;
    bool obrigatorio;
};

constexpr int kTamanhoHash = 128;  // the hashed form of a password, with room to spare

const QString kPK = QStringLiteral("HANDLE25");

void campos(TDBFuncoesFIB& db, const char* tabela, std::initializer_list<TCampo> lista)
{
    for (const TCampo& c : lista) {
        db.addField(QLatin1String(tabela), QLatin1String(c.nome), c.tipo, c.tamanho, c.obrigatorio);
    }
}

// A table keyed by HANDLE25 and its columns.
void tabela(TDBFuncoesFIB& db, const char* nome, std::initializer_list<TCampo> lista)
{
    db.addTable(QLatin1String(nome));
    campos(db, nome, lista);
}

// A lookup table: a required name of 100 characters and the status.
void tabelaNome(TDBFuncoesFIB& db, const char* nome, const char* campoNome)
{
    tabela(db, nome, {{campoNome, ftString, 100, true}, {"FL_STATUS", ftInteger, 0, false}});
}

// The fixed keys of seeded rows: "I" and 24 digits, the row number last.
QString chaveFixa(int numero)
{
    return QStringLiteral("I") + QString::number(numero).rightJustified(24, QLatin1Char('0'));
}

const QString kGetGenerator = QStringLiteral(
    "CREATE OR ALTER PROCEDURE GETGENERATOR ("
    " PR_CD_IDENTIFICADOR CHAR(15) CHARACTER SET ISO8859_1,"
    " PR_NM_TABELA CHAR(32) CHARACTER SET ISO8859_1)"
    " RETURNS (R_ID INTEGER)"
    " AS"
    " DECLARE VARIABLE V_ID INTEGER = 0;"
    " BEGIN"
    "   SELECT COALESCE(NU_ULTIMO_ID, 0) FROM CONTADOR"
    "     WHERE CD_IDENTIFICADOR = :PR_CD_IDENTIFICADOR AND NM_TABELA = :PR_NM_TABELA"
    "     INTO :V_ID;"
    // A row standing at 0 is counted on, never doubled: the pair keeps its one row.
    "   IF (ROW_COUNT = 0) THEN"
    "   BEGIN"
    "     V_ID = 1;"
    "     INSERT INTO CONTADOR (CD_IDENTIFICADOR, NM_TABELA, NU_ULTIMO_ID)"
    "       VALUES (TRIM(:PR_CD_IDENTIFICADOR), TRIM(:PR_NM_TABELA), :V_ID);"
    "   END"
    "   ELSE"
    "   BEGIN"
    "     V_ID = V_ID + 1;"
    "     UPDATE CONTADOR SET NU_ULTIMO_ID = :V_ID"
    "       WHERE CD_IDENTIFICADOR = :PR_CD_IDENTIFICADOR AND NM_TABELA = :PR_NM_TABELA;"
    "   END"
    "   R_ID = V_ID;"
    "   SUSPEND;"
    " END");

const QString kUnicoContador = QStringLiteral("UNQ_CONTADOR_PAR");

struct TUF {
    const char* sigla;
    const char* nome;
};

constexpr TUF kUFs[] = {
    {"AC", "Acre"},           {"AL", "Alagoas"},
    {"AP", "Amapá"},          {"AM", "Amazonas"},
    {"BA", "Bahia"},          {"CE", "Ceará"},
    {"DF", "Distrito Federal"}, {"ES", "Espírito Santo"},
    {"GO", "Goiás"},          {"MA", "Maranhão"},
    {"MT", "Mato Grosso"},    {"MS", "Mato Grosso do Sul"},
    {"MG", "Minas Gerais"},   {"PA", "Pará"},
    {"PB", "Paraíba"},        {"PR", "Paraná"},
    {"PE", "Pernambuco"},     {"PI", "Piauí"},
    {"RJ", "Rio de Janeiro"}, {"RN", "Rio Grande do Norte"},
    {"RS", "Rio Grande do Sul"}, {"RO", "Rondônia"},
    {"RR", "Roraima"},        {"SC", "Santa Catarina"},
    {"SP", "São Paulo"},      {"SE", "Sergipe"},
    {"TO", "Tocantins"},
};

}  // namespace

const QString& TUp_0_1_0::loginAdministrador()
{
    static const QString login = QStringLiteral("ADMIN");
    return login;
}

bool TUp_0_1_0::execute()
{
    return guarded(QStringLiteral("0.1.0"), [this] {
        contadores();
        lugares();
        cadastros();
        return true;
    });
}

void TUp_0_1_0::contadores()
{
    TDBFuncoesFIB& d = db();
    d.addTable(QStringLiteral("CONTADOR"), false, false);
    campos(d, "CONTADOR",
           {{"CD_IDENTIFICADOR", ftString, 15, true}, {"NM_TABELA", ftString, 50, true}, {"NU_ULTIMO_ID", ftInteger, 0, true}});

    const std::optional<bool> temUnico = encontra(
        QStringLiteral("select 1 from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = :NOME"),
        {{QStringLiteral("NOME"), kUnicoContador}});
    if (temUnico == false) {
        // Older procedures could leave a second row for a pair; it keeps the highest count.
        executar(QStringLiteral(
            "update CONTADOR c set NU_ULTIMO_ID = (select max(d.NU_ULTIMO_ID) from CONTADOR d"
            " where d.CD_IDENTIFICADOR = c.CD_IDENTIFICADOR and d.NM_TABELA = c.NM_TABELA)"
            " where exists (select 1 from CONTADOR d where d.CD_IDENTIFICADOR = c.CD_IDENTIFICADOR"
            " and d.NM_TABELA = c.NM_TABELA and d.RDB$DB_KEY <> c.RDB$DB_KEY)"));
        executar(QStringLiteral(
            "delete from CONTADOR c where exists (select 1 from CONTADOR d"
            " where d.CD_IDENTIFICADOR = c.CD_IDENTIFICADOR and d.NM_TABELA = c.NM_TABELA"
            " and d.RDB$DB_KEY > c.RDB$DB_KEY)"));
        executar(QStringLiteral("ALTER TABLE CONTADOR ADD CONSTRAINT ") + kUnicoContador
                 + QStringLiteral(" UNIQUE (CD_IDENTIFICADOR, NM_TABELA) USING INDEX IDX_") + kUnicoContador);
    }
    executar(kGetGenerator);
}

void TUp_0_1_0::tabelaParametros()
{
    tabela(db(), "PARAMETROSIS",
           {{"NM_PARAMETROSIS", ftString, 100, true}, {"CD_PARAMHANDLE25", ftString, 25, false}, {"FL_STATUS", ftInteger, 0, false}});
}

void TUp_0_1_0::lugares()
{
    TDBFuncoesFIB& d = db();
    tabela(d, "PAIS", {{"NM_PAIS", ftString, 50, false}, {"FL_STATUS", ftInteger, 0, false}});
    tabela(d, "REGIAO", {{"NM_REGIAO", ftString, 50, false}, {"FL_STATUS", ftInteger, 0, false}});
    tabela(d, "UF",
           {{"NM_UF", ftString, 50, false},
            {"NM_SIGLA_UF", ftString, 2, false},
            {"CD_PAIS", ftString, 25, false},
            {"CD_REGIAO", ftString, 25, false},
            {"FL_STATUS", ftInteger, 0, false}});
    tabela(d, "CIDADE", {{"NM_CIDADE", ftString, 50, false}, {"CD_UF", ftString, 25, false}, {"FL_STATUS", ftInteger, 0, false}});
    tabela(d, "BAIRRO",
           {{"NM_BAIRRO", ftString, 50, false}, {"CD_CIDADE", ftString, 25, false}, {"FL_STATUS", ftInteger, 0, false}});

    for (const TUF& uf : kUFs) {
        const QString chave = d.getGenerator(ctx().idGenerator(), QStringLiteral("UF"));
        if (chave.isEmpty()) {
            ctx().addLog(QStringLiteral("ERRO ao gerar a chave da UF ") + QLatin1String(uf.sigla));
            continue;
        }
        executar(QStringLiteral("insert into UF (HANDLE25, NM_UF, NM_SIGLA_UF, FL_STATUS) values (:HANDLE25, :NM_UF, :NM_SIGLA_UF, 0)"),
                 {{kPK, chave}, {QStringLiteral("NM_UF"), uf.nome}, {QStringLiteral("NM_SIGLA_UF"), uf.sigla}});
    }
}

void TUp_0_1_0::cadastros()
{
    TDBFuncoesFIB& d = db();

    // A row of a lookup table under a fixed key, with status 0.
    const auto linha = [this](const char* tabela, const char* campoNome, int numero, const QString& nome) {
        executar(QStringLiteral("insert into %1 (HANDLE25, %2, FL_STATUS) values (:HANDLE25, :NOME, 0)")
                     .arg(QLatin1String(tabela), QLatin1String(campoNome)),
                 {{kPK, chaveFixa(numero)}, {QStringLiteral("NOME"), nome}});
    };
    // A parameter row naming a fixed key, unless the parameter is there already; `antes`
    // runs first, under the same guard.
    const auto parametro = [this, &d](const char* nome, int numero, const std::function<void()>& antes = {}) {
        const std::optional<bool> existe =
            encontra(QStringLiteral("select handle25 from PARAMETROSIS where NM_PARAMETROSIS = :NOME"),
                     {{QStringLiteral("NOME"), nome}});
        if (existe != false) return;
        if (antes) antes();
        const QString chave = d.getGenerator(ctx().idGenerator(), QStringLiteral("PARAMETROSIS"));
        if (chave.isEmpty()) {
            ctx().addLog(QStringLiteral("ERRO ao gerar a chave do parâmetro ") + QLatin1String(nome));
            return;
        }
        executar(QStringLiteral("insert into PARAMETROSIS (HANDLE25, NM_PARAMETROSIS, CD_PARAMHANDLE25, FL_STATUS)"
                                " values (:HANDLE25, :NOME, :CHAVE, 0)"),
                 {{kPK, chave}, {QStringLiteral("NOME"), nome}, {QStringLiteral("CHAVE"), chaveFixa(numero)}});
    };

    tabelaNome(d, "SEXO", "NM_SEXO");
    tabelaNome(d, "ESTADOCIVIL", "NM_ESTADOCIVIL");
    tabelaNome(d, "TIPOCNH", "NM_TIPOCNH");
    tabelaNome(d, "TIPOPESSOA", "NM_TIPOPESSOA");
    tabela(d, "EMPRESA",
           {{"NM_EMPRESA", ftString, 100, true},
            {"FL_TIPO", ftString, 1, true},
            {"DE_LOGRADOURO", ftString, 150, false},
            {"DE_COMPLEMENTO", ftString, 150, false},
            {"DE_BAIRRO", ftString, 100, false},
            {"DE_CIDADE", ftString, 100, false},
            {"FK_UF", ftString, 25, false},
            {"FL_STATUS", ftInteger, 0, false}});
    tabela(d, "FILIAL",
           {{"FK_EMPRESA", ftString, 25, true}, {"FK_FILIAL", ftString, 25, true}, {"FL_STATUS", ftInteger, 0, false}});
    tabelaNome(d, "ENTIDADE", "NM_ENTIDADE");
    tabela(d, "ENTIDADEFISICA",
           {{"FK_ENTIDADE", ftString, 25, false},
            {"FK_CIDADE", ftString, 25, false},
            {"FK_ESTADOCIVIL", ftString, 25, false},
            {"FK_SEXO", ftString, 25, false},
            {"FK_TIPOCNH", ftString, 25, false},
            {"DT_NASCIMENTO", ftDate, 0, false},
            {"NU_CPF", ftString, 11, false},
            {"NU_RG", ftString, 10, false},
            {"NM_ORGAO_EMISSAO_DOC", ftString, 15, false},
            {"DT_EMISSAO_DOC", ftString, 15, false},
            {"NU_PIS_PASEP", ftString, 15, false},
            {"NU_CARTEIRA_TRAB", ftString, 15, false},
            {"NU_SERIE_CARTEIRA_TRAB", ftString, 8, false},
            {"NU_TITULO_ELEITOR", ftString, 20, false},
            {"NU_SECAO_TITULO_ELEITOR", ftString, 5, false},
            {"NU_ZONA_TITULO_ELEITOR", ftString, 5, false},
            {"NU_CNH", ftString, 15, false},
            {"DT_EMISSAO_CNH", ftDate, 0, false},
            {"DT_VENCIMENTO_CNH", ftDate, 0, false},
            {"NM_PAI", ftString, 100, false},
            {"NM_MAE", ftString, 100, false},
            {"FL_STATUS", ftInteger, 0, false}});
    tabela(d, "ENTIDADECONJUGE",
           {{"FK_ENTIDADE", ftString, 25, false},
            {"NM_CONJUGE", ftString, 100, false},
            {"DT_NASCIMENTO", ftDate, 0, false},
            {"NM_PAI", ftString, 100, false},
            {"NM_MAE", ftString, 100, false},
            {"FL_STATUS", ftInteger, 0, false}});
    tabela(d, "ENTIDADEJURIDICA",
           {{"FK_ENTIDADE", ftString, 25, false},
            {"NM_FATASIA", ftString, 100, false},
            {"DE_CNPJ", ftString, 14, false},
            {"DE_INSC_ESTADUAL", ftString, 20, false},
            {"DE_INSC_MUNICIPAL", ftString, 20, false},
            {"FL_STATUS", ftInteger, 0, false}});
    tabela(d, "ENTIDADEENDERECO",
           {{"FK_ENTIDADE", ftString, 25, true},
            {"DE_LOGRADOURO", ftString, 150, false},
            {"DE_COMPLEMENTO", ftString, 150, false},
            {"DE_BAIRRO", ftString, 100, false},
            {"DE_CIDADE", ftString, 100, false},
            {"FK_UF", ftString, 25, false},
            {"FL_STATUS", ftInteger, 0, false}});
    campos(d, "ENTIDADE", {{"TX_OBSERVACAO", ftString, 3000, false}});
    tabelaNome(d, "TIPOENTIDADE", "NM_TIPOENTIDADE");
    tabela(d, "ENTIDADETIPO",
           {{"FK_ENTIDADE", ftString, 25, true}, {"FK_TIPOENTIDADE", ftString, 25, true}, {"FL_STATUS", ftInteger, 0, false}});
    tabela(d, "EMAILENTIDADE",
           {{"DE_EMAIL", ftString, 255, true}, {"FK_ENTIDADE", ftString, 25, true}, {"FL_STATUS", ftInteger, 0, false}});
    tabelaParametros();

    parametro("PK_TIPOPESSOAFISICA", 1, [&] { linha("TIPOPESSOA", "NM_TIPOPESSOA", 1, QStringLiteral("Fisíca")); });
    parametro("PK_TIPOPESSOAJURIDICA", 2, [&] { linha("TIPOPESSOA", "NM_TIPOPESSOA", 2, QStringLiteral("Jurídica")); });

    campos(d, "ENTIDADE", {{"FK_TIPOPESSOA", ftString, 25, true}});
    campos(d, "ENTIDADEFISICA", {{"AQ_FOTO", ftBlob, 0, false}});
    tabelaNome(d, "TIPOCONTATOENTIDADE", "NM_TIPOCONTATO");
    tabela(d, "CONTATOENTIDADE",
           {{"NM_CONTATO", ftString, 100, true},
            {"NU_DDD", ftString, 2, false},
            {"NU_TELEFONE", ftString, 8, false},
            {"NU_RAMAL", ftString, 4, false},
            {"FL_STATUS", ftInteger, 0, false},
            {"FK_TIPOCONTATOENTIDADE", ftString, 25, true}});
    tabelaNome(d, "TIPOTELEFONE", "NM_TIPOTELEFONE");
    tabela(d, "TELEFONEENTIDADE",
           {{"NU_DDD", ftString, 2, true},
            {"NU_TELEFONEENTIDADE", ftString, 8, true},
            {"FK_TIPOTELEFONE", ftString, 25, true},
            {"FK_ENTIDADE", ftString, 25, true},
            {"FL_STATUS", ftInteger, 0, false}});
    tabela(d, "HISTORICOENTIDADE",
           {{"TX_EVENTO", ftString, 5000, true},
            {"DH_EVENTO", ftDateTime, 0, true},
            {"FK_ENTIDADE", ftString, 25, true},
            {"FL_STATUS", ftInteger, 0, false}});
    tabelaNome(d, "TIPOEMAIL", "NM_TIPOEMAIL");
    tabelaNome(d, "TIPOENDERECO", "NM_TIPOENDERECO");
    campos(d, "ENTIDADEENDERECO", {{"FK_TIPOENDERECO", ftString, 25, false}});
    campos(d, "EMAILENTIDADE", {{"FK_TIPOEMAIL", ftString, 25, true}});
    tabelaNome(d, "TIPOHISTORICO", "NM_TIPOHISTORICO");
    campos(d, "HISTORICOENTIDADE", {{"FK_TIPOHISTORICO", ftString, 25, true}});
    campos(d, "TIPOCONTATOENTIDADE", {{"FL_TEMMANDATO", ftInteger, 0, false}});
    campos(d, "CONTATOENTIDADE",
           {{"DT_INICIOMANDATO", ftDate, 0, false}, {"DT_FIMMANDATO", ftDate, 0, false}, {"FK_ENTIDADE", ftString, 25, true}});
    tabela(d, "LOCALTRABALHOENTIDADE",
           {{"NM_LOCALTRABALHO", ftString, 50, false},
            {"FK_ENTIDADE", ftString, 25, true},
            {"NM_CARGO", ftString, 50, false},
            {"NU_TELEFONE", ftString, 8, false},
            {"NU_DDD", ftString, 2, true},
            {"DT_ADMISSAO", ftDateTime, 0, false},
            {"FL_STATUS", ftInteger, 0, false}});
    campos(d, "ENTIDADEFISICA",
           {{"FL_CASAPROPRIA", ftInteger, 0, false},
            {"NU_TEMPORESIDENCIA", ftInteger, 0, false},
            {"VL_RENDAFAMILIAR", ftCurrency, 0, false}});
    // The helper's own test needs an ID column, which this table does not have yet.
    executar(QStringLiteral("ALTER TABLE LOCALTRABALHOENTIDADE ALTER NU_DDD DROP NOT NULL"));
    executar(QStringLiteral("ALTER TABLE LOCALTRABALHOENTIDADE ALTER NM_LOCALTRABALHO DROP NOT NULL"));

    linha("TIPOENTIDADE", "NM_TIPOENTIDADE", 1, QStringLiteral("CLIENTE"));
    linha("TIPOENTIDADE", "NM_TIPOENTIDADE", 2, QStringLiteral("FORNECEDOR"));
    linha("TIPOENTIDADE", "NM_TIPOENTIDADE", 3, QStringLiteral("FUNCIONÁRIO"));
    parametro("PK_TIPOENTIDADECLIENTE", 1);
    parametro("PK_TIPOENTIDADEFORNECEDOR", 2);
    parametro("PK_TIPOENTIDADEFUNCIONARIO", 3);

    tabela(d, "PRIORIDADEHISTENTIDADE",
           {{"NM_PRIORIDADEHISTENTIDADE", ftString, 100, true},
            {"NU_CORPRIORIDADE", ftString, 10, true},
            {"NU_CORTEXTOPRIORIDADE", ftString, 10, true},
            {"FL_STATUS", ftInteger, 0, false}});
    const auto prioridade = [this](int numero, const QString& nome, const char* cor) {
        executar(QStringLiteral("insert into PRIORIDADEHISTENTIDADE (HANDLE25, NM_PRIORIDADEHISTENTIDADE, NU_CORPRIORIDADE,"
                                " NU_CORTEXTOPRIORIDADE, FL_STATUS) values (:HANDLE25, :NOME, :COR, '$FF0000', 0)"),
                 {{kPK, chaveFixa(numero)}, {QStringLiteral("NOME"), nome}, {QStringLiteral("COR"), cor}});
    };
    prioridade(1, QStringLiteral("BAIXA"), "$008000");
    prioridade(2, QStringLiteral("MÉDIA"), "$00FFFF");
    prioridade(3, QStringLiteral("ALTA"), "$0000FF");
    parametro("PK_PRIORIDADEHISTENTIDADEBAIXA", 1);
    parametro("PK_PRIORIDADEHISTENTIDADEMEDIA", 2);
    parametro("PK_PRIORIDADEHISTENTIDADEALTA", 3);

    campos(d, "HISTORICOENTIDADE",
           {{"DH_OCORRENCIA", ftDateTime, 0, true}, {"FK_PRIORIDADEHISTENTIDADE", ftString, 25, true}});
    executar(QStringLiteral("update HISTORICOENTIDADE set FK_PRIORIDADEHISTENTIDADE = :CHAVE, DH_OCORRENCIA = DH_EVENTO"
                            " where FK_PRIORIDADEHISTENTIDADE is null"),
             {{QStringLiteral("CHAVE"), chaveFixa(1)}});

    tabela(d, "BANCO",
           {{"NM_BANCO", ftString, 100, true}, {"NU_BANCO", ftString, 5, true}, {"FL_STATUS", ftInteger, 0, false}});
    tabela(d, "DADOSBANCARIOSENTIDADE",
           {{"NU_CC", ftString, 10, true},
            {"NU_AGENCIA", ftString, 10, true},
            {"FL_STATUS", ftInteger, 0, false},
            {"FK_BANCO", ftString, 25, true},
            {"FK_ENTIDADE", ftString, 25, true}});

    linha("SEXO", "NM_SEXO", 1, QStringLiteral("Masculino"));
    linha("SEXO", "NM_SEXO", 2, QStringLiteral("Feminino"));
    executar(QStringLiteral("insert into ENTIDADE (HANDLE25, NM_ENTIDADE, FK_TIPOPESSOA, FL_STATUS) values (:HANDLE25, :NOME, :TIPO, 0)"),
             {{kPK, chaveFixa(1)}, {QStringLiteral("NOME"), QStringLiteral("Padrão")}, {QStringLiteral("TIPO"), chaveFixa(1)}});
    executar(QStringLiteral("insert into BANCO (HANDLE25, NM_BANCO, NU_BANCO, FL_STATUS) values (:HANDLE25, :NOME, '001', 0)"),
             {{kPK, chaveFixa(1)}, {QStringLiteral("NOME"), QStringLiteral("Banco do Brasil")}});
    linha("TIPOCNH", "NM_TIPOCNH", 1, QStringLiteral("AB"));
    linha("TIPOCNH", "NM_TIPOCNH", 2, QStringLiteral("B"));
    linha("TIPOCONTATOENTIDADE", "NM_TIPOCONTATO", 1, QStringLiteral("Padrão"));
    linha("TIPOTELEFONE", "NM_TIPOTELEFONE", 1, QStringLiteral("Comercial"));
    linha("TIPOTELEFONE", "NM_TIPOTELEFONE", 2, QStringLiteral("Residencial"));
    linha("TIPOTELEFONE", "NM_TIPOTELEFONE", 3, QStringLiteral("Celular"));
    linha("TIPOEMAIL", "NM_TIPOEMAIL", 1, QStringLiteral("Comercial"));
    linha("TIPOEMAIL", "NM_TIPOEMAIL", 2, QStringLiteral("Particular"));
    linha("TIPOHISTORICO", "NM_TIPOHISTORICO", 1, QStringLiteral("Padrão"));
    linha("TIPOENDERECO", "NM_TIPOENDERECO", 1, QStringLiteral("Padrão"));
    int numero = 0;
    for (const char* estado : {"Solteiro(a)", "Casado(a)", "Separado(a)", "Divorciado(a)", "Viúvo(a)"}) {
        linha("ESTADOCIVIL", "NM_ESTADOCIVIL", ++numero, QString::fromUtf8(estado));
    }

    tabelaNome(d, "PERFILUSUARIO", "NM_PERFIL");
    linha("PERFILUSUARIO", "NM_PERFIL", 1, QStringLiteral("Administrador"));
    tabela(d, "USUARIO",
           {{"NM_USUARIO", ftString, 100, true},
            {"DE_SENHA", ftString, kTamanhoHash, true},
            {"FK_PERFILUSUARIO", ftString, 25, true},
            {"FL_STATUS", ftInteger, 0, false}});
    primeiroUsuario();

    cnhVarchar15();
}

void TUp_0_1_0::primeiroUsuario()
{
    // A later step runs these registrations again for older databases: the password is
    // asked for (and a drawn one handed over) only for a user that is not there yet.
    if (encontra(QStringLiteral("select 1 from USUARIO where HANDLE25 = :HANDLE25"), {{kPK, chaveFixa(1)}}) != false)
        return;
    const QString senha = ctx().senhaAdministrador ? ctx().senhaAdministrador() : QString();
    if (senha.isEmpty()) {
        ctx().addLog(QStringLiteral("Senha inicial do administrador não configurada: o usuário inicial não foi criado"));
        return;
    }
    QString hash;
    try {
        hash = hashSenha(senha);
    } catch (const std::exception& e) {
        ctx().addLog(QStringLiteral("ERRO ao preparar a senha do usuário inicial: ") + QString::fromUtf8(e.what()));
        return;
    }
    executar(QStringLiteral("insert into USUARIO (HANDLE25, NM_USUARIO, DE_SENHA, FK_PERFILUSUARIO, FL_STATUS)"
                            " values (:HANDLE25, :NOME, :SENHA, :PERFIL, 0)"),
             {{kPK, chaveFixa(1)},
              {QStringLiteral("NOME"), loginAdministrador()},
              {QStringLiteral("SENHA"), hash},
              {QStringLiteral("PERFIL"), chaveFixa(1)}});
}

// Changed in place rather than dropped and added again, so that stored numbers stay.
void TUp_0_1_0::cnhVarchar15()
{
    const std::unique_ptr<qv::fb::DataSet> coluna = db().getNovoDataSetSelectAberto(
        QStringLiteral("select f.RDB$FIELD_TYPE as TIPO, f.RDB$CHARACTER_LENGTH as TAMANHO"
                       " from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
                       " where rf.RDB$RELATION_NAME = 'ENTIDADEFISICA' and rf.RDB$FIELD_NAME = 'NU_CNH'"),
        true);
    if (!coluna) return;
    if (coluna->isEmpty()) {
        campos(db(), "ENTIDADEFISICA", {{"NU_CNH", ftString, 15, false}});
        return;
    }
    constexpr int kVarchar = 37;
    if (coluna->fieldByName(QStringLiteral("TIPO")).asInteger() == kVarchar
        && coluna->fieldByName(QStringLiteral("TAMANHO")).asInteger() == 15) {
        return;
    }
    executar(QStringLiteral("ALTER TABLE ENTIDADEFISICA ALTER COLUMN NU_CNH TYPE VARCHAR(15) CHARACTER SET ISO8859_1"));
}
