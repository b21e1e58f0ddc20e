#include "core/un_dbfuncoesFIB.h"
#include "core/un_password_hash.h"
#include "schema/un_FINBuildDataBase.h"
#include "schema/un_QVFBuildDataBase.h"
#include "schema/un_ZTKBuildDataBase.h"
#include "schema/un_up_0_6_0.h"
#include "schema/un_up_0_7_5.h"
#include "schema/un_up_0_7_6.h"
#include "schema/un_up_0_7_7.h"
#include "schema/un_up_0_7_8.h"
#include "schema/un_up_0_8_0.h"
#include "schema/un_up_0_9_0.h"
#include "schema/un_up_0_9_5.h"
#include "schema/un_up_0_9_6.h"
#include "schema/un_up_0_9_7.h"
#include "schema/un_up_0_9_8.h"
#include "schema/un_up_0_9_8_2.h"
#include "schema/un_up_0_9_8_3.h"
#include "schema/un_up_0_9_8_5.h"
#include "schema/un_up_0_9_8_6.h"
#include "schema/un_up_1_1_0_0.h"
#include "schema/un_up_1_1_1_0.h"
#include "schema/un_up_1_1_2.h"
#include "schema/un_up_1_1_3.h"
#include "schema/un_up_1_1_5_0.h"
#include "schema/un_up_1_2_0_0.h"
#include "schema/un_up_1_2_0_1.h"
#include "schema/un_up_1_2_0_2.h"
#include "schema/un_up_1_2_0_3.h"
#include "schema/un_up_1_2_1_0.h"
#include "schema/un_up_1_2_2_0.h"
#include "schema/un_up_1_2_2_1.h"
#include "schema/un_up_1_2_4_0.h"
#include "schema/un_up_1_2_5_0.h"
#include "schema/un_up_1_2_6_0.h"
#include "schema/un_up_1_2_7_0.h"
#include "schema/un_up_1_2_7_3.h"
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
using qv::Currency;
using qv::test::RefEntry;
using qv::test::SchemaDatabase;
using qv::test::SchemaReference;

const QString kSecurityRef = u"03-security.ref"_s;

using TPasso = bool (*)(TSchemaContext&);

template <class T>
bool passo(TSchemaContext& ctx)
{
    return T(ctx).execute();
}

// Everything a start runs before the steps of this group, in running order.
void construirAte0986(TSchemaContext& ctx)
{
    TZTK_BuildDataBase(ctx).Build();
    TQVF_BuildDataBase(ctx).Build();
    TFIN_BuildDataBase(ctx).Build();
    for (const TPasso p : {passo<TUp_0_6_0>, passo<TUp_0_7_5>, passo<TUp_0_7_6>, passo<TUp_0_7_7>, passo<TUp_0_7_8>,
                           passo<TUp_0_8_0>, passo<TUp_0_9_0>, passo<TUp_0_9_5>, passo<TUp_0_9_6>, passo<TUp_0_9_7>,
                           passo<TUp_0_9_8>, passo<TUp_0_9_8_2>, passo<TUp_0_9_8_3>, passo<TUp_0_9_8_5>,
                           passo<TUp_0_9_8_6>}) {
        p(ctx);
    }
}

struct TPassoVersao {
    const char* versao;
    TPasso rodar;
};

// The steps of this group, in running order.
const TPassoVersao kPassos[] = {
    {"1.1.0.0", passo<TUp_1_1_0_0>}, {"1.1.1.0", passo<TUp_1_1_1_0>}, {"1.1.2", passo<TUp_1_1_2>},
    {"1.1.3", passo<TUp_1_1_3>},     {"1.1.5.0", passo<TUp_1_1_5_0>}, {"1.2.0.0", passo<TUp_1_2_0_0>},
    {"1.2.0.1", passo<TUp_1_2_0_1>}, {"1.2.0.2", passo<TUp_1_2_0_2>}, {"1.2.0.3", passo<TUp_1_2_0_3>},
    {"1.2.1.0", passo<TUp_1_2_1_0>}, {"1.2.2.0", passo<TUp_1_2_2_0>}, {"1.2.2.1", passo<TUp_1_2_2_1>},
    {"1.2.4.0", passo<TUp_1_2_4_0>}, {"1.2.5.0", passo<TUp_1_2_5_0>}, {"1.2.6.0", passo<TUp_1_2_6_0>},
    {"1.2.7.0", passo<TUp_1_2_7_0>}, {"1.2.7.3", passo<TUp_1_2_7_3>},
};

