#include "core/un_conversao.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_parametro.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/ini/ini_file.h"
#include "tests/core/funcoes_env_fixture.h"
#include "tests/support/schema_model.h"

#include <functional>
#include <optional>
#include <variant>

namespace {

// A getter's answer, whatever its type, or the conversion error it raised.
using Answer = std::variant<bool, int, QString>;
using Getter = std::function<Answer(const TParametros&)>;

template <class T>
Getter getter(T (TParametros::*fn)() const)
{
    return [fn](const TParametros& p) { return Answer((p.*fn)()); };
}

std::optional<Answer> orConversionError(const Getter& read, const TParametros& p)
{
    try {
        return read(p);
    } catch (const qv::ConversionError&) {
        return std::nullopt;
    }
}

// An installation with a CONFIG.INI that holds only what building the utility object
// writes, and a database helper not yet bound to a database.
class ParametroIniTest : public InstallationTest {
protected:
    void SetUp() override
    {
        InstallationTest::SetUp();
        writeConfig();
        funcoes.emplace(identity());
        config = funcoes->getFileNameConfApplication();
    }

    TParametros parametros() { return TParametros(helper, *funcoes); }
    std::optional<QString> stored(const char* section, const char* key) const
    {
        return qv::ini::readIniValue(config, section, key);
    }
    void store(const char* section, const char* key, const QString& value) const
    {
        qv::ini::writeIniValue(config, section, key, value);
    }

    std::optional<TFuncoes> funcoes;
    QString config;
    TDBFuncoesFIB helper{[](const QString&) {}, [] { return QStringLiteral("100000000000000"); }};
};

struct IniCase {
    const char* section;
    const char* key;
    Getter read;
    const char* defaultText;
    Answer defaultAnswer;
};

const IniCase kIniGetters[] = {
    {"SVRACESSO", "ACESSA", getter(&TParametros::getParamSvrAcessoAcessa), "FALSE", false},
    {"SVRACESSO", "HOST", getter(&TParametros::getParamSvrAcessoHost), "", QString()},
    {"SVRACESSO", "PORTA", getter(&TParametros::getParamSvrAcessoPorta), "6000", 6000},
    {"NFS", "CIDADE", getter(&TParametros::getParamNFSCidade), "", QString()},
    {"NFS", "USANFS", getter(&TParametros::getParamUsaNFS), "FALSE", false},
    {"CODBAR", "IGUINORADVCODBAR", getter(&TParametros::getParamIguinoraDVCodBar), "TRUE", true},
    {"CODBAR", "TIPOCODBAR", getter(&TParametros::getParamTipoCodBar), "EAN13", QStringLiteral("EAN13")},
    {"CODBAR", "USACODBAR", getter(&TParametros::getParamUsaCodBar), "FALSE", false},
    {"PRINT", "CODBARRAS", getter(&TParametros::getParamPrintCodBarras), "FALSE", false},
    {"PRINT", "CODBARRASSAIDA", getter(&TParametros::getParamPrintCodBarrasSaida), "FALSE", false},
    {"SMARTCARD", "SMARTCARDMODELO", getter(&TParametros::getParamSmartCardModelo), "", QString()},
    {"SMARTCARD", "USASMARTCARD", getter(&TParametros::getParamUsaSmartCard), "FALSE", false},
    {"SMARTCARD", "USACOLETORSAIDA", getter(&TParametros::getParamUsaColetorSaida), "FALSE", false},
    {"SMARTCARD", "USAEXPEDIDORENTRADA", getter(&TParametros::getParamUsaExpedidorEntrada), "FALSE", false},
    {"SMARTCARD", "USAEXPEDIDORENTRADAONLINE", getter(&TParametros::getParamUsaExpedidorEntradaOnline), "FALSE",
     false},
};

// Each getter reads its own key: the default when missing, written back for the next edit.
TEST_F(ParametroIniTest, MissingKeysAnswerTheirDefaultAndWriteItBack)
{
    for (const IniCase& c : kIniGetters) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(stored(c.section, c.key), std::nullopt);
        EXPECT_EQ(c.read(parametros()), c.defaultAnswer);
        EXPECT_EQ(stored(c.section, c.key), QString::fromLatin1(c.defaultText));
    }
    // An empty value counts as missing.
    store("CODBAR", "IGUINORADVCODBAR", QString());
    EXPECT_TRUE(parametros().getParamIguinoraDVCodBar());
    EXPECT_EQ(stored("CODBAR", "IGUINORADVCODBAR"), QStringLiteral("TRUE"));
}

