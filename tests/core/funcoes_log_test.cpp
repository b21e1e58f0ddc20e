#include "tests/core/funcoes_env_fixture.h"

#include "core/log_presenter.h"

#include <QDateTime>
#include <QRegularExpression>

#include <set>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class TextLogTest : public InstallationTest {
protected:
    void SetUp() override
    {
        InstallationTest::SetUp();
        writeConfig();
    }
    QString logFile() const { return base + "/LOG/LOG.TXT"; }

    static QByteArray stamp(const QDateTime& t) { return t.toString("dd/MM/yyyy HH:mm:ss").toLatin1(); }

    // The texts of the entries, in file order; fails when any byte lies outside an entry.
    static std::vector<QString> entryTexts(const QByteArray& file)
    {
        static const QRegularExpression entry(
            "\\A----\\r\\n\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\r\\n----\\r\\n(.*?)\\r\\n---\\r\\n",
            QRegularExpression::DotMatchesEverythingOption);
        const QString text = QString::fromLatin1(file);
        std::vector<QString> texts;
        qsizetype at = 0;
        while (at < text.size()) {
            const auto m = entry.match(QStringView(text).mid(at));
            if (!m.hasMatch()) {
                ADD_FAILURE() << "malformed log at byte " << at;
                break;
            }
            texts.push_back(m.captured(1));
            at += m.capturedLength(0);
        }
        return texts;
    }
};

}  // namespace

TEST_F(TextLogTest, EntryIsAppendedExactly)
{
    const TFuncoes f(identity());
    const QDateTime before = QDateTime::currentDateTime();
    f.addLog("Falha na conexão\nServidor: 127.0.0.1\r\n");
    f.addLog("x");
    const QDateTime after = QDateTime::currentDateTime();

    const QByteArray first = "\r\n----\r\nFalha na conex\xE3o\r\nServidor: 127.0.0.1\r\n\r\n---\r\n";
    const QByteArray second = "\r\n----\r\nx\r\n---\r\n";
    const QByteArray file = bytes(logFile());
    // Each entry carries the time of its write: the one before the calls or, when a second
    // turned meanwhile, the one after.
    std::set<QByteArray> accepted;
    for (const QDateTime& t1 : {before, after}) {
        for (const QDateTime& t2 : {before, after}) {
            accepted.insert("----\r\n" + stamp(t1) + first + "----\r\n" + stamp(t2) + second);
        }
    }
    EXPECT_TRUE(accepted.count(file)) << file.toStdString();
}

TEST_F(TextLogTest, NewLogIsReadableByOwnerAndGroupOnly)
{
    // Even with no umask at all the log is not left for every user to read.
    const mode_t saved = ::umask(0);
    TFuncoes(identity()).addLog("x");
    ::umask(saved);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(logFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(TextLogTest, EntryStartsOnANewLineAndGoesToTheConfiguredFile)
{
    writeConfig("[LOG]\r\nNAMEFILELOG=Service.log\r\n");
    ASSERT_TRUE(QDir().mkpath(base + "/log"));
    put(base + "/log/service.LOG", "written by hand");  // no line break at the end
    const TFuncoes f(identity());

    f.addLog("x");
    const QByteArray file = bytes(base + "/log/service.LOG");
    EXPECT_TRUE(file.startsWith("written by hand\r\n----\r\n")) << file.toStdString();
    EXPECT_TRUE(file.endsWith("\r\n----\r\nx\r\n---\r\n"));
    EXPECT_FALSE(QFileInfo::exists(base + "/LOG"));
}

TEST_F(TextLogTest, ConcurrentThreadsAndProcessesLoseNoEntry)
{
    const TFuncoes f(identity());
    constexpr int kPerWriter = 150;
    const auto writeEntries = [&f](const QString& who) {
        // Long entries make a torn write likely if appends were not exclusive.
        const QString padding(3000, u'.');
        for (int n = 0; n < kPerWriter; ++n) f.addLog(QStringLiteral("%1-%2 %3").arg(who).arg(n).arg(padding));
    };

    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                writeEntries(QStringLiteral("process%1").arg(p));
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(writeEntries, QStringLiteral("thread%1").arg(t));
    for (auto& t : threads) t.join();
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::multiset<QString> seen;
    for (const QString& text : entryTexts(bytes(logFile()))) seen.insert(text.section(u' ', 0, 0));
    std::multiset<QString> expected;
    for (const char* who : {"process0", "process1", "thread0", "thread1", "thread2", "thread3"}) {
        for (int n = 0; n < kPerWriter; ++n) expected.insert(QStringLiteral("%1-%2").arg(who).arg(n));
    }
    EXPECT_EQ(seen.size(), expected.size());
    EXPECT_TRUE(seen == expected);
}

TEST_F(TextLogTest, BoxesOfTheDaemonGoToTheLogAndAnswerTheFirstButton)
{
    const TFuncoes f(identity());
    qv::ui::ScopedPresenter daemon(std::make_shared<LogPresenter>(f));

    struct Case { qv::ui::MsgButtons buttons; int answer; };
    const Case cases[] = {
        {qv::ui::MsgButtons::Ok, qv::ui::mrOk},
        {qv::ui::MsgButtons::YesNo, qv::ui::mrYes},
        {qv::ui::MsgButtons::OkCancel, qv::ui::mrOk},
        {qv::ui::MsgButtons::AbortRetryIgnore, qv::ui::mrAbort},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qv::ui::showMessage(qv::ui::MsgKind::Warning, c.buttons, "Equipamento sem resposta"), c.answer);
    }
    EXPECT_EQ(entryTexts(bytes(logFile())), std::vector<QString>(4, "Equipamento sem resposta"));

    // Logging itself raises a box when CONFIG.INI has gone: it is logged after the entry
    // instead of recursing.
    QFile::remove(logFile());
    QFile::remove(base + "/CONF/CONFIG.INI");
    qv::ui::showMessage(qv::ui::MsgKind::Error, qv::ui::MsgButtons::Ok, "Porta 6000 ocupada");
    const auto texts = entryTexts(bytes(logFile()));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Porta 6000 ocupada");
    EXPECT_TRUE(texts[1].startsWith(QString::fromLatin1("N\xE3o foi localizado o arquivo de configura\xE7\xE3o")));
}
