#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "schema/un_FINBuildDataBase.h"
#include "schema/un_QVFBuildDataBase.h"
#include "schema/un_ZTKBuildDataBase.h"
#include "schema/un_up_1_3_0_0.h"
#include "schema/un_up_1_3_acesso.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/schema_reference.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Qt::StringLiterals;
using qv::test::RefEntry;
using qv::test::SchemaDatabase;
using qv::test::SchemaReference;

// Statements and reads on the program's own attachment. A second attachment that has read
// a table keeps the server from dropping it, and these steps drop tables.
class Programa {
public:
    explicit Programa(SchemaDatabase& db) : m_db(*db.conn().FBConn()) {}

    void exec(const QString& sql)
    {
        qv::fb::Transaction transacao(m_db);
        qv::fb::Statement(transacao, sql).execute();
        transacao.commit();
    }

    void exec(std::initializer_list<const char*> sqls)
    {
        for (const char* sql : sqls) exec(QString::fromUtf8(sql));
    }

    std::vector<qv::fb::Row> rows(const QString& sql)
    {
        qv::fb::Transaction transacao(m_db);
        qv::fb::Statement comando(transacao, sql);
        comando.open();
        std::vector<qv::fb::Row> linhas = comando.fetchAll();
        comando.close();
        transacao.commit();
        return linhas;
    }

    // The first column of every row, as text, joined by ","; "<null>" for a null.
    QString texto(const QString& sql)
    {
        QStringList partes;
        for (const qv::fb::Row& r : rows(sql)) partes.append(r[0].isNull() ? u"<null>"_s : r[0].asString().trimmed());
        return partes.join(u',');
    }

    bool temTabela(const QString& tabela)
    {
        return texto(u"select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = '"_s + tabela + u"'"_s) == u"1"_s;
    }

private:
    qv::fb::Database& m_db;
};

// One select and the text it must answer (see Programa::texto).
struct Caso {
    const char* oque;
    const char* sql;
    const char* esperado;
};

void conferir(Programa& p, std::initializer_list<Caso> casos)
{
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oque);
        EXPECT_EQ(p.texto(QString::fromUtf8(c.sql)), QString::fromUtf8(c.esperado)) << c.sql;
    }
}

QString pastaDados()
{
    return QStringLiteral(QV_SCHEMA_TEST_DATA);
}

// This group's own list, read alone: the columns it drops cannot be said in the lists of
// the groups before it, which are left out.
SchemaReference referenciaDoGrupo(const QTemporaryDir& pasta)
{
    QFile::copy(pastaDados() + u"/04-billing.ref"_s, pasta.filePath(u"04-billing.ref"_s));
    return SchemaReference(pasta.path());
}

// Records the sub-steps of the access group as done, so that a start runs no further than
// this group.
void pararAntesDoAcesso(SchemaDatabase& db)
{
    db.exec(u"create table VERSAODB (HANDLE25 char(25) character set ISO8859_1 collate PT_BR,"
            " NU_VERSAODB varchar(10) character set ISO8859_1 not null collate PT_BR)"_s);
    for (const QString& v : TUp_1_3_acesso::versoes()) {
        db.exec(u"insert into VERSAODB (NU_VERSAODB) values ('"_s + v + u"')"_s);
    }
}

// An empty database ----------------------------------------------------------------------

class EmptyDatabaseThrough1313 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = std::make_unique<SchemaDatabase>();
        pararAntesDoAcesso(*s_db);
        s_db->construir();
    }
    static void TearDownTestSuite() { s_db.reset(); }

    static std::unique_ptr<SchemaDatabase> s_db;
};

std::unique_ptr<SchemaDatabase> EmptyDatabaseThrough1313::s_db;

TEST_F(EmptyDatabaseThrough1313, HoldsEveryObjectOfItsReferenceList)
{
    const QTemporaryDir pasta;
    const SchemaReference referencia = referenciaDoGrupo(pasta);
    ASSERT_EQ(referencia.errors(), QStringList());
    for (const RefEntry& entry : referencia.entries()) {
        SCOPED_TRACE((entry.where + u": "_s + entry.kind + u' ' + entry.fields.join(u' ')).toStdString());
        EXPECT_EQ(SchemaReference::check(*s_db, entry), QString());
    }
}

// What the lists cannot say: the columns these sub-steps drop.
TEST_F(EmptyDatabaseThrough1313, DropsTheTextReferencesThatMovedToIDs)
{
    const char* const colunas[][2] = {
        {"VORAN_MOVTO", "FK_CAIXA"},       {"VORAN_MOVTO", "FK_FINMOVTO"},       {"VORAN_MOVTO", "FK_MOVTO_PAI"},
        {"VORAN_TABPRECOHORARIO", "FK_PLCONTA"}, {"VORAN_CONTRATO", "HANDLE25"}, {"VORAN_CONTRATO", "FK_CONTRATO"},
        {"VORAN_CONTRATO", "VL_CONTRATO"}, {"VORAN_CONTRATO", "FAT_PRODUTO_ID"}, {"VORAN_CONTRATO_SMARTCARD", "FK_CONTRATO"},
        {"VORAN_CONTRATO_VEICULO", "FK_CONTRATO"},
    };
    for (const auto& [tabela, coluna] : colunas) {
        SCOPED_TRACE(std::string(tabela) + "." + coluna);
        EXPECT_FALSE(s_db->colunas(QLatin1String(tabela)).contains(QLatin1String(coluna)));
    }
}