// The steps of this group from `primeiro` to `ultimo`, both included.
void construirDeste(TSchemaContext& ctx, const char* primeiro = "1.1.0.0", const char* ultimo = "1.2.7.3")
{
    bool rodando = false;
    for (const TPassoVersao& p : kPassos) {
        rodando = rodando || qstrcmp(p.versao, primeiro) == 0;
        if (rodando) p.rodar(ctx);
        if (qstrcmp(p.versao, ultimo) == 0) return;
    }
}

// The reference as this group leaves it: the lists of the builders and earlier steps, then
// this group's file over them. Later groups' files are left out.
SchemaReference referenciaAteAqui(const QTemporaryDir& pasta)
{
    const QDir data(QStringLiteral(QV_SCHEMA_TEST_DATA));
    for (const QString& nome : data.entryList({u"00-*.ref"_s, u"01-*.ref"_s, u"02-parking.ref"_s, kSecurityRef})) {
        QFile::copy(data.filePath(nome), pasta.filePath(nome));
    }
    return SchemaReference(pasta.path());
}

// An empty database brought through this group of steps, shared by the tests that read it.
class EmptyDatabaseThrough127 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = std::make_unique<SchemaDatabase>();
        construirAte0986(s_db->ctx());
        s_db->takeLog();
        construirDeste(s_db->ctx());
        s_log = s_db->takeLog();
    }
    static void TearDownTestSuite() { s_db.reset(); }

    static std::unique_ptr<SchemaDatabase> s_db;
    static QStringList s_log;
};

std::unique_ptr<SchemaDatabase> EmptyDatabaseThrough127::s_db;
QStringList EmptyDatabaseThrough127::s_log;

TEST_F(EmptyDatabaseThrough127, HoldsEveryObjectOfItsReferenceList)
{
    const QTemporaryDir pasta;
    const SchemaReference referencia = referenciaAteAqui(pasta);
    ASSERT_EQ(referencia.errors(), QStringList());
    int verificadas = 0;
    for (const RefEntry& entrada : referencia.entries()) {
        if (!entrada.where.startsWith(kSecurityRef)) continue;
        ++verificadas;
        SCOPED_TRACE((entrada.where + u": "_s + entrada.kind + u' ' + entrada.fields.join(u' ')).toStdString());
        EXPECT_EQ(SchemaReference::check(*s_db, entrada), QString());
    }
    EXPECT_GT(verificadas, 0);
}

TEST_F(EmptyDatabaseThrough127, RecordsEachStepOnceAtItsEnd)
{
    for (const TPassoVersao& p : kPassos) {
        SCOPED_TRACE(p.versao);
        EXPECT_EQ(s_db->count(u"select count(*) from VERSAODB where NU_VERSAODB = '"_s + QLatin1String(p.versao) + u"'"_s),
                  1);
    }
}

TEST_F(EmptyDatabaseThrough127, AdministratorKeepsTheOneHashOfItsPassword)
{
    const auto antigo = s_db->scalar(u"select DE_SENHA from USUARIO where HANDLE25 = 'I000000000000000000000001'"_s);
    const auto novo = s_db->scalar(u"select DE_SENHA from SEG_USUARIO where ID = 1"_s);
    ASSERT_TRUE(antigo && novo);
    // Copied as it was: hashing the hash again would lock the administrator out.
    EXPECT_EQ(novo->asString(), antigo->asString());
    EXPECT_TRUE(senhaConfere(novo->asString(), SchemaDatabase::kSenhaAdmin));
    for (const QString& linha : s_log) EXPECT_FALSE(linha.contains(SchemaDatabase::kSenhaAdmin)) << linha.toStdString();
}

