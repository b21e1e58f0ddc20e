#include "tests/services/billing_fixture.h"

#include "platform/fb/database.h"
#include "platform/fb/script.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QDir>
#include <QFile>

namespace qv::test {

namespace {

// Tables only referenced (users, persons, parameters) carry the columns the references and
// the parameter getters need; the others carry every column they end with.
const char* const kDDL = R"SQL(
create table GEN_SITUACAO (ID bigint not null primary key, NM_SITUACAO varchar(50) not null);
insert into GEN_SITUACAO values (1, 'ATIVO');
insert into GEN_SITUACAO values (2, 'EXCLUIDO');
insert into GEN_SITUACAO values (3, 'CANCELADO');
insert into GEN_SITUACAO values (4, 'FECHADO');
insert into GEN_SITUACAO values (5, 'BLOQUEADO');
insert into GEN_SITUACAO values (6, 'LIBERADO');
insert into GEN_SITUACAO values (101, 'PENDENTE');
insert into GEN_SITUACAO values (102, 'BAIXADO');
insert into GEN_SITUACAO values (103, 'CANCELADO');

create table SEG_USUARIO (ID bigint not null primary key, NM_LOGIN varchar(100) not null);
create generator GEN_SEG_USUARIO_ID;

create table ENTIDADE (HANDLE25 char(25) not null primary key, NM_ENTIDADE varchar(100) not null,
  FL_STATUS integer, ID bigint);

create table PARAMETROSIS (HANDLE25 char(25) not null primary key, NM_PARAMETROSIS varchar(100) not null,
  CD_PARAMHANDLE25 varchar(25), FL_STATUS integer, FL_PARAMFLAG smallint, ID bigint);

create table FIN_CAIXA (ID bigint not null primary key,
  SEG_USUARIO_ID_ABERTURA bigint not null references SEG_USUARIO (ID),
  SEG_USUARIO_ID_FECHAMENTO bigint references SEG_USUARIO (ID),
  DH_ABERTURA timestamp not null, DH_FECHAMENTO timestamp,
  GEN_SITUACAO_ID bigint not null references GEN_SITUACAO (ID),
  TX_ANOTACAO varchar(10000), NU_LOTERPS integer);

create table FIN_CAIXAOPERADOR (ID bigint not null primary key,
  FIN_CAIXA_ID bigint not null references FIN_CAIXA (ID),
  DH_ABERTURA timestamp not null, DH_FECHAMENTO timestamp,
  VL_ABERTURA numeric(12,2), VL_FECHAMENTO numeric(12,2), TX_ANOTACAO varchar(1000),
  SEG_USUARIO_ID bigint not null references SEG_USUARIO (ID),
  GEN_SITUACAO_ID bigint not null references GEN_SITUACAO (ID));

create table FIN_PLCONTA (ID bigint not null primary key,
  FIN_PLCONTA_ID bigint references FIN_PLCONTA (ID),
  GEN_SITUACAO_ID bigint not null references GEN_SITUACAO (ID),
  DE_PLCONTA varchar(50) not null, NU_PLCONTA varchar(10) not null);
insert into FIN_PLCONTA values (1, null, 1, 'Receita', '1');
insert into FIN_PLCONTA values (2, 1, 1, 'Rec. estacionamento', '1.1');
insert into FIN_PLCONTA values (6, 2, 1, 'Est. rotativo', '1.1.4');
insert into FIN_PLCONTA values (10, null, 1, 'Despesa', '2');
insert into FIN_PLCONTA values (13, 10, 1, 'Outros', '2.1');

create table FIN_MOVTO (ID bigint not null primary key,
  FIN_CAIXAOPERADOR_ID bigint not null references FIN_CAIXAOPERADOR (ID),
  GEN_SITUACAO_ID bigint not null references GEN_SITUACAO (ID),
  FL_VINCULADO smallint, DE_MSG_VINCULADO varchar(250),
  GEN_SIT_LANC bigint not null references GEN_SITUACAO (ID),
  VL_MOVTO numeric(12,2) not null, DH_MOVTO timestamp not null,
  DE_HISTORICO varchar(100) not null, TX_MOVTO varchar(5000), TP_LANCAMENTO integer,
  FK_ENTIDADE varchar(25) references ENTIDADE (HANDLE25));

create table FIN_MOVTO_RATEIO (ID bigint not null primary key,
  FIN_PLCONTA_ID bigint not null references FIN_PLCONTA (ID),
  FIN_MOVTO_ID bigint not null references FIN_MOVTO (ID),
  GEN_SITUACAO_ID bigint not null references GEN_SITUACAO (ID),
  VL_RATEIO numeric(12,2) not null);

create table FIN_FORMA_PGTO (ID bigint not null primary key,
  DE_FORMA_PGTO varchar(25) not null, DE_FORMA_PGTO_CUPOM varchar(10) not null,
  FL_TROCO smallint not null, NU_ORDEM bigint not null,
  GEN_SITUACAO_ID bigint not null references GEN_SITUACAO (ID));
insert into FIN_FORMA_PGTO values (1, 'Dinheiro', 'Dinheiro', 1, 0, 1);
insert into FIN_FORMA_PGTO values (2, 'Cheque', 'Cheque', 0, 1, 1);
insert into FIN_FORMA_PGTO values (3, 'Cartão. Débito', 'Debito', 0, 2, 1);
insert into FIN_FORMA_PGTO values (4, 'Cartão Crédito', 'Credito', 0, 3, 1);

create table FIN_MOVTO_BAIXA (ID bigint not null primary key,
  FIN_FORMA_PGTO_ID bigint not null references FIN_FORMA_PGTO (ID),
  FIN_MOVTO_ID bigint not null references FIN_MOVTO (ID),
  VL_BAIXA numeric(12,2) not null,
  GEN_SITUACAO_ID bigint not null references GEN_SITUACAO (ID));

create table FAT_PRODUTO (ID bigint not null primary key, NM_PRODUTO varchar(100) not null,
  GEN_SITUACAO_ID bigint not null references GEN_SITUACAO (ID),
  FIN_PLCONTA_ID bigint not null references FIN_PLCONTA (ID));

create table FAT_CONTRATO (ID bigint not null primary key, PES_PESSOA_ID bigint not null,
  DT_INICIO date not null, DH_EMISSAO timestamp not null, TX_OBSERVACAO varchar(5000),
  NU_DIA_VENC smallint not null, VL_CONTRATO numeric(12,2) not null,
  FAT_PRODUTO_ID bigint not null references FAT_PRODUTO (ID),
  GEN_SITUACAO_ID bigint not null references GEN_SITUACAO (ID));

create table FAT_MOVTO (ID bigint not null primary key, DH_MOVTO timestamp not null,
  GEN_SITUACAO_ID bigint not null references GEN_SITUACAO (ID),
  PES_PESSOA_ID bigint,
  FAT_CONTRATO_ID bigint references FAT_CONTRATO (ID),
  GEN_SIT_FAT bigint not null references GEN_SITUACAO (ID));

create table FAT_MOVTO_ITEM (ID bigint not null primary key,
  FAT_MOVTO_ID bigint not null references FAT_MOVTO (ID),
  FAT_PRODUTO_ID bigint not null references FAT_PRODUTO (ID),
  VL_ITEM numeric(12,2) not null, QT_ITEM numeric(12,2) not null,
  GEN_SITUACAO_ID bigint not null references GEN_SITUACAO (ID));

create table FAT_MOVTO_FIN (ID bigint not null primary key,
  FAT_MOVTO_ID bigint not null references FAT_MOVTO (ID),
  FIN_MOVTO_ID bigint not null references FIN_MOVTO (ID),
  GEN_SITUACAO_ID bigint not null references GEN_SITUACAO (ID));

create table NFS_CURITIBA (HANDLE25 char(25) not null primary key, NU_RPS integer not null,
  NU_SERIERPS varchar(10) not null, ID bigint);

create generator GEN_FIN_MOVTO_ID;
create generator GEN_FIN_MOVTO_RATEIO_ID;
create generator GEN_FIN_MOVTO_BAIXA_ID;
create generator GEN_FIN_CAIXA_ID;
create generator GEN_FIN_CAIXAOPERADOR_ID;
create generator GEN_FIN_CAIXA_OBS_ID;
create generator GEN_FIN_PLCONTA_ID;
create generator GEN_FIN_FORMA_PGTO_ID;
set generator GEN_FIN_FORMA_PGTO_ID to 4;
create generator GEN_FAT_PRODUTO_ID;
create generator GEN_FAT_MOVTO_ID;
create generator GEN_FAT_MOVTO_ITEM_ID;
create generator GEN_FAT_MOVTO_FIN_ID;
create generator GEN_FAT_CONTRATO_ID;
)SQL";

void bind(qv::fb::Statement& st, const std::vector<std::pair<QString, qv::fb::Value>>& params)
{
    for (const auto& [nome, v] : params) st.setParam(nome, v);
}

}  // namespace

