#include "platform/ini/ini_document.h"

#include <algorithm>

#include "platform/ini/win1252.h"

namespace qv::ini {
namespace {

// The blanks the Windows reader strips; no Unicode spaces, which it keeps.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f'
           || u == 0x1A;
}

QString trimmed(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin])) ++begin;
    while (end > begin && isBlank(s[end - 1])) --end;
    return s.mid(begin, end - begin);
}

// "value", 'value' -> value; a lone or unmatched quote stays.
QString unquoted(const QString& value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front()) {
        return value.mid(1, value.size() - 2);
    }
    return value;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

IniDocument::Line IniDocument::classify(const QString& text)
{
    Line line{Line::Kind::Other, text, {}, {}};
    const QString body = trimmed(text);
    if (body.isEmpty() || body.startsWith(u';')) return line;
    if (body.startsWith(u'[')) {
        const qsizetype close = body.lastIndexOf(u']');
        if (close > 0) {
            line.kind = Line::Kind::Section;
            line.name = body.mid(1, close - 1);
        }
        return line;
    }
    const qsizetype eq = body.indexOf(u'=');
    if (eq > 0) {
        line.kind = Line::Kind::Key;
        line.name = trimmed(body.left(eq));
        line.value = trimmed(body.mid(eq + 1));
        if (line.name.isEmpty()) line.kind = Line::Kind::Other;
    }
    return line;
}

IniDocument IniDocument::parse(const QByteArray& bytes)
{
    IniDocument doc;
    const QString text = decodeWindows1252(bytes);
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    bool inSection = false;
    for (QString& raw : lines) {
        if (raw.endsWith(u'\r')) raw.chop(1);
        Line line = classify(raw);
        // Keys before the first section belong to no section anyone can name.
        if (line.kind == Line::Kind::Section) inSection = true;
        if (line.kind == Line::Kind::Key && !inSection) line.kind = Line::Kind::Other;
        doc.m_lines.push_back(std::move(line));
    }
    return doc;
}

QByteArray IniDocument::serialize() const
{
    QByteArray out;
    for (const Line& line : m_lines) {
        out += encodeWindows1252(line.text);
        out += "\r\n";
    }
    return out;
}

qsizetype IniDocument::findSection(const QString& section) const
{
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
        if (m_lines[i].kind == Line::Kind::Section && sameName(m_lines[i].name, section)) return i;
    }
    return -1;
}

qsizetype IniDocument::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < qsizetype(m_lines.size()) && m_lines[i].kind != Line::Kind::Section) ++i;
    return i;
}

qsizetype IniDocument::findKey(qsizetype header, const QString& key) const
{
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Line::Kind::Key && sameName(m_lines[i].name, key)) return i;
    }
    return -1;
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const
{
    const qsizetype header = findSection(section);
    if (header < 0) return std::nullopt;
    const qsizetype at = findKey(header, key);
    if (at < 0) return std::nullopt;
    return unquoted(m_lines[at].value);
}

QStringList IniDocument::sections() const
{
    QStringList names;
    for (const Line& line : m_lines) {
        if (line.kind != Line::Kind::Section) continue;
        if (!names.contains(line.name, Qt::CaseInsensitive)) names.append(line.name);
    }
    return names;
}

std::vector<std::pair<QString, QString>> IniDocument::entries(const QString& section) const
{
    std::vector<std::pair<QString, QString>> out;
    const qsizetype header = findSection(section);
    if (header < 0) return out;
    for (qsizetype i = header + 1; i < qsizetype(m_lines.size()); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Line::Kind::Section) break;
        if (line.kind != Line::Kind::Key) continue;
        const bool seen = std::any_of(out.begin(), out.end(), [&](const auto& entry) {
            return entry.first.compare(line.name, Qt::CaseInsensitive) == 0;
        });
        if (!seen) out.emplace_back(line.name, unquoted(line.value));
    }
    return out;
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    qsizetype header = findSection(section);
    if (header < 0) {
        if (!m_lines.empty() && !trimmed(m_lines.back().text).isEmpty()) {
            m_lines.push_back(Line{});
        }
        m_lines.push_back(classify(u'[' + section + u']'));
        header = qsizetype(m_lines.size()) - 1;
    }
    const Line line = classify(key + u'=' + value);
    const qsizetype at = findKey(header, key);
    if (at >= 0) {
        m_lines[at] = classify(m_lines[at].name + u'=' + value);
        return;
    }
    // After the section's last non-blank line, so that the blank line before the next
    // section stays where it was.
    qsizetype insertAt = sectionEnd(header);
    while (insertAt > header + 1 && trimmed(m_lines[insertAt - 1].text).isEmpty()) --insertAt;
    m_lines.insert(m_lines.begin() + insertAt, line);
}

bool IniDocument::removeKey(const QString& section, const QString& key)
{
    const qsizetype header = findSection(section);
    const qsizetype at = header < 0 ? -1 : findKey(header, key);
    if (at < 0) return false;
    m_lines.erase(m_lines.begin() + at);
    return true;
}

}  // namespace qv::ini