TEST_F(EmptyDatabaseThrough127, ParanaCitiesAreTheBuiltInList)
{
    const std::vector<TMunicipio> municipios = municipiosPR();
    ASSERT_EQ(municipios.size(), 398u);
    EXPECT_EQ(municipios.front().nome, u"Abatiá"_s);
    EXPECT_EQ(municipios.back().nome, u"Wenceslau Braz"_s);
    EXPECT_EQ(s_db->count(u"select count(distinct CD_IBGE) from CIDADE where CD_IBGE between 4100000 and 4199999"_s),
              398);
    EXPECT_EQ(s_db->count(u"select count(distinct HANDLE25) from CIDADE"_s), 398);
}

// A database of an earlier release: old users, contracts, cards, equipment and movements
// entered before this group of steps runs, under an installation prefix of its own.
class OlderDatabaseThrough127 : public ::testing::Test {
protected:
    static const QString kPrefixo;

    static void SetUpTestSuite()
    {
        s_db = std::make_unique<SchemaDatabase>();
        s_helper = std::make_unique<TDBFuncoesFIB>(s_db->ctx().addLog, [] { return kPrefixo; });
        s_helper->setDatabase(s_db->conn().FBConn());
        s_ctx = std::make_unique<TSchemaContext>(TSchemaContext{*s_helper, s_db->conn(), s_db->ctx().addLog,
                                                                [] { return kPrefixo; }, s_db->ctx().senhaAdministrador,
                                                                s_db->ctx().idEmpresa});
        construirAte0986(*s_ctx);
        dadosAntigos(*s_db);
        s_db->takeLog();
        construirDeste(*s_ctx);
        s_log = s_db->takeLog();
    }
    static void TearDownTestSuite()
    {
        s_ctx.reset();
        s_helper->setDatabase(nullptr);
        s_helper.reset();
        s_db.reset();
    }