TEST_F(EmptyDatabaseThrough1313, RecordsEverySubStepOnce)
{
    for (const QString& versao : TUp_1_3_0_0::versoes()) {
        SCOPED_TRACE(versao.toStdString());
        EXPECT_EQ(s_db->count(u"select count(*) from VERSAODB where NU_VERSAODB = '"_s + versao + u"'"_s), 1);
    }
}

// An older database ------------------------------------------------------------------------

// A database that an older release brought to 1.2.7.3: the financial tables keyed by text,
// with their old constraint names, and rows for every data move of 1.3.0.0 to 1.3.1.3-0.
class OlderDatabase : public ::testing::Test {
protected:
    OlderDatabase() : p(db)
    {
        pararAntesDoAcesso(db);
        for (const QString& v : TUp_1_3_0_0::versoes()) db.exec(u"insert into VERSAODB (NU_VERSAODB) values ('"_s + v + u"')"_s);
        db.construir();
        moldarFinanceiroAntigo();
        preencher();
        p.exec(u"delete from VERSAODB where NU_VERSAODB in ('"_s + TUp_1_3_0_0::versoes().join(u"', '"_s) + u"')"_s);
        db.takeLog();
    }

    // A start's builders, then this step with its clock at `agora`.
    void iniciar(const QDateTime& agora = QDateTime(QDate(2027, 3, 10), QTime(9, 0)))
    {
        construtores();
        passo(agora);
    }

    void construtores()
    {
        TZTK_BuildDataBase(db.ctx()).Build();
        TQVF_BuildDataBase(db.ctx()).Build();
        TFIN_BuildDataBase(db.ctx()).Build();
    }

    void passo(const QDateTime& agora = QDateTime(QDate(2027, 3, 10), QTime(9, 0)))
    {
        TUp_1_3_0_0 passo(db.ctx());
        passo.setRelogio([agora] { return agora; });
        passo.execute();
    }

    QStringList gravadas()
    {
        QStringList v;
        for (const qv::fb::Row& r : p.rows(u"select NU_VERSAODB from VERSAODB where NU_VERSAODB starting with '1.3.' "
                                           "order by NU_VERSAODB"_s)) {
            if (TUp_1_3_0_0::versoes().contains(r[0].asString())) v.append(r[0].asString());
        }
        return v;
    }