void criarTabelasFinanceiras(qv::fb::Database& db)
{
    qv::fb::Script(db).executeText(QString::fromUtf8(kDDL));
}

// ScriptedCaixaPrompts ----------------------------------------------------------------------

bool ScriptedCaixaPrompts::confirmar(const QString& prPergunta)
{
    perguntas.push_back(prPergunta);
    if (respostas.empty()) return false;
    const bool sim = respostas.front();
    respostas.pop_front();
    return sim;
}

void ScriptedCaixaPrompts::avisar(const QString& prMensagem) { avisos.push_back(prMensagem); }

QString ScriptedCaixaPrompts::abrirCaixaOperador(std::int64_t prCodOperador)
{
    aberturas.push_back(prCodOperador);
    return caixaAberto;
}

bool ScriptedCaixaPrompts::novaAnotacao(const QString& prCodCaixaOperador)
{
    anotacoes.push_back(prCodCaixaOperador + QStringLiteral("|<dialog>|"));
    return anotacaoSalva;
}

bool ScriptedCaixaPrompts::gravarAnotacao(const QString& prCodCaixaOperador, const QString& prAnotacao,
                                          bool prFlagAutomatica)
{
    anotacoes.push_back(prCodCaixaOperador + u'|' + prAnotacao + u'|' + (prFlagAutomatica ? u'1' : u'0'));
    return anotacaoSalva;
}