    static void dadosAntigos(SchemaDatabase& db)
    {
        const QStringList sqls = {
            u"insert into USUARIO (HANDLE25, NM_USUARIO, DE_SENHA, FK_PERFILUSUARIO, FL_STATUS) values "
            "('I000000000000000000000002', 'operador1', 'op123', 'I000000000000000000000002', 0)"_s,
            u"insert into USUARIO (HANDLE25, NM_USUARIO, DE_SENHA, FK_PERFILUSUARIO, FL_STATUS) values "
            "('I000000000000000000000003', 'antigo', 'velha', 'I000000000000000000000001', 1)"_s,
            // Three monthly-customer contracts; the first has a vehicle and a card.
            u"insert into CONTRATO (HANDLE25, DT_INICIO, DH_EMISSAO, VL_CONTRATO, FK_ENTIDADE) values "
            "('C1', '2020-03-15', '2020-03-15', 100, 'I000000000000000000000001')"_s,
            u"insert into CONTRATO (HANDLE25, DT_INICIO, DH_EMISSAO, VL_CONTRATO, FK_ENTIDADE) values "
            "('C2', '2021-06-01', '2021-06-01', 100, 'I000000000000000000000001')"_s,
            u"insert into CONTRATO (HANDLE25, DT_INICIO, DH_EMISSAO, VL_CONTRATO, FK_ENTIDADE) values "
            "('C3', '2022-01-10', '2022-01-10', 100, 'I000000000000000000000001')"_s,
            u"insert into VORAN_CONTRATO (HANDLE25, FK_CONTRATO) values ('VC1', 'C1')"_s,
            u"insert into VORAN_CONTRATO (HANDLE25, FK_CONTRATO) values ('VC2', 'C2')"_s,
            u"insert into VORAN_CONTRATO (HANDLE25, FK_CONTRATO) values ('VC3', 'C3')"_s,
            u"insert into VORAN_CONTRATO_VEICULO (HANDLE25, DE_PLACA, DT_INICIO, FK_CONTRATO, VL_CONTRATO_VEICULO, "
            "FK_CATEGORIA, NM_CONDUTOR) values ('CV1', 'ABC1234', '2020-03-15', 'C1', 100, "
            "'i000000000000000000000001', 'Ana')"_s,
            u"insert into ACS_SMARTCARD (HANDLE25, NU_SMARTCARD, FK_SITUACAO) values ('S1', '123', "
            "'i000000000000000000000001')"_s,
            u"insert into ACS_SMARTCARD (HANDLE25, NU_SMARTCARD, FK_SITUACAO) values ('S2', '456', "
            "'i000000000000000000000001')"_s,
            u"insert into VORAN_CONTRATO_SMARTCARD (HANDLE25, FK_SITUACAO, FK_SMARTCARD, FK_CONTRATO) values "
            "('CS1', 'i000000000000000000000001', 'S2', 'C1')"_s,
            u"insert into ACS_EQUIPAMENTO (HANDLE25, DE_EQUIPAMENTO, NU_SRVPORTA, FK_EQUIPMODELO) values "
            "('E1', 'Totem saida', 6000, 'I000000000000000000000003')"_s,
            u"insert into ACS_EQUIPAMENTO (HANDLE25, DE_EQUIPAMENTO, NU_SRVPORTA, FK_EQUIPMODELO) values "
            "('E2', 'Totem entrada', 6001, 'I000000000000000000000001')"_s,
            u"insert into ACS_LOG (HANDLE25, DE_LOG, DH_LOG) values ('L1', 'Acesso liberado: 123', current_timestamp)"_s,
            u"insert into ACS_LOG (HANDLE25, DE_LOG, DH_LOG) values ('L2', 'Acesso negado: 999', current_timestamp)"_s,
            // A paid band from 00:00, without its account.
            u"insert into VORAN_TABPRECOHORARIO (HANDLE25, DE_TABPRECOHORARIO, VL_TABPRECOHORARIO, HR_INICIO, HR_FIM, "
            "FK_CATEGORIA) values ('B1', 'Primeira hora', 2, '00:00', '01:00', 'i000000000000000000000003')"_s,
            // Financial entries still keyed by text, as an older release made them.
            u"alter table FIN_MOVTO add HANDLE25 char(25)"_s,
            u"insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) values "
            "(1, 1, current_timestamp, 1)"_s,
            u"insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, SEG_USUARIO_ID, GEN_SITUACAO_ID) values "
            "(1, 1, current_timestamp, 1, 1)"_s,
            u"insert into FIN_MOVTO (ID, HANDLE25, FIN_CAIXAOPERADOR_ID, GEN_SITUACAO_ID, GEN_SIT_LANC, VL_MOVTO, "
            "DH_MOVTO, DE_HISTORICO) values (1, 'F1', 1, 1, 102, 12.00, current_timestamp, 'M1')"_s,
            u"insert into FIN_MOVTO (ID, HANDLE25, FIN_CAIXAOPERADOR_ID, GEN_SITUACAO_ID, GEN_SIT_LANC, VL_MOVTO, "
            "DH_MOVTO, DE_HISTORICO) values (2, 'F2', 1, 1, 102, 7.00, current_timestamp, 'M2')"_s,
            u"insert into FIN_MOVTO (ID, HANDLE25, FIN_CAIXAOPERADOR_ID, GEN_SITUACAO_ID, GEN_SIT_LANC, VL_MOVTO, "
            "DH_MOVTO, DE_HISTORICO) values (3, 'F3', 1, 1, 102, 3.00, current_timestamp, 'avulso')"_s,
        };
        for (const QString& sql : sqls) db.exec(sql);

        struct Movimento {
            const char* chave;
            int minutosAntes;  // entry, before now
            int permanencia;   // minutes; negative: still inside
            const char* entrada;
            const char* saida;
            const char* veiculo;
            const char* pago;
            const char* financeiro;
        };
        // Stays of 3h10 and 3h00, one of 0 minutes and one that entered 36 days ago; the
        // first paid 10.00 against an entry of 12.00.
        const Movimento movimentos[] = {
            {"M1", 190, 190, "I000000000000000000000002", "I000000000000000000000002", "'CV1'", "10.00", "'F1'"},
            {"M2", 36 * 24 * 60, 60, "I000000000000000000000001", "I000000000000000000000001", "'CV1'", "7.00", "'F2'"},
            {"M3", 180, 180, "I000000000000000000000003", nullptr, "null", "5.00", "null"},
            {"M4", 5, 0, "I000000000000000000000002", "I000000000000000000000002", "null", "0", "null"},
        };
        for (const Movimento& m : movimentos) {
            const QString entrada = u"dateadd(-%1 minute to current_timestamp)"_s.arg(m.minutosAntes);
            const QString saida = u"dateadd(%1 minute to %2)"_s.arg(m.permanencia).arg(entrada);
            db.exec(u"insert into VORAN_MOVTO (HANDLE25, DE_PLACA, DH_ENTRADA, DH_SAIDA, FK_SITUACAO, FK_EMPRESA, "
                    "FL_STATUS, FK_USUARIO_ENTRADA, FK_USUARIO_SAIDA, FK_CONTRATO_VEICULO, VL_PAGO, VL_AVULSO, "
                    "VL_TOTAL, FK_FINMOVTO) values ('%1', 'ABC1234', %2, %3, 'i000000000000000000000004', "
                    "'i000000000000000000000001', 0, '%4', %5, %6, %7, %7, %7, %8)"_s.arg(QLatin1String(m.chave), entrada, saida,
                                                                                    QLatin1String(m.entrada),
                                                                                    m.saida ? u"'"_s + QLatin1String(m.saida) + u"'"_s
                                                                                            : u"null"_s,
                                                                                    QLatin1String(m.veiculo),
                                                                                    QLatin1String(m.pago),
                                                                                    QLatin1String(m.financeiro)));
        }
    }