    SchemaDatabase db;
    Programa p;

private:
    void moldarFinanceiroAntigo()
    {
        // Whatever refers to the financial tables goes with them; the builders and steps
        // bring it back.
        for (const qv::fb::Row& r :
             p.rows(u"select trim(c.RDB$RELATION_NAME), trim(c.RDB$CONSTRAINT_NAME) from RDB$RELATION_CONSTRAINTS c "
                    "join RDB$REF_CONSTRAINTS f on f.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME "
                    "join RDB$RELATION_CONSTRAINTS u on u.RDB$CONSTRAINT_NAME = f.RDB$CONST_NAME_UQ "
                    "where u.RDB$RELATION_NAME starting with 'FIN_'"_s)) {
            p.exec(u"alter table "_s + r[0].asString() + u" drop constraint "_s + r[1].asString());
        }
        for (const char* t : {"FIN_MOVTO_BAIXA", "FIN_CAIXA_OBS", "FIN_MOVTO_RATEIO", "FIN_MOVTO", "FIN_CAIXAOPERADOR",
                              "FIN_CAIXA", "FIN_PLCONTA"}) {
            p.exec(u"drop table "_s + QLatin1String(t));
            p.exec(u"drop sequence GEN_"_s + QLatin1String(t) + u"_ID"_s);
        }
        // Keys and references as the helpers wrote them, so that the old keys can refer.
        p.exec({
            "create domain D_CHAVE as char(25) character set ISO8859_1 not null collate PT_BR",
            "create domain D_REF as varchar(25) character set ISO8859_1 collate PT_BR",
            "create table FIN_CAIXA (HANDLE25 D_CHAVE, DH_ABERTURA timestamp not null, DH_FECHAMENTO timestamp,"
            " FL_STATUS integer, SEG_USUARIO_ID_ABERTURA bigint, SEG_USUARIO_ID_FECHAMENTO bigint,"
            " TX_ANOTACAO varchar(1000), NU_LOTERPS integer, ID bigint, constraint PK_FIN_CAIXA primary key (HANDLE25))",
            "create table FIN_CAIXAOPERADOR (HANDLE25 D_CHAVE, FK_FINCAIXA D_REF,"
            " DH_ABERTURA timestamp not null, DH_FECHAMENTO timestamp, VL_ABERTURA numeric(12,2),"
            " VL_FECHAMENTO numeric(12,2), TX_ANOTACAO varchar(1000), SEG_USUARIO_ID bigint, FL_STATUS integer,"
            " ID bigint, constraint PK_FIN_CAIXAOPERADORA primary key (HANDLE25))",
            "create table FIN_PLCONTA (HANDLE25 D_CHAVE, DE_PLCONTA varchar(50) not null,"
            " NU_PLCONTA varchar(10) not null, FK_PLCONTAPAI D_REF, FL_STATUS integer,"
            " constraint IDX_PK_FIN_PLCONTA primary key (HANDLE25))",
            "alter table FIN_PLCONTA add constraint FK_FINPLCONTAPAI foreign key (FK_PLCONTAPAI)"
            " references FIN_PLCONTA (HANDLE25)",
            "create table FIN_MOVTO (HANDLE25 D_CHAVE, FK_FINCAIXA D_REF, VL_MOVTO numeric(12,2) not null,"
            " DH_MOVTO timestamp not null, FL_STATUS integer, DE_HISTORICO varchar(100) not null,"
            " TX_MOVTO varchar(5000), FK_ENTIDADE varchar(25), FL_VINCULADO smallint, DE_MSG_VINCULADO varchar(250),"
            " ID bigint, constraint IDX_PK_FIN_MOVTO primary key (HANDLE25),"
            " constraint FK_FIN_MVT_FIN_CX_OPERADOR foreign key (FK_FINCAIXA) references FIN_CAIXAOPERADOR (HANDLE25))",
            "create table FIN_MOVTO_RATEIO (HANDLE25 D_CHAVE, FK_FINMOVTO D_REF, FK_PLCONTA D_REF,"
            " VL_RATEIO numeric(12,2) not null, FL_STATUS integer, ID bigint,"
            " constraint PK_FIN_MOVTO_RATEIO primary key (HANDLE25),"
            " constraint FK_FINMOVTO_FINMOVTORATERIO foreign key (FK_FINMOVTO) references FIN_MOVTO (HANDLE25),"
            " constraint FK_FIN_MVT_RAT_FIN_PLCONTA foreign key (FK_PLCONTA) references FIN_PLCONTA (HANDLE25))",
            "create index IDX_FIN_MOVTO_RATEIO1 on FIN_MOVTO_RATEIO (FL_STATUS, FK_FINMOVTO, FK_PLCONTA)",
            "create table FIN_CAIXA_OBS (HANDLE25 D_CHAVE, FK_FINCAIXAOPERADOR D_REF,"
            " TX_OBSERVACAO varchar(1500) not null, DH_OBSERVACAO timestamp not null, FL_STATUS integer, ID bigint,"
            " constraint PK_FIN_CAIXA_OBS primary key (HANDLE25))",
            "alter table VORAN_MOVTO add constraint FK_CAIXA_VORAN_MOVTO foreign key (FK_CAIXA)"
            " references FIN_CAIXAOPERADOR (HANDLE25)",
            "alter table VORAN_MOVTO add constraint FK_VORANMOVTO_FINMOVTO foreign key (FK_FINMOVTO)"
            " references FIN_MOVTO (HANDLE25)",
            // The contracts under the key names of that release.
            "alter table CONTRATO drop constraint PK_CONTRATO",
            "alter table CONTRATO add constraint IDX_PK_CONTRATO primary key (HANDLE25)",
            "alter table CONTRATO add constraint FK_CONTRATO_ENTIDADE foreign key (FK_ENTIDADE) references ENTIDADE (HANDLE25)",
            "alter table VORAN_CONTRATO drop constraint PK_VORAN_CONTRATO",
            "alter table VORAN_CONTRATO add constraint IDX_PK_VORAN_CONTRATO primary key (HANDLE25)",
            "alter table VORAN_CONTRATO add constraint FK_VORANCONTRATO_CONTRATO foreign key (FK_CONTRATO)"
            " references CONTRATO (HANDLE25)",
            "alter table VORAN_CONTRATO_SMARTCARD add constraint FK_VORANCONCARD_CONTRATO foreign key (FK_CONTRATO)"
            " references CONTRATO (HANDLE25)",
        });
        if (p.texto(u"select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'ACS_SMARTCARD'"
                    " and RDB$FIELD_NAME = 'FL_STATUS'"_s) == u"0"_s) {
            p.exec(u"alter table ACS_SMARTCARD add FL_STATUS integer"_s);
        }
    }

