#pragma once
// A private X server in memory for one test (Xvfb on a display number it picks itself) and
// synthetic key presses into it with xdotool. Every wait has a limit; the server is killed
// with the object.

#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace qv::test {

// The tools a smoke test needs that are missing on this machine ("Xvfb, xdotool"); empty
// when all are there.
QString missingXTools();

class XDisplay {
public:
    // Starts the server; throws when it does not come up within the limit.
    explicit XDisplay(std::chrono::milliseconds limit = std::chrono::seconds(20));
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // ":N"
    const QString& name() const { return m_name; }

    struct Result {
        bool ok = false;   // ended in time with exit code 0
        QString output;    // stdout and stderr
    };
    // Runs xdotool on this display, killed after the limit.
    Result xdotool(const QStringList& arguments, std::chrono::milliseconds limit) const;

    // The visible windows of the process.
    QStringList windows(qint64 pid) const;
    // The window with the input focus.
    QString focusedWindow() const;
    // Gives the window the input focus.
    bool focus(const QString& window) const;
    // Types the text into whatever window has the focus.
    bool type(const QString& text) const;
    // Presses one key ("Return", "Tab", "alt") into whatever window has the focus.
    bool key(const QString& keyName) const;
    // The window's place and size on the screen; empty when it cannot be read.
    QRect geometry(const QString& window) const;
    // The screen's size.
    QSize screenSize() const;
    // Clicks the left button at a point of the window (window coordinates).
    bool click(const QString& window, QPoint point) const;

private:
    QProcess m_server;
    QString m_name;
};

}  // namespace qv::test