    static std::unique_ptr<SchemaDatabase> s_db;
    static std::unique_ptr<TDBFuncoesFIB> s_helper;
    static std::unique_ptr<TSchemaContext> s_ctx;
    static QStringList s_log;
};

const QString OlderDatabaseThrough127::kPrefixo = u"700000000000042"_s;
std::unique_ptr<SchemaDatabase> OlderDatabaseThrough127::s_db;
std::unique_ptr<TDBFuncoesFIB> OlderDatabaseThrough127::s_helper;
std::unique_ptr<TSchemaContext> OlderDatabaseThrough127::s_ctx;
QStringList OlderDatabaseThrough127::s_log;

TEST_F(OlderDatabaseThrough127, OldUsersArriveHashedWithTheirProfileAndSituation)
{
    struct Caso {
        const char* login;
        QString senha;
        int id;
        int perfil;
        int situacao;
    };
    const Caso casos[] = {
        {"ADMIN", SchemaDatabase::kSenhaAdmin, 1, 1, 1},
        {"operador1", u"op123"_s, 2, 2, 1},  // old profile "Operador"
        {"antigo", u"velha"_s, 3, 1, 2},     // inactive old administrator
    };
    ASSERT_EQ(s_db->count(u"select count(*) from SEG_USUARIO"_s), 3);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.login);
        const auto linhas = s_db->rows(u"select ID, SEG_PERFIL_ID, GEN_SITUACAO_ID, DE_SENHA from SEG_USUARIO "
                                       "where NM_LOGIN = '"_s + QLatin1String(c.login) + u"'"_s);
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_EQ(linhas[0][0].asInteger(), c.id);
        EXPECT_EQ(linhas[0][1].asInteger(), c.perfil);
        EXPECT_EQ(linhas[0][2].asInteger(), c.situacao);
        const QString guardada = linhas[0][3].asString();
        EXPECT_TRUE(ehSenhaHash(guardada)) << guardada.toStdString();
        EXPECT_TRUE(senhaConfere(guardada, c.senha));
        EXPECT_FALSE(senhaConfere(guardada, c.senha + u"x"_s));
    }
}

