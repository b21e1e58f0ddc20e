/*
 * Checks the utility class TFuncoes against a small installation made on disk for each test. A
 * test writes path.ini, CONFIG.INI or the registry file, builds the object and compares what a
 * getter answers with the bytes left in the file, because reading a missing key also writes its
 * default back. Building the object already reads the configuration and may show a message, so the
 * files must be in place first. Messages go to a scripted presenter, except where the program is
 * expected to end: there a child process prints them for its parent to match. The plain tests at
 * folder, text and version level need no installation.
 */
#include "tests/core/funcoes_env_fixture.h"

#include "platform/ui/dialog_texts.h"

#include <QFileInfo>

#include <array>
#include <cstdio>
#include <functional>

#include <sys/stat.h>

namespace {

// Ends in the two names that identity() gives, as does the registry key in the cases below.
const QString kDefaultBase = "/opt/RQ57/Quadrivo";

}  // namespace

TEST_F(InstallationTest, BaseFolderComesFromPathIniThenRegistryThenDefault)
{
    writeConfig();
    // One object serves all the cases: the base folder is looked up again on each call, so
    // rewriting the files between calls is enough.
    const TFuncoes f(identity());
    ASSERT_EQ(f.getRegFullPathBase(), base);

    const QString registry = root + "/registry.ini";
    struct Case {
        const char* name;
        QString pathIniName;  // empty: no path.ini
        QByteArray pathIni;
        QByteArray registry;  // empty: no registry file
        bool registryBlocked;
        QString expected;
        QString writtenFile;  // empty: nothing to check
        QByteArray written;
    };
    // The first case has both sources, and path.ini wins over the registry. A default is written
    // back to the place that was consulted last: into path.ini when its key is empty, into the
    // registry file when there is no path.ini. One trailing slash is cut, so root/park/ is
    // answered as root/park.
    const Case cases[] = {
        {"path.ini, its trailing slash cut", "path.ini", "[APLICATION]\r\nFULLPATHTAVEK=" + root.toUtf8() + "/park/\r\n",
         "[SOFTWARE\\RQ57\\Quadrivo]\r\nPath=/ignored\r\n", false, root + "/park", {}, {}},
        {"path.ini spelled in capitals", "PATH.INI", "[aplication]\r\nfullpathtavek=" + root.toUtf8() + "/upper\r\n",
         {}, false, root + "/upper", {}, {}},
        {"path.ini with an empty key: default written back", "path.ini", "[APLICATION]\r\nFULLPATHTAVEK=\r\n",
         {}, false, kDefaultBase, program + "/path.ini", "[APLICATION]\r\nFULLPATHTAVEK=/opt/RQ57/Quadrivo\r\n"},
        {"registry value", {}, {}, "[software\\rq57\\quadrivo]\r\nPATH=" + root.toUtf8() + "/reg/\r\n", false,
         root + "/reg", {}, {}},
        {"nothing: default, and the registry value created", {}, {}, {}, false, kDefaultBase, registry,
         "[SOFTWARE\\RQ57\\Quadrivo]\r\nPath=/opt/RQ57/Quadrivo\r\n"},
        {"registry that cannot be written: default", {}, {}, {}, true, kDefaultBase, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both spellings go, since they are two files where case counts, and a path.ini left by
        // SetUp or by an earlier case would be read before the registry.
        QFile::remove(program + "/path.ini");
        QFile::remove(program + "/PATH.INI");
        QFile::remove(registry);
        if (!c.pathIniName.isEmpty()) put(program + '/' + c.pathIniName, c.pathIni);
        if (!c.registry.isEmpty()) put(registry, c.registry);
        // The hive is placed below path.ini.d, which is made as a plain file. No folder can be
        // created there, whatever the user's rights, so writing the default fails and must not
        // disturb the answer.
        const QString hive = c.registryBlocked ? program + "/path.ini.d/registry.ini" : registry;
        if (c.registryBlocked) put(program + "/path.ini.d", "a file where the hive's folder would be");
        qputenv("QUADRIVO_REGISTRY", QFile::encodeName(hive));

        EXPECT_EQ(f.getRegFullPathBase(), c.expected);
        if (!c.writtenFile.isEmpty()) {
            EXPECT_EQ(bytes(c.writtenFile), c.written);
        }
        QFile::remove(program + "/path.ini.d");
    }
}

TEST_F(InstallationTest, MissingConfigIsReportedCreatedAndFilledByTheFirstReads)
{
    // The constructor does all the work checked next: it misses CONFIG.INI, reports it, creates
    // the file, reads the library folder setting, makes that folder and extends PATH.
    const TFuncoes f(identity());

    const auto shown = presenter->shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, qv::ui::MsgKind::Plain);
    EXPECT_EQ(shown[0].text, QStringLiteral("Não foi localizado o arquivo de configuração do sistema!\n"
                                            "Será criado um arquivo com as configurações padrões do sistema.\n"
                                            "Se o problema persistir, entre em contato com o suporte técnico da "
                                            "TAVEK Zarezarare."));
    EXPECT_EQ(bytes(base + "/CONF/CONFIG.INI"), "[LIB]\r\nNAMEPATHLIB=/LIB\r\n");
    // The library folder is appended after the existing entries, so programs found earlier in PATH
    // keep their precedence.
    EXPECT_EQ(qgetenv("PATH"), savedPath + ':' + QFile::encodeName(base) + "/LIB/");
    EXPECT_TRUE(QFileInfo(base + "/LIB").isDir());

    // The next reads find the file: no second message, and each key written back once.
    EXPECT_EQ(f.getImageFileExt(), ".JPG");
    EXPECT_EQ(presenter->shown().size(), 1u);
    // The new section is added after a blank line, and what the file already held stays byte for
    // byte.
    EXPECT_EQ(bytes(base + "/CONF/CONFIG.INI"), "[LIB]\r\nNAMEPATHLIB=/LIB\r\n\r\n[IMAGE]\r\nNAMEEXTFLEIMAGE=.JPG\r\n");
}

