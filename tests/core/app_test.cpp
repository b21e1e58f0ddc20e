#include "core/App.h"
#include "core/program_context.h"
#include "tests/core/funcoes_env_fixture.h"
#include "tests/support/test_database.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class AppFolders : public InstallationTest {
protected:
    TDBFuncoesFIB db{{}, {}};
};

TEST_F(AppFolders, HomeAndSubfoldersComeFromTheProgramFolder)
{
    TApp app(TPrograma::Terminal, db, {}, program);
    EXPECT_EQ(app.AppHome(), base);
    EXPECT_EQ(app.AppConfPath(), base + "/conf");
    EXPECT_EQ(app.AppPath(), program);  // "BIN" found for "bin"
    EXPECT_EQ(app.AppLibPath(), base + "/lib");
    for (const QString& folder : {base + "/conf", base + "/lib"}) EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    // The image path shares the conf folder's cache: no "Image" folder of its own.
    EXPECT_EQ(app.AppImagePath(), base + "/conf");
    EXPECT_FALSE(QFileInfo::exists(base + "/Image"));
}

TEST_F(AppFolders, ConfFolderDifferingInCaseIsReused)
{
    ASSERT_TRUE(QDir().mkpath(base + "/CONF"));
    TApp app(TPrograma::Administracao, db, {}, program);
    EXPECT_EQ(app.AppConfPath(), base + "/CONF");
    EXPECT_FALSE(QFileInfo::exists(base + "/conf"));
}

TEST_F(AppFolders, IdentityPerProgram)
{
    struct Case { TPrograma programa; int id; bool janelas; };
    const Case cases[] = {{TPrograma::Terminal, 1, true}, {TPrograma::Administracao, 2, true},
                          {TPrograma::Servico, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        TApp app(c.programa, db, {}, program);
        EXPECT_EQ(app.IDSistema(), c.id);
        EXPECT_EQ(app.SiglaEmpresa(), "RQ57");
        EXPECT_EQ(app.SiglaProjeto(), "Quadrivo");
        EXPECT_EQ(app.NomeSistema(), QStringLiteral("Sistema para Gestão de Estacionamento"));
        EXPECT_EQ(app.ehProgramaComJanelas(), c.janelas);
        EXPECT_EQ(TApp::EmpresaID(), "i000000000000000000000001");
        EXPECT_EQ(app.SegSistema().SistemaID(), c.id);
    }
    EXPECT_FALSE(QFileInfo::exists(base + "/conf")) << "construction touches no file";
}

class AppStart : public InstallationTest {
protected:
    void writeDatabaseIni(const QString& server, const QString& port, const QString& file,
                          const QStringList& params)
    {
        ASSERT_TRUE(QDir().mkpath(base + "/conf"));
        QByteArray text = "[CONN_01]\r\nserver=" + server.toUtf8() + "\r\nport=" + port.toUtf8() +
                          "\r\ndatabase=" + file.toUtf8() + "\r\nSQLDialect=3\r\nLibraryName=\r\n[CONN_01_PARAMS]\r\nCountParam=" +
                          QByteArray::number(params.size()) + "\r\n";
        for (int i = 0; i < params.size(); ++i) text += QByteArray::number(i) + "=" + params[i].toUtf8() + "\r\n";
        put(base + "/conf/database.ini", text);
    }
};

TEST_F(AppStart, WindowProgramConnectsLoadsTextsAndBuildsSchema)
{
    qv::test::TempDatabase tdb;
    writeConfig();
    writeDatabaseIni("127.0.0.1", "3050", tdb.connectionString().section(u':', 1), tdb.connectionParams());
    put(base + "/conf/lang.ini", "[x]\r\n");

    TProgramContext ctx(TPrograma::Terminal, program);
    QString loaded;
    bool built = false;
    QStringList order;
    ctx.app().start({[&](const QString& p) { loaded = p; order << "texts"; },
                     [&] { built = true; order << "schema"; },
                     [&] { order << (ctx.app().oConn().connected() ? "connected" : "not connected"); }});
    EXPECT_TRUE(ctx.app().oConn().connected());
    EXPECT_EQ(loaded, base + "/conf/lang.ini");
    EXPECT_TRUE(built);
    EXPECT_EQ(order, QStringList({"connected", "texts", "schema"}));
    // The helper works on the connection's attachment.
    EXPECT_EQ(ctx.dbFuncoesFIB().getDatabase().get(), ctx.app().oConn().FBConn().get());
}

TEST_F(AppStart, ServiceNeverBuildsSchemaAndStartsWithServerDown)
{
    writeConfig();
    writeDatabaseIni("127.0.0.1", "1", "/nonexistent/dados.fdb", {});
    for (TPrograma programa : {TPrograma::Servico, TPrograma::Terminal}) {
        TProgramContext ctx(programa, program);
        bool built = false;
        int afterConnect = 0;
        ctx.app().start({{}, [&] { built = true; }, [&] { ++afterConnect; }});
        EXPECT_FALSE(ctx.app().oConn().connected());
        EXPECT_EQ(afterConnect, 1) << "it follows the attempt, failed or not";
        EXPECT_EQ(built, programa == TPrograma::Terminal) << "a failed connect does not stop the start";
    }
}

}  // namespace
