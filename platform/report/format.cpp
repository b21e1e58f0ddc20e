#include "platform/report/format.h"

#include <QRegularExpression>

#include <algorithm>

#include <array>
#include <cstdint>

namespace qv::report {
namespace {

const std::array<const char*, 12> kMonths = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                                             "julho", "agosto", "setembro", "outubro", "novembro",
                                             "dezembro"};
const std::array<const char*, 12> kShortMonths = {"jan", "fev", "mar", "abr", "mai", "jun",
                                                  "jul", "ago", "set", "out", "nov", "dez"};
// Monday first, as QDate::dayOfWeek counts.
const std::array<const char*, 7> kDays = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                          "sexta-feira", "sábado", "domingo"};
const std::array<const char*, 7> kShortDays = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};

QString grouped(QString digits)
{
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char('.'));
    return digits;
}

// |value| rounded to `decimals` (0..4), as whole digits and exactly `decimals` fraction digits.
struct Digits {
    bool negative = false;
    QString whole;
    QString fraction;
};

Digits digitsOf(qv::Currency value, int decimals)
{
    const qv::Currency r = value.rounded(decimals);
    const std::int64_t raw = r.raw();
    const std::uint64_t magnitude = raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    Digits d;
    d.negative = raw < 0;
    d.whole = QString::number(magnitude / qv::Currency::Scale);
    d.fraction = QStringLiteral("%1").arg(magnitude % qv::Currency::Scale, 4, 10, QLatin1Char('0')).left(decimals);
    return d;
}

QString withFraction(const QString& whole, const QString& fraction)
{
    return fraction.isEmpty() ? whole : whole + QLatin1Char(',') + fraction;
}

QString generalText(qv::Currency value)
{
    return QString::fromStdString(value.toPlainString()).replace(QLatin1Char('.'), QLatin1Char(','));
}