TEST_F(InstallationTest, ConfigFolderAndFileInOtherCaseAreTheSame)
{
    ASSERT_TRUE(QDir().mkpath(base + "/conf"));
    put(base + "/conf/config.ini", "[lib]\r\nnamepathlib=/LIB\r\n");
    // The folder and the file are found whatever their case. Without that, the object would report
    // a missing file and create a second CONF beside conf.
    const TFuncoes f(identity());

    EXPECT_TRUE(presenter->shown().empty());
    EXPECT_EQ(f.getFileNameConfApplication(), base + "/conf/config.ini");
    EXPECT_FALSE(QFileInfo::exists(base + "/CONF"));
    EXPECT_EQ(f.getINIParam("USER", "IDFILIAL", "1"), "1");
    // The default passed to getINIParam is stored too, in the file that was found and not in a new
    // one.
    EXPECT_EQ(bytes(base + "/conf/config.ini"), "[lib]\r\nnamepathlib=/LIB\r\n\r\n[USER]\r\nIDFILIAL=1\r\n");
}

// A value equal to the default, /LOG, means a folder under the base; anything else is used as it
// stands. The answer ends in a slash in each case.
TEST_F(InstallationTest, FolderSettingEqualToItsDefaultLiesUnderTheBase)
{
    writeConfig();
    const TFuncoes f(identity());

    struct Case {
        const char* name;
        QByteArray value;      // empty: key missing, the default is written back
        QString existingLog;   // folder made under the base first
        QString expected;
        bool created;
    };
    // Only the last folder of a path is made: root/elsewhere is created because root exists, while
    // root/no/such is not, because root/no is missing. The path is answered all the same.
    const Case cases[] = {
        {"default", {}, {}, base + "/LOG/", true},
        {"default meets a folder in other case", "/LOG", "log", base + "/log/", true},
        {"absolute folder as it stands", root.toUtf8() + "/elsewhere", {}, root + "/elsewhere/", true},
        {"absolute folder with a missing parent: answered, not made", root.toUtf8() + "/no/such", {},
         root + "/no/such/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both spellings are removed, so that a folder found after the call was made by this case.
        QDir(base + "/LOG").removeRecursively();
        QDir(base + "/log").removeRecursively();
        // An empty value here empties the whole file, so the key is missing rather than blank.
        writeConfig(c.value.isEmpty() ? QByteArray() : "[LOG]\r\nNAMEPATHLOG=" + c.value + "\r\n");
        if (!c.existingLog.isEmpty()) {
            ASSERT_TRUE(QDir(base).mkdir(c.existingLog));
        }

        EXPECT_EQ(f.getPathLogApplication(), c.expected);
        EXPECT_EQ(QFileInfo(c.expected).isDir(), c.created);
    }
    EXPECT_FALSE(QFileInfo::exists(base + "/LOG"));  // the last rows left the base alone
    // A configured value is left as written, even though its folder could not be made.
    EXPECT_EQ(bytes(base + "/CONF/CONFIG.INI"), "[LOG]\r\nNAMEPATHLOG=" + root.toUtf8() + "/no/such\r\n");
}

// The comparison is exact, so /log is an absolute folder of its own and LOG stays relative; only
// /LOG is joined to the base.
TEST(FolderOfSetting, OnlyTheExactDefaultIsRelativeToTheBase)
{
    struct Case { const char* name; QString value; QString expected; };
    const Case cases[] = {
        {"default", "/LOG", "/srv/park/LOG"},
        {"default in other case is a folder of its own", "/log", "/log"},
        {"absolute", "/var/log/park", "/var/log/park"},
        {"relative stays relative", "LOG", "LOG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qv::folderOfSetting("/srv/park", c.value, "/LOG"), c.expected);
    }
}

TEST_F(InstallationTest, FailedWriteOfTheUtilityClassRaises)
{
    // The key is present but empty, which makes the getter write its default back; with a value
    // there, no write would be tried.
    writeConfig("[USER]\r\nIDFILIAL=\r\n");
    const TFuncoes f(identity());
    ASSERT_EQ(::chmod(QFile::encodeName(base + "/CONF/CONFIG.INI").constData(), 0444), 0);
    // The failed write must reach the caller: otherwise the program would go on with a default
    // that was never stored.
    EXPECT_THROW(f.getIDFilial(), qv::ini::FileError);
}

namespace {

// Prints the box in UTF-8, for the parent of a child process to match.
class StderrPresenter final : public qv::ui::MessagePresenter {
public:
    // Answers as if OK had been pressed, so the child goes on to its exit without waiting for
    // anybody.
    int show(const qv::ui::MessageRequest& request) override
    {
        std::fprintf(stderr, "%s\n", request.text.toUtf8().constData());
        return qv::ui::mrOk;
    }
};

}  // namespace

TEST_F(InstallationTest, InvalidIdentityEndsTheProgramWithItsMessage)
{
    using Getter = QString (TFuncoes::*)() const;
    // A regular expression, hence the escaped full stops; an unescaped one would match any
    // character.
    const char* const branchMessage = "Não foi configurado o código da filial no arquivo de parâmetros\\.\nA aplicação será finalizada\\.";
    struct Case { const char* name; QByteArray config; Getter getter; const char* message; };
    // The quotes keep the blanks in the value. A blank identity ends the program, whereas a
    // missing key takes the default, as the checks after the loop show.
    const Case cases[] = {
        {"generator beginning with zero", "[USER]\r\nIDGENERATOR=012345678901234\r\n", &TFuncoes::getIDGenerator,
         "O ID Generator configurador não é valido\\. O Sistema será finalizado\\."},
        {"blank company", "[USER]\r\nIDEMPRESA=\"   \"\r\n", &TFuncoes::getIDEmpresa, branchMessage},
        {"blank branch", "[USER]\r\nIDFILIAL=\" \"\r\n", &TFuncoes::getIDFilial, branchMessage},
    };
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // In the threadsafe style the child runs this test again from its start up to its own
    // EXPECT_EXIT, so it builds an installation of its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeConfig(c.config);
        const TFuncoes f(identity());
        // The presenter is replaced inside the statement, so only the child prints to stderr. Exit
        // code and message must both match, which tells this ending from any other.
        EXPECT_EXIT(
            {
                qv::ui::ScopedPresenter toStderr(std::make_shared<StderrPresenter>());
                (f.*c.getter)();
            },
            ::testing::ExitedWithCode(qv::kExitInvalidIdentity), c.message);
    }

    // Valid values and defaults go through.
    writeConfig("[USER]\r\nIDGENERATOR=900000000000001\r\n");
    const TFuncoes f(identity());
    EXPECT_EQ(f.getIDGenerator(), "900000000000001");
    EXPECT_EQ(f.getIDEmpresa(), "0000000000000000000000001");
    EXPECT_EQ(f.getIDFilial(), "0000000000000000000000001");
}

TEST_F(InstallationTest, LoggedUserDefaultsWhenBlank)
{
    writeConfig();
    TFuncoes f(identity());
    EXPECT_EQ(f.getIDUsuarioLogado(), "0000000000000000000000001");
    f.setIDUsuarioLogado("  ");
    EXPECT_EQ(f.getIDUsuarioLogado(), "0000000000000000000000001");
    // Surrounding blanks are trimmed and the letter keeps its case; a value of blanks only counts
    // as no user at all.
    f.setIDUsuarioLogado(" i000000000000000000000007 ");
    EXPECT_EQ(f.getIDUsuarioLogado(), "i000000000000000000000007");
}

TEST_F(InstallationTest, FoldersAreMadeWithoutMovingTheCurrentFolder)
{
    writeConfig();
    const TFuncoes f(identity());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir(base).mkdir("data"));

    // The existing data folder is taken for DATA and only the missing levels 2024 and 01 are made
    // below it.
    EXPECT_TRUE(TFuncoes::createDir(base + "/DATA/2024/01"));
    EXPECT_TRUE(QFileInfo(base + "/data/2024/01").isDir());
    EXPECT_FALSE(QFileInfo::exists(base + "/DATA"));
    // The current folder belongs to the whole process, so changing it here would redirect relative
    // paths used elsewhere.
    EXPECT_EQ(QDir::currentPath(), before);

    // Callers join names to these paths, so the slash matters: the program and configuration
    // folders end in one, the base does not.
    EXPECT_EQ(f.getPathApplication(), program + '/');
    EXPECT_EQ(f.getPathBase(), base);
    EXPECT_EQ(f.getPathConfApplication(), base + "/CONF/");
}

