#include "core/un_conversao.h"

#include <QStringView>

#include <limits>
#include <optional>

namespace qv {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The digits of an optionally signed whole number, or nothing when the text is not one.
std::optional<QStringView> wholeNumberDigits(const QString& text, bool& negative)
{
    QStringView digits(text);
    negative = false;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    for (const QChar c : digits)
        if (!isAsciiDigit(c))
            return std::nullopt;
    return digits;
}

}  // namespace

int textToInteger(const QString& text)
{
    bool negative = false;
    if (const auto digits = wholeNumberDigits(text, negative)) {
        bool ok = false;
        const qlonglong magnitude = digits->toLongLong(&ok);
        if (ok) {
            const qlonglong value = negative ? -magnitude : magnitude;
            if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
                return static_cast<int>(value);
        }
    }
    throw ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
}

bool textToBoolean(const QString& text)
{
    if (text.compare(u"TRUE", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"FALSE", Qt::CaseInsensitive) == 0)
        return false;
    bool negative = false;
    if (const auto digits = wholeNumberDigits(text, negative)) {
        for (const QChar c : *digits)
            if (c != u'0')
                return true;
        return false;
    }
    throw ConversionError(QStringLiteral("'%1' não é um valor lógico válido").arg(text));
}

std::optional<std::int64_t> textToKey(const QString& text)
{
    bool ok = false;
    const std::int64_t key = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return key;
}

}  // namespace qv