// "%[-][width][.precision]type"
QString formatPrintf(qv::Currency value, const QString& pattern)
{
    static const QRegularExpression re(QStringLiteral("^%(-)?(\\d+)?(?:\\.(\\d+))?([dfgmn])$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(pattern);
    if (!m.hasMatch()) return generalText(value);
    const bool leftAlign = m.hasCaptured(1) && !m.captured(1).isEmpty();
    const int width = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    const bool hasPrecision = !m.captured(3).isEmpty();
    const int precision = hasPrecision ? m.captured(3).toInt() : -1;
    const QChar type = m.captured(4).at(0).toLower();

    QString text;
    if (type == QLatin1Char('g')) {
        text = generalText(value);
    } else if (type == QLatin1Char('d')) {
        const Digits d = digitsOf(value, 0);
        const QString whole = d.whole.rightJustified(std::max(precision, 0), QLatin1Char('0'));
        text = (d.negative ? QStringLiteral("-") : QString()) + whole;
    } else {
        const Digits d = digitsOf(value, std::clamp(hasPrecision ? precision : 2, 0, 4));
        const QString whole = type == QLatin1Char('f') ? d.whole : grouped(d.whole);
        text = withFraction(whole, d.fraction);
        if (type == QLatin1Char('m')) text.prepend(QStringLiteral("R$ "));
        if (d.negative) text.prepend(QLatin1Char('-'));
    }
    return leftAlign ? text.leftJustified(width) : text.rightJustified(width);
}

// "#,##0.00" and the like: "0" a digit always shown, "#" an optional one, "," grouping,
// "." the decimal point; other characters before or after are copied.
QString formatMask(qv::Currency value, const QString& pattern)
{
    const auto isMaskChar = [](QChar c) {
        return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.');
    };
    qsizetype first = 0;
    while (first < pattern.size() && !isMaskChar(pattern[first])) ++first;
    qsizetype last = pattern.size();
    while (last > first && !isMaskChar(pattern[last - 1])) --last;
    const QString prefix = pattern.left(first);
    const QString suffix = pattern.mid(last);
    const QString mask = pattern.mid(first, last - first);

    const qsizetype point = mask.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? mask : mask.left(point);
    const QString decPart = point < 0 ? QString() : mask.mid(point + 1);
    const int minInt = static_cast<int>(intPart.count(QLatin1Char('0')));
    const int minDec = static_cast<int>(decPart.count(QLatin1Char('0')));
    const int maxDec = std::min(4, static_cast<int>(minDec + decPart.count(QLatin1Char('#'))));

    Digits d = digitsOf(value, maxDec);
    while (d.fraction.size() > minDec && d.fraction.endsWith(QLatin1Char('0'))) d.fraction.chop(1);
    QString whole = d.whole == QLatin1String("0") && minInt == 0 ? QString() : d.whole;
    whole = whole.rightJustified(minInt, QLatin1Char('0'));
    if (intPart.contains(QLatin1Char(','))) whole = grouped(whole);
    return (d.negative ? QStringLiteral("-") : QString()) + prefix + withFraction(whole, d.fraction) + suffix;
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

QString formatNumber(qv::Currency value, const QString& pattern)
{
    if (pattern.isEmpty()) return QString::fromStdString(value.toString(2, ','));
    if (pattern.startsWith(QLatin1Char('%'))) return formatPrintf(value, pattern);
    return formatMask(value, pattern);
}

QString formatDateTime(const QDateTime& value, const QString& pattern)
{
    if (!value.isValid()) return {};
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    bool afterHour = false;  // "m" right after an hour token is minutes
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c) ++run;
        const bool hourToken = c == QLatin1Char('h');
        const bool minuteAsM = c == QLatin1Char('m') && afterHour;
        if (c == QLatin1Char('d')) {
            if (run == 1) out += QString::number(date.day());
            else if (run == 2) out += twoDigits(date.day());
            else out += QString::fromUtf8((run == 3 ? kShortDays : kDays)[date.dayOfWeek() - 1]);
        } else if (c == QLatin1Char('m') && !minuteAsM) {
            if (run == 1) out += QString::number(date.month());
            else if (run == 2) out += twoDigits(date.month());
            else out += QString::fromUtf8((run == 3 ? kShortMonths : kMonths)[date.month() - 1]);
        } else if (c == QLatin1Char('y')) {
            out += run <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year());
        } else if (hourToken) {
            out += run == 1 ? QString::number(time.hour()) : twoDigits(time.hour());
        } else if (minuteAsM || c == QLatin1Char('n')) {
            out += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
        } else if (c == QLatin1Char('s')) {
            out += run == 1 ? QString::number(time.second()) : twoDigits(time.second());
        } else if (c == QLatin1Char('z')) {
            out += run < 3 ? QString::number(time.msec()) : QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
        } else {
            out += pattern.mid(i, run);
            i += run;
            continue;  // separators keep an hour token's claim on a following "m"
        }
        afterHour = hourToken;
        i += run;
    }
    return out;
}

QString formatValue(const qv::fb::Value& value, const QString& pattern)
{
    using Kind = qv::fb::Value::Kind;
    if (value.isNull()) return {};
    switch (value.kind()) {
    case Kind::Int:
        return pattern.isEmpty() ? value.asString() : formatNumber(qv::Currency::fromInt(value.asInt64()), pattern);
    case Kind::Currency:
        return formatNumber(value.asCurrency(), pattern);
    case Kind::Double:
        if (pattern.isEmpty() || pattern.endsWith(QLatin1Char('g'), Qt::CaseInsensitive))
            return QString::number(value.asDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
        return formatNumber(value.asCurrency(), pattern);
    case Kind::Date:
        return formatDateTime(QDateTime(value.asDate(), QTime(0, 0)),
                              pattern.isEmpty() ? QStringLiteral("dd/mm/yyyy") : pattern);
    case Kind::Time:
        return formatDateTime(QDateTime(QDate(1899, 12, 30), value.asTime()),
                              pattern.isEmpty() ? QStringLiteral("hh:nn:ss") : pattern);
    case Kind::DateTime:
        return formatDateTime(value.asDateTime(), pattern.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : pattern);
    default:
        return value.asString();
    }
}

}  // namespace qv::report