    void preencher()
    {
        p.exec({
            // Three general cash desks, five operator registers.
            "insert into FIN_CAIXA (HANDLE25, DH_ABERTURA, FL_STATUS) values ('CX1', '2026-05-01 08:00', 0)",
            "insert into FIN_CAIXA (HANDLE25, DH_ABERTURA, FL_STATUS) values ('CX2', '2026-05-02 08:00', 1)",
            "insert into FIN_CAIXA (HANDLE25, DH_ABERTURA, FL_STATUS) values ('CX3', '2026-05-03 08:00', null)",
            "insert into FIN_CAIXAOPERADOR (HANDLE25, FK_FINCAIXA, DH_ABERTURA, SEG_USUARIO_ID, FL_STATUS)"
            " values ('OP1', 'CX1', '2026-05-01 08:00', 1, 0)",
            "insert into FIN_CAIXAOPERADOR (HANDLE25, FK_FINCAIXA, DH_ABERTURA, SEG_USUARIO_ID, FL_STATUS)"
            " values ('OP2', 'CX1', '2026-05-01 14:00', 1, 0)",
            "insert into FIN_CAIXAOPERADOR (HANDLE25, FK_FINCAIXA, DH_ABERTURA, SEG_USUARIO_ID, FL_STATUS)"
            " values ('OP3', 'CX2', '2026-05-02 08:00', 1, 0)",
            "insert into FIN_CAIXAOPERADOR (HANDLE25, FK_FINCAIXA, DH_ABERTURA, SEG_USUARIO_ID, FL_STATUS)"
            " values ('OP4', 'CX3', '2026-05-03 08:00', 1, 0)",
            "insert into FIN_CAIXAOPERADOR (HANDLE25, FK_FINCAIXA, DH_ABERTURA, SEG_USUARIO_ID, FL_STATUS)"
            " values ('OP5', 'CX3', '2026-05-03 14:00', 1, 1)",
            "insert into FIN_CAIXA_OBS (HANDLE25, FK_FINCAIXAOPERADOR, TX_OBSERVACAO, DH_OBSERVACAO, FL_STATUS)"
            " values ('OB1', 'OP2', 'Troco conferido', '2026-05-01 15:00', 0)",
            // The plan of accounts under the text keys the bands were given.
            "insert into FIN_PLCONTA (HANDLE25, DE_PLCONTA, NU_PLCONTA, FK_PLCONTAPAI, FL_STATUS)"
            " values ('I000000000000000000000001', 'Receita', '1', null, 0)",
            "insert into FIN_PLCONTA (HANDLE25, DE_PLCONTA, NU_PLCONTA, FK_PLCONTAPAI, FL_STATUS)"
            " values ('I000000000000000000000006', 'Est. rotativo', '1.1.4', 'I000000000000000000000001', 0)",
            "insert into FIN_PLCONTA (HANDLE25, DE_PLCONTA, NU_PLCONTA, FK_PLCONTAPAI, FL_STATUS)"
            " values ('I000000000000000000000009', 'Est. convênio PÓS', '1.1.7', 'I000000000000000000000001', 1)",
            "update VORAN_TABPRECOHORARIO set FK_PLCONTA = 'I000000000000000000000006'",
        });
        // Twenty entries over the five registers, each with its apportionment.
        for (int i = 1; i <= 20; ++i) {
            const QString movto = u"MV%1"_s.arg(i, 2, 10, QLatin1Char('0'));
            const QString status = i == 1 ? u"1"_s : i == 2 ? u"null"_s : u"0"_s;
            p.exec(u"insert into FIN_MOVTO (HANDLE25, FK_FINCAIXA, VL_MOVTO, DH_MOVTO, FL_STATUS, DE_HISTORICO) "
                   "values ('%1', 'OP%2', %3.50, '2026-05-%4 10:00', %5, 'Estacionamento')"_s.arg(movto)
                       .arg((i - 1) % 5 + 1)
                       .arg(i)
                       .arg(i, 2, 10, QLatin1Char('0'))
                       .arg(status));
            p.exec(u"insert into FIN_MOVTO_RATEIO (HANDLE25, FK_FINMOVTO, FK_PLCONTA, VL_RATEIO, FL_STATUS) "
                   "values ('RT%1', '%2', '%3', %4.50, 0)"_s.arg(i, 2, 10, QLatin1Char('0'))
                       .arg(movto, i == 5 ? u"I000000000000000000000009"_s : u"I000000000000000000000006"_s)
                       .arg(i));
        }
        p.exec({
            // Parking movements: a paid stay, an open one, a paid one whose price table is gone.
            "insert into VORAN_MOVTO (HANDLE25, DE_PLACA, DH_ENTRADA, DH_SAIDA, FK_SITUACAO, FK_EMPRESA, FL_STATUS,"
            " FK_CATEGORIA, FK_FINMOVTO, FK_CAIXA, VL_PAGO, VL_CP) values ('VM1', 'ABC1234', '2026-05-05 08:00',"
            " '2026-05-05 09:55', 'i000000000000000000000004', 'E1', 0, 'i000000000000000000000001', 'MV05', 'OP5',"
            " 5.50, 12.50)",
            "insert into VORAN_MOVTO (HANDLE25, DE_PLACA, DH_ENTRADA, FK_SITUACAO, FK_EMPRESA, FL_STATUS, FK_CATEGORIA)"
            " values ('VM2', 'DEF5678', '2026-05-06 08:00', 'i000000000000000000000001', 'E1', 0,"
            " 'i000000000000000000000001')",
            "insert into VORAN_MOVTO (HANDLE25, DE_PLACA, DH_ENTRADA, DH_SAIDA, FK_SITUACAO, FK_EMPRESA, FL_STATUS,"
            " FK_CATEGORIA, FK_FINMOVTO, FK_CAIXA) values ('VM3', 'GHI9012', '2026-05-07 08:00', '2026-05-07 10:00',"
            " 'i000000000000000000000004', 'E1', 0, 'SEM TABELA', 'MV07', 'OP2')",
            // Old contracts: active with cents, inactive, active; two monthly contracts share the first.
            "insert into ENTIDADE (HANDLE25, NM_ENTIDADE, FK_TIPOPESSOA) values ('EN1', 'Ana', 'i000000000000000000000001')",
            "insert into ENTIDADE (HANDLE25, NM_ENTIDADE, FK_TIPOPESSOA) values ('EN2', 'Bruno', 'i000000000000000000000001')",
            "insert into ENTIDADE (HANDLE25, NM_ENTIDADE, FK_TIPOPESSOA) values ('EN3', 'Carla', 'i000000000000000000000001')",
            "insert into CONTRATO (HANDLE25, DT_INICIO, DH_EMISSAO, VL_CONTRATO, FL_STATUS, FK_ENTIDADE)"
            " values ('K1', '2026-01-30', '2026-01-29 10:00', 150.50, 0, 'EN1')",
            "insert into CONTRATO (HANDLE25, DT_INICIO, DH_EMISSAO, VL_CONTRATO, FL_STATUS, FK_ENTIDADE)"
            " values ('K2', '2026-02-10', '2026-02-09 10:00', 99.90, 1, 'EN2')",
            "insert into CONTRATO (HANDLE25, DT_INICIO, DH_EMISSAO, VL_CONTRATO, FL_STATUS, FK_ENTIDADE)"
            " values ('K3', '2026-03-05', '2026-03-04 10:00', 80, 0, 'EN3')",
            "insert into ACS_CREDENCIADO (ID, GEN_SITUACAO_ID, NU_ACESSOSSIMULTANEOS) values (7, 1, 1)",
            "insert into VORAN_CONTRATO (HANDLE25, FK_CONTRATO, FL_STATUS, ACS_CREDENCIADO_ID) values ('VC1', 'K1', 0, 7)",
            "insert into VORAN_CONTRATO (HANDLE25, FK_CONTRATO, FL_STATUS) values ('VC2', 'K2', 0)",
            "insert into VORAN_CONTRATO (HANDLE25, FK_CONTRATO, FL_STATUS) values ('VC3', 'K3', 0)",
            "insert into VORAN_CONTRATO (HANDLE25, FK_CONTRATO, FL_STATUS) values ('VC4', 'K1', 0)",
            "insert into VORAN_CONTRATO_VEICULO (HANDLE25, DE_PLACA, DT_INICIO, FK_CONTRATO, VL_CONTRATO_VEICULO,"
            " FK_CATEGORIA, NM_CONDUTOR) values ('VE1', 'JKL3456', '2026-01-30', 'K1', 0, 'i000000000000000000000001', 'Ana')",
            "insert into VORAN_CONTRATO_SMARTCARD (HANDLE25, FK_CONTRATO, FK_SITUACAO) values ('SC1', 'K3',"
            " 'i000000000000000000000001')",
            // Cards: one inactive, one active.
            "insert into ACS_SMARTCARD (ID, NU_SMARTCARD, FK_SITUACAO, FL_STATUS) values (1, '0001', 'x', 1)",
            "insert into ACS_SMARTCARD (ID, NU_SMARTCARD, FK_SITUACAO, FL_STATUS) values (2, '0002', 'x', 0)",
        });
    }
};