TEST_F(OlderDatabaseThrough127, NoLogLineHoldsAPassword)
{
    ASSERT_FALSE(s_log.isEmpty());
    for (const QString& linha : s_log) {
        for (const QString& senha : {SchemaDatabase::kSenhaAdmin, u"op123"_s, u"velha"_s}) {
            EXPECT_FALSE(linha.contains(senha)) << linha.toStdString();
        }
    }
}

TEST_F(OlderDatabaseThrough127, MovementsKeepTheirUsersAndTakeTheAmountOfTheirEntry)
{
    struct Caso {
        const char* movimento;
        qv::fb::Value entrada;
        qv::fb::Value saida;
        Currency valor;  // paid, single and total alike
        int tolerancia;
    };
    const Caso casos[] = {
        {"M1", 2, 2, Currency::fromInt(12), 0},  // paid 10.00 against an entry of 12.00
        {"M2", 1, 1, Currency::fromInt(7), 0},   // in line with its entry already
        {"M3", 3, {}, Currency::fromInt(5), 0},  // no entry, no exit user
        {"M4", 2, 2, Currency::fromInt(0), 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.movimento);
        const auto linhas = s_db->rows(u"select SEG_USUARIO_ID_ENTRADA, SEG_USUARIO_ID_SAIDA, VL_PAGO, VL_AVULSO, VL_TOTAL, "
                                       "FL_TOLERANCIA from VORAN_MOVTO where HANDLE25 = '"_s
                                       + QLatin1String(c.movimento) + u"'"_s);
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_TRUE(linhas[0][0].matches(c.entrada)) << linhas[0][0].asString().toStdString();
        EXPECT_TRUE(linhas[0][1].matches(c.saida)) << linhas[0][1].asString().toStdString();
        for (int i = 2; i <= 4; ++i) EXPECT_EQ(linhas[0][i].asCurrency(), c.valor) << i;
        EXPECT_EQ(linhas[0][5].asInteger(), c.tolerancia);
    }
    EXPECT_EQ(s_db->count(u"select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'VORAN_MOVTO' "
                          "and RDB$FIELD_NAME in ('FK_USUARIO_ENTRADA', 'FK_USUARIO_SAIDA')"_s),
              0);
}

TEST_F(OlderDatabaseThrough127, EntriesOfMovementsAreMarkedAsLinked)
{
    const auto linhas = s_db->rows(u"select HANDLE25, FL_VINCULADO, DE_MSG_VINCULADO from FIN_MOVTO order by ID"_s);
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0][1].asInteger(), 1);
    EXPECT_EQ(linhas[0][2].asString(), QString());
    EXPECT_FALSE(linhas[0][2].isNull());
    EXPECT_EQ(linhas[1][1].asInteger(), 1);
    EXPECT_TRUE(linhas[2][1].isNull());  // an entry no movement produced
}

