/*
 * Runs an in-memory X server as a child process and drives whatever is shown on it by starting the
 * xdotool command for a request. The constructor blocks until the server has reported its display
 * number, which becomes m_name. The members that ask or act go through xdotool(), which puts that
 * name into the child's DISPLAY and so leaves the test's own environment alone. Answers come back
 * as text and are parsed here, an empty value or false standing for failure. Programs on the
 * display lose it when the object goes, since the destructor stops the server.
 */
#include "tests/smoke/x_display.h"

#include <QDeadlineTimer>
#include <QMap>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <stdexcept>

namespace qv::test {

namespace {

using namespace std::chrono_literals;

// QProcess takes its waits as int milliseconds, so a limit must stay below about 24 days to fit.
int ms(std::chrono::milliseconds limit)
{
    return static_cast<int>(limit.count());
}

}  // namespace

QString missingXTools()
{
    QStringList missing;
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) missing << QLatin1String(tool);
    }
    return missing.join(QStringLiteral(", "));
}

XDisplay::XDisplay(std::chrono::milliseconds limit)
{
    // -displayfd: the server takes the first free display number and writes it on stdout
    // once it accepts connections.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // This only proves that the process was launched; that it accepts connections is known from
    // the number read below.
    if (!m_server.waitForStarted(ms(limit))) throw std::runtime_error("Xvfb did not start");
    QByteArray answer;
    const QDeadlineTimer deadline(limit);
    // The number may arrive in pieces, so text is gathered up to the newline. The 100 ms slices
    // let the loop notice the deadline or a server that has ended.
    while (!answer.contains('\n') && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(100);
        answer += m_server.readAllStandardOutput();
    }
    bool number = false;
    const int display = answer.trimmed().toInt(&number);
    // An empty answer is no number either, so a silent timeout and an early exit both end here.
    // ~XDisplay does not run after a throw from the constructor, hence the kill.
    if (!number) {
        const QString error = QString::fromLocal8Bit(m_server.readAllStandardError());
        m_server.kill();
        m_server.waitForFinished(5000);
        throw std::runtime_error("Xvfb gave no display: " + error.toStdString());
    }
    m_name = QStringLiteral(":%1").arg(display);
}

XDisplay::~XDisplay()
{
    if (m_server.state() == QProcess::NotRunning) return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

XDisplay::Result XDisplay::xdotool(const QStringList& arguments, std::chrono::milliseconds limit) const
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("xdotool"), arguments);
    Result result;
    if (!tool.waitForStarted(5000)) return result;
    // A command that overruns still hands back what it printed, with ok left false.
    if (!tool.waitForFinished(ms(limit))) {
        tool.kill();
        tool.waitForFinished(5000);
        result.output = QString::fromLocal8Bit(tool.readAll());
        return result;
    }
    result.output = QString::fromLocal8Bit(tool.readAll());
    result.ok = tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    return result;
}

QStringList XDisplay::windows(qint64 pid) const
{
    const Result r = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                              QString::number(pid)},
                             5s);
    // No window found is exit code 1 with nothing printed.
    QStringList found;
    // stderr is merged into the output, so lines that are not plain numbers are dropped:
    // "123\nwarning\n" gives just "123".
    for (const QString& window : r.output.split(u'\n', Qt::SkipEmptyParts)) {
        bool number = false;
        window.trimmed().toULongLong(&number);
        if (number) found << window.trimmed();
    }
    return found;
}

QString XDisplay::focusedWindow() const
{
    return xdotool({QStringLiteral("getwindowfocus")}, 5s).output.trimmed();
}

bool XDisplay::focus(const QString& window) const
{
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, 10s).ok;
}

bool XDisplay::type(const QString& text) const
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text}, 20s).ok;
}

bool XDisplay::key(const QString& keyName) const
{
    return xdotool({QStringLiteral("key"), keyName}, 10s).ok;
}

namespace {

// "X=0\nY=0\nWIDTH=1280\n..." of xdotool's --shell output.
QMap<QString, int> shellValues(const QString& output)
{
    QMap<QString, int> values;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype equals = line.indexOf(u'=');
        bool number = false;
        // Without '=' the index is -1 and the whole line is tried; equals > 0 then rejects it, as
        // it does an empty name.
        const int value = line.mid(equals + 1).trimmed().toInt(&number);
        if (equals > 0 && number) values.insert(line.left(equals).trimmed(), value);
    }
    return values;
}

}  // namespace

QRect XDisplay::geometry(const QString& window) const
{
    const Result r = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, 5s);
    const auto v = shellValues(r.output);
    // X and Y are not required: value() gives 0 for a missing key.
    if (!r.ok || !v.contains(QStringLiteral("WIDTH")) || !v.contains(QStringLiteral("HEIGHT"))) return {};
    return {v.value(QStringLiteral("X")), v.value(QStringLiteral("Y")), v.value(QStringLiteral("WIDTH")),
            v.value(QStringLiteral("HEIGHT"))};
}

QSize XDisplay::screenSize() const
{
    const Result r = xdotool({QStringLiteral("getdisplaygeometry"), QStringLiteral("--shell")}, 5s);
    const auto v = shellValues(r.output);
    return r.ok ? QSize(v.value(QStringLiteral("WIDTH")), v.value(QStringLiteral("HEIGHT"))) : QSize();
}

bool XDisplay::click(const QString& window, QPoint point) const
{
    // Both commands go into one xdotool run, so the click follows the move directly.
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(point.x()),
                    QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")},
                   10s)
        .ok;
}

}  // namespace qv::test