TEST_F(OlderDatabase, FinancialTablesMoveToIDsWithTheirReferencesAndSituations)
{
    iniciar();
    EXPECT_EQ(gravadas(), TUp_1_3_0_0::versoes());
    conferir(p, {
        {"desks numbered in order, former keys kept",
         "select ID || ':' || trim(hd25) || ':' || GEN_SITUACAO_ID from FIN_CAIXA order by ID", "1:CX1:1,2:CX2:2,3:CX3:1"},
        {"registers point to their desk by ID",
         "select o.ID || ':' || trim(o.hd25) || '>' || trim(c.hd25) || ':' || o.GEN_SITUACAO_ID from FIN_CAIXAOPERADOR o"
         " join FIN_CAIXA c on c.ID = o.FIN_CAIXA_ID order by o.ID",
         "1:OP1>CX1:1,2:OP2>CX1:1,3:OP3>CX2:1,4:OP4>CX3:1,5:OP5>CX3:2"},
        {"entries numbered 1 to 20", "select count(*) || ':' || min(ID) || ':' || max(ID) from FIN_MOVTO", "20:1:20"},
        {"each entry keeps its register",
         "select count(*) from FIN_MOVTO m join FIN_CAIXAOPERADOR o on o.ID = m.FIN_CAIXAOPERADOR_ID"
         " where trim(o.hd25) = 'OP' || (mod(cast(substring(m.hd25 from 3 for 2) as integer) - 1, 5) + 1)",
         "20"},
        {"entry situations from their flags",
         "select trim(hd25) || ':' || GEN_SITUACAO_ID from FIN_MOVTO where trim(hd25) in ('MV01', 'MV02', 'MV03')"
         " order by hd25",
         "MV01:2,MV02:1,MV03:1"},
        {"existing entries count as settled", "select distinct GEN_SIT_LANC from FIN_MOVTO", "102"},
        {"apportionments keep entry and account",
         "select count(*) from FIN_MOVTO_RATEIO r join FIN_MOVTO m on m.ID = r.FIN_MOVTO_ID"
         " join FIN_PLCONTA c on c.ID = r.FIN_PLCONTA_ID"
         " where substring(r.hd25 from 3) = substring(m.hd25 from 3)"
         " and trim(c.hd25) = iif(trim(r.hd25) = 'RT05', 'I000000000000000000000009', 'I000000000000000000000006')",
         "20"},
        {"accounts keep their parent and situation",
         "select trim(c.DE_PLCONTA) || '<' || coalesce(trim(p.DE_PLCONTA), '-') || ':' || c.GEN_SITUACAO_ID"
         " from FIN_PLCONTA c left join FIN_PLCONTA p on p.ID = c.FIN_PLCONTA_ID order by c.ID",
         "Receita<-:1,Est. rotativo<Receita:1,Est. convênio PÓS<Receita:2"},
        {"bands point to their account", "select distinct FIN_PLCONTA_ID from VORAN_TABPRECOHORARIO", "2"},
        {"note keeps its register",
         "select trim(o.hd25) from FIN_CAIXA_OBS b join FIN_CAIXAOPERADOR o on o.ID = b.FIN_CAIXAOPERADOR_ID", "OP2"},
        {"the paid stay keeps its entry and register",
         "select trim(m.hd25) || ':' || trim(o.hd25) || ':' || v.VL_CP from VORAN_MOVTO v"
         " join FIN_MOVTO m on m.ID = v.FIN_MOVTO_ID join FIN_CAIXAOPERADOR o on o.ID = v.FIN_CAIXAOPERADOR_ID"
         " where v.HANDLE25 = 'VM1'",
         "MV05:OP5:12.50"},
        {"text keys and references are gone",
         "select count(*) from RDB$RELATION_FIELDS where RDB$FIELD_NAME in ('HANDLE25', 'FL_STATUS', 'FK_FINCAIXA',"
         " 'FK_FINMOVTO', 'FK_PLCONTA', 'FK_PLCONTAPAI', 'FK_FINCAIXAOPERADOR', 'FK_CAIXA')"
         " and RDB$RELATION_NAME starting with 'FIN_'",
         "0"},
        {"primary keys on ID",
         "select trim(c.RDB$RELATION_NAME) || '.' || trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS c"
         " join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME where c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"
         " and c.RDB$RELATION_NAME in ('FIN_CAIXA', 'FIN_CAIXAOPERADOR', 'FIN_MOVTO', 'FIN_MOVTO_RATEIO',"
         " 'FIN_PLCONTA', 'FIN_CAIXA_OBS') order by 1",
         "FIN_CAIXA.ID,FIN_CAIXAOPERADOR.ID,FIN_CAIXA_OBS.ID,FIN_MOVTO.ID,FIN_MOVTO_RATEIO.ID,FIN_PLCONTA.ID"},
        {"payment methods and generators",
         "select count(*) || ':' || gen_id(GEN_FIN_FORMA_PGTO_ID, 0) from FIN_FORMA_PGTO", "4:4"},
        {"the inactive card stays inactive", "select ID || ':' || GEN_SITUACAO_ID from ACS_SMARTCARD order by ID",
         "1:2,2:1"},
    });
}

