#pragma once
// The systemd unit that runs a program as a foreground daemon: its text, and writing and
// removing it in a unit folder.

#include <QString>
#include <QStringList>

namespace qv::svc {

struct UnitSpec {
    QString name;         // "srv_quadrivo_01" (".service" is added)
    QString description;
    QString executable;   // absolute path of the program
    QStringList dependencies; // units started before it and required by it ("firebird3.0.service")
};

// Folder where units are written: $QUADRIVO_SYSTEMD_DIR when set, else /etc/systemd/system.
QString defaultUnitFolder();

// The unit file's text. Throws std::invalid_argument for a name, description or path that a
// unit file cannot carry (line breaks, a relative program path, a name with a "/").
QString unitText(const UnitSpec& spec);

// Writes "<folder>/<name>.service" (mode 0644); answers the file's path. Throws
// std::runtime_error when it cannot be written, std::invalid_argument as unitText.
QString installUnit(const QString& folder, const UnitSpec& spec);
// Removes the unit file; false when there was none. Throws std::runtime_error when it exists
// and cannot be removed.
bool uninstallUnit(const QString& folder, const QString& name);

}  // namespace qv::svc