// BillingTest -------------------------------------------------------------------------------

BillingTest::BillingTest()
    : helper([](const QString&) {}, [] { return QStringLiteral("100000000000000"); })
{
    criarTabelasFinanceiras(tdb.database());
    helper.setDatabase(std::shared_ptr<qv::fb::Database>(tdb.attachAnother()));

    // An installation of its own: the program in <tmp>/BIN, "path.ini" naming <tmp> as the
    // base folder, an empty CONFIG.INI, and a private registry file.
    const QString base = instalacao.path();
    QDir().mkpath(base + QStringLiteral("/BIN"));
    QDir().mkpath(base + QStringLiteral("/CONF"));
    QFile pathIni(base + QStringLiteral("/BIN/path.ini"));
    pathIni.open(QIODevice::WriteOnly);
    pathIni.write("[APLICATION]\r\nFULLPATHTAVEK=" + base.toUtf8() + "\r\n");
    pathIni.close();
    QFile config(base + QStringLiteral("/CONF/CONFIG.INI"));
    config.open(QIODevice::WriteOnly);
    config.close();
    pathSalvo = qgetenv("PATH");
    qputenv("QUADRIVO_REGISTRY", QFile::encodeName(base + QStringLiteral("/registry.ini")));
    funcoes.emplace(qv::AppIdentity{QStringLiteral("RQ57"), QStringLiteral("Quadrivo"), base + QStringLiteral("/BIN")});
    parametros.emplace(helper, *funcoes);
}