TEST_F(OlderDatabase, ContractsBecomeBillingContractsAndPastStaysAreBilled)
{
    iniciar();
    conferir(p, {
        {"one billing contract per old contract, with its person, value and situation",
         "select f.ID || ':' || trim(e.NM_ENTIDADE) || ':' || f.VL_CONTRATO || ':' || f.GEN_SITUACAO_ID || ':'"
         " || f.DT_INICIO from FAT_CONTRATO f join ENTIDADE e on e.ID = f.PES_PESSOA_ID order by f.ID",
         "1:Ana:150.50:1:2026-01-30,2:Bruno:99.90:2:2026-02-10,3:Carla:80.00:1:2026-03-05"},
        {"monthly contracts take the ID of their billing contract",
         "select ID || '=' || FAT_CONTRATO_ID from VORAN_CONTRATO order by ID", "1=1,1=1,2=2,3=3"},
        {"vehicle and card follow their contract",
         "select (select FAT_CONTRATO_ID from VORAN_CONTRATO_VEICULO) || ':' ||"
         " (select FAT_CONTRATO_ID from VORAN_CONTRATO_SMARTCARD) from RDB$DATABASE",
         "1:3"},
        {"the credentialed person takes the person of its contract",
         "select trim(e.NM_ENTIDADE) from ACS_CREDENCIADO c join ENTIDADE e on e.ID = c.PES_PESSOA_ID", "Ana"},
        {"the old contracts are gone",
         "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME in ('CONTRATO', 'R_TIPO_SITUACAO')", "0"},
        {"price tables have products, and two monthly-fee products stand",
         "select count(*) from VORAN_TABELAPRECO where FAT_PRODUTO_ID is null"
         " union all select count(*) from FAT_PRODUTO where NM_PRODUTO = 'MENSALIDADE'",
         "0,2"},
        {"billing contracts carry the first monthly-fee product",
         "select distinct p.NM_PRODUTO from FAT_CONTRATO f join FAT_PRODUTO p on p.ID = f.FAT_PRODUTO_ID", "MENSALIDADE"},
        {"only the paid stay with a price table is billed, closed, at its entry's time and amount",
         "select trim(v.HANDLE25) || ':' || m.DH_MOVTO || ':' || i.VL_ITEM || 'x' || i.QT_ITEM || ':' || m.GEN_SIT_FAT || ':'"
         " || iif(p.HANDLE25 = v.FK_CATEGORIA, 'T', 'F') || ':' || iif(f.FIN_MOVTO_ID = v.FIN_MOVTO_ID, 'T', 'F')"
         " from VORAN_MOVTO v join FAT_MOVTO m on m.ID = v.FAT_MOVTO_ID join FAT_MOVTO_ITEM i on i.FAT_MOVTO_ID = m.ID"
         " join FAT_MOVTO_FIN f on f.FAT_MOVTO_ID = m.ID join VORAN_TABELAPRECO p on p.FAT_PRODUTO_ID = i.FAT_PRODUTO_ID",
         "VM1:2026-05-05 10:00:00.0000:5.50x1.00:4:T:T"},
        {"each active contract gets one pending billing of its person, product and value, due by its start day",
         "select f.ID || ':' || f.NU_DIA_VENC || ':' || cast(m.DH_MOVTO as date) || ':' || i.VL_ITEM || 'x' || i.QT_ITEM"
         " || ':' || iif(m.PES_PESSOA_ID = f.PES_PESSOA_ID, 'T', 'F') || ':' || iif(i.FAT_PRODUTO_ID = f.FAT_PRODUTO_ID, 'T', 'F')"
         " from FAT_MOVTO m join FAT_CONTRATO f on f.ID = m.FAT_CONTRATO_ID join FAT_MOVTO_ITEM i on i.FAT_MOVTO_ID = m.ID"
         " where m.GEN_SIT_FAT = 101 order by f.ID",
         "1:30:2027-03-30:150.50x1.00:T:T,3:5:2027-04-05:80.00x1.00:T:T"},
        {"the contract generator goes on after the taken IDs", "select gen_id(GEN_VORAN_CONTRATO_ID, 0) from RDB$DATABASE",
         "3"},
    });
}