TEST(DialogTexts, TranslationReplacesOnlyTheListedTexts)
{
    using qv::ui::DialogText;
    // The texts are shared by the whole process: they are reset here so that earlier tests have no
    // effect, and again at the end for later ones.
    qv::ui::resetDialogTexts();
    EXPECT_EQ(qv::ui::dialogText(DialogText::Yes), "&Yes");
    TFuncoes::TraduzirMensagens();

    struct Case { DialogText id; const char* text; };
    // Information, Confirm and OK keep their standard wording; they are listed to show that the
    // translation leaves them alone.
    const Case cases[] = {
        {DialogText::Yes, "&Sim"}, {DialogText::No, "&Não"}, {DialogText::Warning, "Atenção"},
        {DialogText::Error, "Erro"}, {DialogText::Information, "Information"}, {DialogText::Confirm, "Confirm"},
        {DialogText::Ok, "OK"}, {DialogText::Cancel, "Cancelar"}, {DialogText::HelpButton, "&Ajuda"},
        {DialogText::Help, "Ajuda"}, {DialogText::Abort, "&Abortar"}, {DialogText::Retry, "&Repetir"},
        {DialogText::Ignore, "&Ignorar"}, {DialogText::All, "&Tudo"}, {DialogText::NoToAll, "N&ao para Tudo"},
        {DialogText::YesToAll, "Sim para &Tudo"}, {DialogText::Close, "&Fechar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qv::ui::standardDialogText(c.id).toStdString());
        EXPECT_EQ(qv::ui::dialogText(c.id), QString::fromUtf8(c.text));
    }
    qv::ui::resetDialogTexts();
}

TEST(ProgramVersion, ComesFromTheBuild)
{
    EXPECT_EQ(TFuncoes::getVersaoApplication(), "1.3.8.5");
    const qv::FileVersion v = TFuncoes::GetFileVersion({});
    // Packed into arrays, the four numbers are compared at once, and a mismatch prints them all.
    EXPECT_EQ((std::array<int, 4>{v.major, v.minor, v.release, v.build}), (std::array<int, 4>{1, 3, 8, 5}));
    EXPECT_EQ((std::array<int, 4>{TFuncoes::getNumVersaoMaior(), TFuncoes::getNumVersaoMenor(),
                                  TFuncoes::getNumVersaoRelease(), TFuncoes::getNumVersaoBuild()}),
              (std::array<int, 4>{1, 3, 8, 5}));
}

TEST_F(InstallationTest, FileHelpersFindCopyListAndDelete)
{
    // tree/a/x.txt, tree/b/c/x.txt, tree/b/y.dat
    const QString tree = root + "/tree";
    ASSERT_TRUE(QDir().mkpath(tree + "/a") && QDir().mkpath(tree + "/b/c"));
    put(tree + "/a/x.txt", "1");
    put(tree + "/b/c/x.txt", "2");
    put(tree + "/b/y.dat", "3");

    const QString found = TFuncoes::findFilePath(tree, " x.txt ");
    // Two folders hold the file and the order of the search is not fixed, so either is accepted.
    // The blanks around the name are trimmed, and the folder comes back with a trailing slash.
    EXPECT_TRUE(found == tree + "/a/" || found == tree + "/b/c/") << found.toStdString();
    EXPECT_EQ(TFuncoes::findFilePath(tree, "none.txt"), "");

    // Subfolders are copied flat into the destination, whatever the mask.
    ASSERT_TRUE(QDir().mkpath(root + "/flat"));
    // The folder c does not match *.txt but is still entered: b/c/x.txt arrives as flat/x.txt,
    // without its folder. Two files of the same name would therefore meet in one place.
    TFuncoes::CopyFiles(tree + "/b", root + "/flat", "*.txt");
    EXPECT_EQ(bytes(root + "/flat/x.txt"), "2");
    EXPECT_EQ(TFuncoes::getDirList(root + "/flat/*.txt"), QStringList{"x.txt"});
    // Folders are listed along with files, by bare name, without the entries for the folder itself
    // and its parent.
    EXPECT_EQ(TFuncoes::getDirList(tree + "/b/*"), (QStringList{"c", "y.dat"}));

    // The folder part of the argument is what goes.
    EXPECT_TRUE(TFuncoes::DeletaDir(tree + "/b/"));
    // The trailing slash decides what is deleted: the folder part of tree/b/ is tree/b, so its
    // neighbour a must survive.
    EXPECT_FALSE(QFileInfo::exists(tree + "/b"));
    EXPECT_TRUE(QFileInfo::exists(tree + "/a/x.txt"));
    // A name without a folder part names nothing to delete (never the current folder).
    for (const char* refused : {"", "tree"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(TFuncoes::DeletaDir(refused));
    }
}