TEST_F(ParametroIniTest, FreshConfigReceivesThePortOnItsFirstRead)
{
    const QByteArray before = bytes(config);
    EXPECT_EQ(parametros().getParamSvrAcessoPorta(), 6000);
    const QByteArray after = before + (before.isEmpty() ? "" : "\r\n") + "[SVRACESSO]\r\nPORTA=6000\r\n";
    EXPECT_EQ(bytes(config), after);
    // The second read finds the key and leaves the file alone.
    EXPECT_EQ(parametros().getParamSvrAcessoPorta(), 6000);
    EXPECT_EQ(bytes(config), after);
}

TEST_F(ParametroIniTest, StoredTextsConvertByThePlatformRule)
{
    const Getter usaCodBar = getter(&TParametros::getParamUsaCodBar);
    const Getter porta = getter(&TParametros::getParamSvrAcessoPorta);
    const Getter tipoCodBar = getter(&TParametros::getParamTipoCodBar);
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* text;
        const Getter& read;
        std::optional<Answer> expected;  // nullopt: conversion error
    };
    const Case cases[] = {
        {"true in lower case", "CODBAR", "USACODBAR", "true", usaCodBar, true},
        {"FALSE in mixed case", "CODBAR", "USACODBAR", "False", usaCodBar, false},
        {"1 is true", "CODBAR", "USACODBAR", "1", usaCodBar, true},
        {"0 is false", "CODBAR", "USACODBAR", "0", usaCodBar, false},
        {"any other number is true", "CODBAR", "USACODBAR", "-2", usaCodBar, true},
        {"the word yes is no boolean", "CODBAR", "USACODBAR", "yes", usaCodBar, std::nullopt},
        {"Portuguese S is no boolean", "CODBAR", "USACODBAR", "S", usaCodBar, std::nullopt},
        {"port as stored", "SVRACESSO", "PORTA", "6001", porta, 6001},
        {"port with letter O for zero", "SVRACESSO", "PORTA", "60O0", porta, std::nullopt},
        {"port with decimals", "SVRACESSO", "PORTA", "6000.0", porta, std::nullopt},
        {"text taken as it stands", "CODBAR", "TIPOCODBAR", "code128", tipoCodBar, QStringLiteral("code128")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.section, c.key, QString::fromLatin1(c.text));
        EXPECT_EQ(orConversionError(c.read, parametros()), c.expected);
        // A refused value stays in the file for the administrator to mend.
        EXPECT_EQ(stored(c.section, c.key), QString::fromLatin1(c.text));
    }
}

TEST_F(ParametroIniTest, EditBetweenTwoCallsIsSeenAtTheSecond)
{
    const TParametros p = parametros();
    EXPECT_FALSE(p.getParamUsaNFS());
    EXPECT_EQ(p.getParamNFSCidade(), QString());
    store("NFS", "USANFS", "TRUE");
    store("NFS", "CIDADE", "CURITIBA");
    EXPECT_TRUE(p.getParamUsaNFS());
    EXPECT_EQ(p.getParamNFSCidade(), QStringLiteral("CURITIBA"));
}

class ParametroDbTest : public ParametroIniTest {
protected:
    void SetUp() override
    {
        ParametroIniTest::SetUp();
        helper.setDatabase(std::shared_ptr<qv::fb::Database>(db.attachAnother()));
    }

    // Through the test's own attachment, committed, as another workstation would.
    void exec(const QString& sql, const std::vector<std::pair<QString, qv::fb::Value>>& params = {})
    {
        qv::test::execCommitted(db.database(), sql, params);
    }
    // PARAMETROSIS of the whole schema without the rows it seeds, which would answer for the
    // getters; without the flag column, as a database from before the step that added it.
    void emptyTable(bool withFlag = true)
    {
        exec(QStringLiteral("delete from PARAMETROSIS"));
        if (!withFlag) exec(QStringLiteral("alter table PARAMETROSIS drop FL_PARAMFLAG"));
    }
    void insertRow(const QString& name, const qv::fb::Value& flag, const qv::fb::Value& handle, int status = 0)
    {
        exec(QStringLiteral("insert into PARAMETROSIS (HANDLE25, NM_PARAMETROSIS, CD_PARAMHANDLE25, FL_PARAMFLAG,"
                            " FL_STATUS) values (:H, :NM, :CD, :FL, :ST)"),
             {{"H", QStringLiteral("T%1").arg(++rows, 24, 10, QLatin1Char('0'))},
              {"NM", name},
              {"CD", handle},
              {"FL", flag},
              {"ST", status}});
    }

