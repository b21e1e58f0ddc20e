#include "platform/svc/systemd_unit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace qv::svc {

namespace {

void requireOneLine(const QString& value, const char* what)
{
    if (value.trimmed().isEmpty() || value.contains(u'\n') || value.contains(u'\r')) {
        throw std::invalid_argument(std::string("unit ") + what + " must be one non-empty line");
    }
}

void requireName(const QString& name, const char* what)
{
    requireOneLine(name, what);
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c == u'@' || c == u':')) {
            throw std::invalid_argument(std::string("unit ") + what + " holds a character systemd refuses");
        }
    }
}

// ExecStart takes a quoted word; backslashes and quotes inside are escaped, "%" doubled.
QString quotedPath(const QString& path)
{
    QString escaped;
    for (const QChar c : path) {
        if (c == u'\\' || c == u'"') escaped += u'\\';
        if (c == u'%') escaped += u'%';
        escaped += c;
    }
    return u'"' + escaped + u'"';
}

QString unitPath(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name + QStringLiteral(".service"));
}

}  // namespace

QString defaultUnitFolder()
{
    const QString fromEnv = qEnvironmentVariable("QUADRIVO_SYSTEMD_DIR");
    return fromEnv.isEmpty() ? QStringLiteral("/etc/systemd/system") : fromEnv;
}

QString unitText(const UnitSpec& spec)
{
    requireName(spec.name, "name");
    requireOneLine(spec.description, "description");
    requireOneLine(spec.executable, "program path");
    if (!QFileInfo(spec.executable).isAbsolute()) throw std::invalid_argument("unit program path must be absolute");
    for (const QString& unit : spec.dependencies) requireName(unit, "dependency");

    QString text;
    text += QStringLiteral("[Unit]\nDescription=%1\n").arg(QString(spec.description).replace(u'%', QStringLiteral("%%")));
    if (!spec.dependencies.isEmpty()) {
        const QString units = spec.dependencies.join(u' ');
        text += QStringLiteral("After=network.target %1\nRequires=%1\n").arg(units);
    }
    text += QStringLiteral("\n[Service]\nType=simple\nExecStart=%1\nRestart=on-failure\nRestartSec=5\n"
                           "KillSignal=SIGTERM\nTimeoutStopSec=30\n")
                .arg(quotedPath(spec.executable));
    text += QStringLiteral("\n[Install]\nWantedBy=multi-user.target\n");
    return text;
}

QString installUnit(const QString& folder, const UnitSpec& spec)
{
    const QString text = unitText(spec);
    const QString path = unitPath(folder, spec.name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + path.toStdString());
    file.write(text.toUtf8());
    if (!file.commit()) throw std::runtime_error("cannot write " + path.toStdString());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}

bool uninstallUnit(const QString& folder, const QString& name)
{
    requireName(name, "name");
    const QString path = unitPath(folder, name);
    if (!QFileInfo::exists(path)) return false;
    if (!QFile::remove(path)) throw std::runtime_error("cannot remove " + path.toStdString());
    return true;
}

}  // namespace qv::svc