TEST_F(OlderDatabaseThrough127, EveryContractGetsItsOwnCredential)
{
    const QDate validade = QDate::currentDate().addMonths(1);
    struct Caso {
        const char* contrato;
        int credencial;
        QDate inicio;
        bool comAcesso;
    };
    const Caso casos[] = {
        {"VC1", 1, QDate(2020, 3, 15), true},
        {"VC2", 2, QDate(2021, 6, 1), false},
        {"VC3", 3, QDate(2022, 1, 10), false},
    };
    ASSERT_EQ(s_db->count(u"select count(*) from ACS_CREDENCIADO"_s), 3);
    const QDateTime ultimaEntrada =
        s_db->scalar(u"select DH_ENTRADA from VORAN_MOVTO where HANDLE25 = 'M1'"_s)->asDateTime();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.contrato);
        const auto linhas = s_db->rows(
            u"select a.ID, a.NU_ACESSOSSIMULTANEOS, a.DT_INICIO, a.DT_VALIDADE, a.DH_ULT_ACESSO, a.GEN_SITUACAO_ID, "
            "a.DH_CRIADO from VORAN_CONTRATO v join ACS_CREDENCIADO a on a.ID = v.ACS_CREDENCIADO_ID "
            "where v.HANDLE25 = '"_s + QLatin1String(c.contrato) + u"'"_s);
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_EQ(linhas[0][0].asInteger(), c.credencial);
        EXPECT_EQ(linhas[0][1].asInteger(), 1);
        EXPECT_EQ(linhas[0][2].asDate(), c.inicio);
        EXPECT_EQ(linhas[0][3].asDate(), validade);
        // The latest entry over the contract's vehicles, the 36-day-old one left behind.
        EXPECT_EQ(linhas[0][4].asDateTime(), c.comAcesso ? ultimaEntrada : QDateTime());
        EXPECT_EQ(linhas[0][5].asInteger(), 1);
        EXPECT_FALSE(linhas[0][6].isNull());
    }
    // Required although the table held rows when the column came.
    EXPECT_EQ(s_db->colunas(u"ACS_CREDENCIADO"_s)[u"GEN_SITUACAO_ID"_s], u"BIGINT NOT NULL"_s);
}

TEST_F(OlderDatabaseThrough127, AccessTablesAreNumberedAndKeyedByID)
{
    struct Caso {
        const char* sql;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"select ID || ':' || DE_LOG from ACS_LOG order by ID", {u"1:Acesso liberado: 123"_s, u"2:Acesso negado: 999"_s}},
        {"select ID || ':' || NU_SMARTCARD from ACS_SMARTCARD order by ID", {u"1:123"_s, u"2:456"_s}},
        {"select ID || ':' || ACS_EQUIPMODELO_ID || ':' || TP_MODOTRABALHO from ACS_EQUIPAMENTO order by ID",
         {u"1:3:1"_s, u"2:1:1"_s}},
        {"select ID || ':' || DE_EQUIPMODELO from ACS_EQUIPMODELO order by ID",
         {u"1:Henry 8X - Totem entrada"_s, u"2:Henry 8X - Totem saída"_s, u"3:Henry 8X - Primme"_s}},
        // The contract's card became a card of the contract's credential.
        {"select c.ID || ':' || c.ACS_CREDENCIADO_ID || ':' || c.ACS_SMARTCARD_ID || ':' || v.HANDLE25 "
         "from ACS_CRED_SMARTCARD c join VORAN_CONTRATO_SMARTCARD v on v.ACS_CRED_SMARTCARD_ID = c.ID",
         {u"1:1:2:CS1"_s}},
        {"select trim(RDB$RELATION_NAME) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
         "and RDB$RELATION_NAME in ('ACS_LOG', 'ACS_SMARTCARD', 'ACS_EQUIPAMENTO', 'ACS_EQUIPMODELO') order by 1",
         {u"ACS_EQUIPAMENTO"_s, u"ACS_EQUIPMODELO"_s, u"ACS_LOG"_s, u"ACS_SMARTCARD"_s}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        QStringList lido;
        for (const auto& linha : s_db->rows(QString::fromUtf8(c.sql))) lido.append(linha[0].asString().trimmed());
        EXPECT_EQ(lido, c.esperado);
    }
}