    qv::test::BancoComSchema db;
    int rows = 0;
};

struct DbCase {
    const char* name;
    Getter read;
};

const DbCase kFlagGetters[] = {
    {"FL_ENCERRARCAIXAAUTOMATICAMENTE", getter(&TParametros::getParamEncerrarCaixaAutomaticamente)},
    {"FL_EXIGIRANOTACAOBAIXATOLERANCIA", getter(&TParametros::getParamExigirAnotacaoBaixaTolerancia)},
    {"FL_REGISTRA_SAIDA_BAIXA", getter(&TParametros::getParamRegistraSaidaBaixa)},
    {"FL_USA_COR_VEICULO", getter(&TParametros::getParamUsaCorVeiculo)},
    {"FL_USA_MARCAMODELO", getter(&TParametros::getParamUsaMarcaModelo)},
};

const DbCase kHandleGetters[] = {
    {"PK_TIPOENTIDADECLIENTE", getter(&TParametros::getParamTipoEntidadeCliente)},
    {"PK_TIPOENTIDADEFORNECEDOR", getter(&TParametros::getParamTipoEntidadeFornecedor)},
    {"PK_TIPOENTIDADEFUNCIONARIO", getter(&TParametros::getParamTipoEntidadeFuncionario)},
    {"PK_TIPOPESSOAFISICA", getter(&TParametros::getParamTipoPessoaFisica)},
    {"PK_TABELAPRECOCARTAOPERDIDO", getter(&TParametros::getParamTabelaPrecoCartaoPerdido)},
    {"PK_TABELAPRECOROTATIVO", getter(&TParametros::getParamTabelaPrecoRotativo)},
    {"PK_TABELAPRECOROTATIVOCAMINHONETE", getter(&TParametros::getParamTabelaPrecoRotativoCaminhonete)},
    {"PK_TABELAPRECOROTATIVOMOTO", getter(&TParametros::getParamTabelaPrecoRotativoMoto)},
};

TEST_F(ParametroDbTest, MissingRowsAnswerFalseOrEmpty)
{
    emptyTable();
    // Rows of other parameters, some of them set, must not answer for the missing ones.
    insertRow(QStringLiteral("FL_OUTRO"), 1, QStringLiteral("I000000000000000000000009"));
    insertRow(QStringLiteral("PK_TABELAPRECO"), 1, QStringLiteral("I000000000000000000000009"));
    for (const DbCase& c : kFlagGetters) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(parametros()), Answer(false));
    }
    for (const DbCase& c : kHandleGetters) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(parametros()), Answer(QString()));
    }
}

// Every row present at once, each with a value of its own: a getter that read another
// parameter's row would answer that row's value.
TEST_F(ParametroDbTest, EachGetterReadsTheRowOfItsOwnName)
{
    emptyTable();
    for (const DbCase& c : kFlagGetters) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(parametros()), Answer(false));
        insertRow(QString::fromLatin1(c.name), 1, qv::fb::Value());
        EXPECT_EQ(c.read(parametros()), Answer(true));
    }
    for (const DbCase& c : kHandleGetters) insertRow(QString::fromLatin1(c.name), 0, QString::fromLatin1(c.name).right(25));
    for (const DbCase& c : kHandleGetters) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(parametros()), Answer(QString::fromLatin1(c.name).right(25)));
    }
}

