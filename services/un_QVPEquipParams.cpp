#include "services/un_QVPEquipParams.h"

#include <QStringList>

#include <vector>

namespace qv {

namespace {

const QString kNuPortaServico = QStringLiteral("NU_PORTASERVICO");
constexpr int kPortaServicoPadrao = 6000;

const QString kTab = QStringLiteral("\t");
const QString kCrLf = QStringLiteral("\r\n");

// Blanks in the platform's sense: every control character and the space.
bool isBlankText(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > u' ')
            return false;
    return true;
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A final line break ends the last line rather than opening an empty one.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

enum class Column { Name, Value, Skipped };

Column columnOf(const QString& headerField)
{
    if (headerField.compare(TQVPEquipParams::kColumnName, Qt::CaseInsensitive) == 0)
        return Column::Name;
    if (headerField.compare(TQVPEquipParams::kColumnValue, Qt::CaseInsensitive) == 0)
        return Column::Value;
    return Column::Skipped;
}

void checkStorable(const QString& what, const QString& name, const QString& text)
{
    if (text.contains(u'\t') || text.contains(u'\r') || text.contains(u'\n'))
        throw EquipParamsError(
            QStringLiteral("O %1 do parâmetro \"%2\" não pode conter tabulação nem quebra de linha.")
                .arg(what, name));
    if (text.size() > TQVPEquipParams::kMaxParamLength)
        throw EquipParamsError(
            QStringLiteral("O %1 do parâmetro \"%2\" tem %3 caracteres; o máximo é %4.")
                .arg(what, name)
                .arg(text.size())
                .arg(TQVPEquipParams::kMaxParamLength));
}

}  // namespace

void TQVPEquipParams::inicializar() {}

QString TQVPEquipParams::Params() const
{
    QString text = QString(kColumnName) + kTab + kColumnValue + kCrLf;
    for (const auto& [name, value] : FDataSetParams)
        text += name + kTab + value + kCrLf;
    return text;
}

void TQVPEquipParams::setParams(const QString& text)
{
    if (isBlankText(text))
        return;

    const QStringList lines = splitLines(text);
    std::vector<Column> columns;
    for (const QString& field : lines.front().split(u'\t'))
        columns.push_back(columnOf(field));

    // Built apart and swapped in whole, so that a bad line leaves the set as it was.
    std::map<QString, QString> loaded;
    for (qsizetype lineIndex = 1; lineIndex < lines.size(); ++lineIndex) {
        const QStringList fields = lines.at(lineIndex).split(u'\t');
        if (fields.size() != static_cast<qsizetype>(columns.size()))
            throw EquipParamsError(
                QStringLiteral("Parâmetros do equipamento em formato inválido: a linha %1 tem %2 "
                               "campo(s) e o cabeçalho tem %3.")
                    .arg(lineIndex + 1)
                    .arg(fields.size())
                    .arg(columns.size()));
        QString name;
        QString value;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const QString field = fields.at(static_cast<qsizetype>(i)).left(kMaxParamLength);
            if (columns[i] == Column::Name)
                name = field;
            else if (columns[i] == Column::Value)
                value = field;
        }
        // The first row of a name is the one a read would find.
        loaded.try_emplace(name, value);
    }
    FDataSetParams = std::move(loaded);
}

int TQVPEquipParams::PortaServico()
{
    return getParamInt(kNuPortaServico, kPortaServicoPadrao);
}

void TQVPEquipParams::setPortaServico(int value)
{
    setParamInt(kNuPortaServico, value);
}

QString TQVPEquipParams::getParam(const QString& name, const QString& defaultValue)
{
    if (const auto it = FDataSetParams.find(name); it != FDataSetParams.end())
        return it->second;
    setParam(name, defaultValue);
    return defaultValue;
}

int TQVPEquipParams::getParamInt(const QString& name, int defaultValue)
{
    return textToInteger(getParam(name, QString::number(defaultValue)));
}

void TQVPEquipParams::setParam(const QString& name, const QString& value)
{
    checkStorable(QStringLiteral("nome"), name, name);
    checkStorable(QStringLiteral("valor"), name, value);
    FDataSetParams.insert_or_assign(name, value);
    FModificado = true;
}

void TQVPEquipParams::setParamInt(const QString& name, int value)
{
    setParam(name, QString::number(value));
}

}  // namespace qv