// The first pending billing of the active contracts is dated by the contract's start day
// and the day the step runs. The sub-step runs again for each case on the same contracts.
TEST_F(OlderDatabase, FirstBillingFallsDueByStartDayAndTheDayItRuns)
{
    iniciar();
    struct Vencimento {
        const char* oque;
        QDate inicio;
        QDate hoje;
        const char* esperado;  // due day and first due date of contract 1; contract 2 is inactive
    };
    const Vencimento casos[] = {
        {"day 30 in February falls to the 1st, of March as 1 is past", {2026, 1, 30}, {2027, 2, 10}, "1:2027-03-01"},
        {"day 30 still ahead in March", {2026, 1, 30}, {2027, 3, 10}, "30:2027-03-30"},
        {"day 5 already past in January", {2026, 1, 5}, {2027, 1, 20}, "5:2027-02-05"},
        {"day 30 past on 31 January, and 30 February does not exist", {2026, 1, 30}, {2027, 1, 31}, "30:2027-02-01"},
        {"day 31 in April does not exist and is not past", {2026, 1, 31}, {2027, 4, 15}, "31:2027-04-01"},
    };
    for (const Vencimento& c : casos) {
        SCOPED_TRACE(c.oque);
        p.exec(u"delete from FAT_MOVTO_ITEM where FAT_MOVTO_ID in (select ID from FAT_MOVTO where GEN_SIT_FAT = 101)"_s);
        p.exec(u"delete from FAT_MOVTO where GEN_SIT_FAT = 101"_s);
        p.exec(u"update FAT_CONTRATO set DT_INICIO = '"_s + c.inicio.toString(Qt::ISODate) + u"' where ID = 1"_s);
        p.exec(u"delete from VERSAODB where NU_VERSAODB = '1.3.1.0-2'"_s);
        iniciar(QDateTime(c.hoje, QTime(9, 0)));
        EXPECT_EQ(p.texto(u"select f.NU_DIA_VENC || ':' || cast(m.DH_MOVTO as date) from FAT_CONTRATO f"
                          " join FAT_MOVTO m on m.FAT_CONTRATO_ID = f.ID and m.GEN_SIT_FAT = 101 where f.ID = 1"_s),
                  QString::fromUtf8(c.esperado));
    }
    // Only the two active contracts are billed, once each.
    EXPECT_EQ(p.texto(u"select FAT_CONTRATO_ID from FAT_MOVTO where GEN_SIT_FAT = 101 order by 1"_s), u"1,3"_s);
}