TEST_F(ParametroDbTest, StoredValuesAnswerAsFlagOrKey)
{
    emptyTable();
    struct Case {
        const char* name;
        qv::fb::Value flag;
        qv::fb::Value handle;
        int status;
        bool registraSaidaBaixa;
        QString tabelaPrecoRotativo;
    };
    const Case cases[] = {
        {"flag 1 and a key", 1, QStringLiteral("I000000000000000000000001"), 0, true,
         QStringLiteral("I000000000000000000000001")},
        {"flag 0", 0, QStringLiteral("1000000000000000000000042"), 0, false,
         QStringLiteral("1000000000000000000000042")},
        {"null flag and null key", qv::fb::Value(), qv::fb::Value(), 0, false, QString()},
        {"any non-zero flag", -1, QString(), 0, true, QString()},
        {"inactive row still answers", 2, QStringLiteral("I000000000000000000000002"), 1, true,
         QStringLiteral("I000000000000000000000002")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from PARAMETROSIS"));
        insertRow(QStringLiteral("FL_REGISTRA_SAIDA_BAIXA"), c.flag, qv::fb::Value(), c.status);
        insertRow(QStringLiteral("PK_TABELAPRECOROTATIVO"), qv::fb::Value(), c.handle, c.status);
        EXPECT_EQ(parametros().getParamRegistraSaidaBaixa(), c.registraSaidaBaixa);
        EXPECT_EQ(parametros().getParamTabelaPrecoRotativo(), c.tabelaPrecoRotativo);
    }
}

TEST_F(ParametroDbTest, RowChangedBetweenTwoCallsIsSeenAtTheSecond)
{
    emptyTable();
    const TParametros p = parametros();
    insertRow(QStringLiteral("FL_USA_COR_VEICULO"), 0, qv::fb::Value());
    insertRow(QStringLiteral("PK_TABELAPRECOROTATIVOMOTO"), qv::fb::Value(), QStringLiteral("I000000000000000000000001"));
    EXPECT_FALSE(p.getParamUsaCorVeiculo());
    EXPECT_EQ(p.getParamTabelaPrecoRotativoMoto(), QStringLiteral("I000000000000000000000001"));

    exec(QStringLiteral("update PARAMETROSIS set FL_PARAMFLAG = 1 where NM_PARAMETROSIS = 'FL_USA_COR_VEICULO'"));
    exec(QStringLiteral("update PARAMETROSIS set CD_PARAMHANDLE25 = 'I000000000000000000000002'"
                        " where NM_PARAMETROSIS = 'PK_TABELAPRECOROTATIVOMOTO'"));
    EXPECT_TRUE(p.getParamUsaCorVeiculo());
    EXPECT_EQ(p.getParamTabelaPrecoRotativoMoto(), QStringLiteral("I000000000000000000000002"));

    exec(QStringLiteral("delete from PARAMETROSIS"));
    EXPECT_FALSE(p.getParamUsaCorVeiculo());
    EXPECT_EQ(p.getParamTabelaPrecoRotativoMoto(), QString());
}

// A database error is the caller's to see, never a quiet false that would switch a rule off.
TEST_F(ParametroDbTest, DatabaseErrorsReachTheCaller)
{
    // A database older than the flag column: the keys still read, the flags fail.
    emptyTable(false);
    exec(QStringLiteral("insert into PARAMETROSIS (HANDLE25, NM_PARAMETROSIS, CD_PARAMHANDLE25, FL_STATUS)"
                        " values ('I000000000000000000000001', 'PK_TABELAPRECOROTATIVO', 'I000000000000000000000001', 0)"));
    EXPECT_EQ(parametros().getParamTabelaPrecoRotativo(), QStringLiteral("I000000000000000000000001"));
    EXPECT_THROW(parametros().getParamEncerrarCaixaAutomaticamente(), qv::fb::Error);

    // No table at all; the helper's attachment has read it and would keep it in use.
    helper.setDatabase(nullptr);
    exec(QStringLiteral("drop table PARAMETROSIS"));
    helper.setDatabase(std::shared_ptr<qv::fb::Database>(db.attachAnother()));
    EXPECT_THROW(parametros().getParamRegistraSaidaBaixa(), qv::fb::Error) << "no table";
    EXPECT_THROW(parametros().getParamTabelaPrecoRotativo(), qv::fb::Error) << "no table";

    TDBFuncoesFIB unbound([](const QString&) {}, [] { return QString(); });
    EXPECT_THROW(TParametros(unbound, *funcoes).getParamUsaMarcaModelo(), qv::fb::Error) << "no database";
}

}  // namespace