TEST_F(OlderDatabaseThrough127, BandsAndPriceTablesAreCompleted)
{
    struct Caso {
        const char* faixa;
        int tolerancia;
    };
    const Caso casos[] = {
        {"i000000000000000000000001", 1},  // free band from 00:00
        {"i000000000000000000000002", 0},
        {"B1", 0},  // from 00:00 but paid
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.faixa);
        const auto linhas = s_db->rows(u"select FL_TOLERANCIA, FK_PLCONTA from VORAN_TABPRECOHORARIO where HANDLE25 = '"_s
                                       + QLatin1String(c.faixa) + u"'"_s);
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_EQ(linhas[0][0].asInteger(), c.tolerancia);
        EXPECT_FALSE(linhas[0][1].isNull());
    }
    EXPECT_EQ(s_db->scalar(u"select FK_PLCONTA from VORAN_TABPRECOHORARIO where HANDLE25 = 'B1'"_s)->asString(),
              u"I000000000000000000000006"_s);
    EXPECT_EQ(s_db->count(u"select count(*) from VORAN_TABELAPRECO where NU_VIASTICKETENTRADA = 1 "
                          "and NU_VIASTICKETSAIDA = 2"_s),
              3);
}

TEST_F(OlderDatabaseThrough127, CitiesGetTheKeyThatTheStateReceivedHere)
{
    const QString pr = s_db->scalar(u"select HANDLE25 from UF where NM_SIGLA_UF = 'PR'"_s)->asString().trimmed();
    EXPECT_EQ(pr, kPrefixo + u"0000000016"_s);
    EXPECT_EQ(s_db->count(u"select count(*) from CIDADE where CD_UF = '"_s + pr + u"'"_s), 398);
    EXPECT_EQ(s_db->count(u"select count(*) from CIDADE where HANDLE25 starting with '"_s + kPrefixo + u"'"_s), 398);
    EXPECT_EQ(s_db->scalar(u"select NM_CIDADE from CIDADE where CD_IBGE = 4106902"_s)->asString(), u"Curitiba"_s);
}

// A copied user whose login the new list refuses: its movements go to the user of that
// login, never to an ID that no row holds.
TEST(OldUserCopy, RefusedLoginLeavesMovementsWithTheUserOfThatLogin)
{
    SchemaDatabase db;
    construirAte0986(db.ctx());
    db.exec(u"insert into USUARIO (HANDLE25, NM_USUARIO, DE_SENHA, FK_PERFILUSUARIO, FL_STATUS) values "
            "('I000000000000000000000002', 'operador1', 'op123', 'I000000000000000000000002', 0)"_s);
    db.exec(u"insert into VORAN_MOVTO (HANDLE25, DE_PLACA, DH_ENTRADA, FK_SITUACAO, FK_EMPRESA, FL_STATUS, "
            "FK_USUARIO_ENTRADA) values ('M1', 'ABC1234', current_timestamp, 'i000000000000000000000001', "
            "'i000000000000000000000001', 0, 'I000000000000000000000002')"_s);
    construirDeste(db.ctx(), "1.1.0.0", "1.2.0.3");
    db.exec(u"insert into SEG_USUARIO (ID, SEG_PERFIL_ID, NM_LOGIN, DE_SENHA) values (7, 2, 'operador1', 'x')"_s);
    db.exec(u"alter table SEG_USUARIO add constraint UNQ_SEG_USUARIO_LOGIN unique (NM_LOGIN)"_s);
    construirDeste(db.ctx(), "1.2.1.0", "1.2.1.0");

    EXPECT_EQ(db.count(u"select count(*) from SEG_USUARIO where NM_LOGIN = 'operador1'"_s), 1);
    EXPECT_EQ(db.count(u"select SEG_USUARIO_ID_ENTRADA from VORAN_MOVTO where HANDLE25 = 'M1'"_s), 7);
    EXPECT_EQ(db.count(u"select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = 'VORAN_MOV_SEG_USU_ID_ENT'"_s), 1);
}

}  // namespace