// Another program holding an apportionment stops the money migration half way: nothing of
// the stopped part stays, nothing it needs is dropped, and the step stays unrecorded. The
// next start goes on from there and completes.
TEST_F(OlderDatabase, AStoppedMoneyMigrationIsRetriedAtTheNextStart)
{
    construtores();
    {
        const qv::test::Credentials credenciais = qv::test::Credentials::fromEnvironment();
        qv::fb::Database outro;
        outro.setDatabaseName(db.alvo());
        outro.setParams({u"user_name="_s + credenciais.user, u"password="_s + credenciais.password});
        outro.attach();
        qv::fb::Transaction edicao(outro);
        qv::fb::Statement(edicao, u"update FIN_MOVTO_RATEIO set VL_RATEIO = 8 where HANDLE25 = 'RT07'"_s).execute();

        passo();

        EXPECT_EQ(gravadas(), QStringList());
        const QString log = db.takeLog().join(u'\n');
        EXPECT_TRUE(log.contains(u"Atualização da versão 1.3.0.0 interrompida e desfeita"_s)) << log.toStdString();
    }
    conferir(p, {
        {"the situations of the stopped table stay in its flag",
         "select count(*) from FIN_MOVTO_RATEIO where GEN_SITUACAO_ID is not null"
         " union all select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'FIN_MOVTO_RATEIO'"
         " and RDB$FIELD_NAME = 'FL_STATUS'",
         "0,1"},
        {"the tables before it moved theirs", "select count(*) from FIN_MOVTO where GEN_SITUACAO_ID is null", "0"},
        {"nothing is numbered or translated yet",
         "select count(*) from FIN_MOVTO where ID is not null"
         " union all select count(*) from FIN_CAIXAOPERADOR where FIN_CAIXA_ID is not null",
         "0,0"},
        {"text keys and references kept",
         "select count(*) from RDB$RELATION_FIELDS where RDB$FIELD_NAME in ('HANDLE25', 'FK_FINCAIXA', 'FK_FINMOVTO')"
         " and RDB$RELATION_NAME in ('FIN_CAIXA', 'FIN_CAIXAOPERADOR', 'FIN_MOVTO', 'FIN_MOVTO_RATEIO', 'VORAN_MOVTO')",
         "9"},
    });

    db.construir();

    EXPECT_EQ(gravadas(), TUp_1_3_0_0::versoes()) << db.takeLog().join(u'\n').toStdString();
    conferir(p, {
        {"registers point to their desk",
         "select trim(o.hd25) || '>' || trim(c.hd25) from FIN_CAIXAOPERADOR o join FIN_CAIXA c on c.ID = o.FIN_CAIXA_ID"
         " order by o.ID",
         "OP1>CX1,OP2>CX1,OP3>CX2,OP4>CX3,OP5>CX3"},
        {"apportionments point to their entry and keep their situation",
         "select count(*) || ':' || min(r.GEN_SITUACAO_ID) from FIN_MOVTO_RATEIO r join FIN_MOVTO m on m.ID = r.FIN_MOVTO_ID"
         " where substring(r.hd25 from 3) = substring(m.hd25 from 3)",
         "20:1"},
        {"entries numbered once", "select count(*) || ':' || max(ID) from FIN_MOVTO", "20:20"},
        {"the paid stay is billed", "select count(*) from VORAN_MOVTO where FAT_MOVTO_ID is not null", "1"},
    });
}

}  // namespace