BillingTest::~BillingTest()
{
    qputenv("PATH", pathSalvo);
    qunsetenv("QUADRIVO_REGISTRY");
}

qv::fb::Value BillingTest::valor(const QString& sql, const Params& params)
{
    const auto rows = linhas(sql, params);
    return rows.empty() ? qv::fb::Value() : rows.front().front();
}

std::vector<std::vector<qv::fb::Value>> BillingTest::linhas(const QString& sql, const Params& params)
{
    qv::fb::Transaction tr(tdb.database());
    qv::fb::Statement st(tr, sql);
    bind(st, params);
    st.open();
    auto rows = st.fetchAll();
    tr.commit();
    return rows;
}

void BillingTest::executar(const QString& sql, const Params& params)
{
    qv::fb::Transaction tr(tdb.database());
    qv::fb::Statement st(tr, sql);
    bind(st, params);
    st.execute();
    tr.commit();
}

void BillingTest::setParametroFlag(const char* nome, bool ligado)
{
    executar(QStringLiteral("update or insert into PARAMETROSIS (HANDLE25, NM_PARAMETROSIS, FL_PARAMFLAG, FL_STATUS) "
                            "values (:H, :NOME, :FLAG, 0) matching (HANDLE25)"),
             {{QStringLiteral("H"), QString::fromLatin1(nome).left(25)},
              {QStringLiteral("NOME"), QString::fromLatin1(nome)},
              {QStringLiteral("FLAG"), ligado ? 1 : 0}});
}

void BillingTest::setCidadeNFS(const QString& cidade)
{
    funcoes->setINIParam(funcoes->getFileNameConfApplication(), QStringLiteral("NFS"), QStringLiteral("CIDADE"), cidade);
}

std::int64_t BillingTest::novoUsuario(const QString& login)
{
    const std::int64_t id = valor(QStringLiteral("select gen_id(GEN_SEG_USUARIO_ID, 1) from RDB$DATABASE")).asInt64();
    executar(QStringLiteral("insert into SEG_USUARIO (ID, NM_LOGIN) values (:ID, :LOGIN)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("LOGIN"), login}});
    return id;
}

std::int64_t BillingTest::novoCaixaGeral(const QDateTime& abertura, std::int64_t usuario)
{
    const std::int64_t id = valor(QStringLiteral("select gen_id(GEN_FIN_CAIXA_ID, 1) from RDB$DATABASE")).asInt64();
    executar(QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                            "values (:ID, :USUARIO, :DH, 1)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("USUARIO"), usuario}, {QStringLiteral("DH"), abertura}});
    return id;
}

std::int64_t BillingTest::novoCaixaOperador(std::int64_t caixaGeral, std::int64_t usuario)
{
    const std::int64_t id =
        valor(QStringLiteral("select gen_id(GEN_FIN_CAIXAOPERADOR_ID, 1) from RDB$DATABASE")).asInt64();
    executar(QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, SEG_USUARIO_ID, "
                            "GEN_SITUACAO_ID) values (:ID, :GERAL, current_timestamp, 0, :USUARIO, 1)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("GERAL"), caixaGeral}, {QStringLiteral("USUARIO"), usuario}});
    return id;
}

std::unique_ptr<TDBFuncoesFIB> BillingTest::novoHelper()
{
    auto outro = std::make_unique<TDBFuncoesFIB>([](const QString&) {}, [] { return QStringLiteral("100000000000000"); });
    outro->setDatabase(std::shared_ptr<qv::fb::Database>(tdb.attachAnother()));
    return outro;
}

}  // namespace qv::test
