#pragma once
// The text of one INI file with the rules of the Windows profile functions: sections and
// keys match ignoring case, values lose the blanks around them and one pair of matching
// quotes, the first of duplicate sections or keys wins, and every line that is not a key of
// a section (comments, blank lines, stray text) is kept as it was written.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qv::ini {

class IniDocument {
public:
    // Windows-1252 text, lines ended by CR LF or LF.
    static IniDocument parse(const QByteArray& bytes);
    // Windows-1252 text, every line ended by CR LF.
    QByteArray serialize() const;

    // The value as the Windows reader answers it; nothing when the section or key is absent.
    std::optional<QString> value(const QString& section, const QString& key) const;
    // Creates the section and the key when missing; an existing key keeps its spelling and
    // place, a new one goes after the last line of its section, a new section at the end.
    void setValue(const QString& section, const QString& key, const QString& value);
    // Removes the first key of that name; false when there was none.
    bool removeKey(const QString& section, const QString& key);

    // Section names in file order (the first of duplicates only).
    QStringList sections() const;
    // The keys of a section with their values as `value` answers them, in file order,
    // the first of duplicate keys only.
    std::vector<std::pair<QString, QString>> entries(const QString& section) const;

private:
    struct Line {
        enum class Kind { Other, Section, Key } kind = Kind::Other;
        QString text;   // as read, without the line break
        QString name;   // section name or key name
        QString value;  // key value, trimmed, quotes kept
    };
    static Line classify(const QString& text);
    // Index of the section header, or -1.
    qsizetype findSection(const QString& section) const;
    // Index one past the section's last line (the next header or the end).
    qsizetype sectionEnd(qsizetype header) const;
    qsizetype findKey(qsizetype header, const QString& key) const;

    std::vector<Line> m_lines;
};

}  // namespace qv::ini
