#pragma once
// One database value as the layers above see it: a parameter to send or a field read back.
// Money is qv::Currency, never a double; a double only comes from DOUBLE PRECISION/FLOAT.

#include "platform/currency/currency.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <concepts>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace qv::fb {

class Value {
public:
    enum class Kind { Null, Int, Currency, Double, Text, Date, Time, DateTime, Bytes, Bool };

    Value() = default;
    Value(std::nullptr_t) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    Value(T v) : m_data(static_cast<std::int64_t>(v)) {}
    Value(bool v) : m_data(v) {}
    Value(qv::Currency v) : m_data(v) {}
    Value(double v) : m_data(v) {}
    Value(const QString& v) : m_data(v) {}
    Value(const char* utf8) : m_data(QString::fromUtf8(utf8)) {}
    Value(QDate v) : m_data(v) {}
    Value(QTime v) : m_data(v) {}
    Value(const QDateTime& v) : m_data(v) {}
    Value(const QByteArray& v) : m_data(v) {}

    Kind kind() const { return static_cast<Kind>(m_data.index()); }
    // A default-constructed QDate/QTime/QDateTime counts as null too.
    bool isNull() const;

    // Conversions in the manner of dataset fields: NULL reads as 0, "", false or an invalid
    // date; a text that is no number or date throws Error. Numbers are written with a decimal
    // comma and no grouping ("12,5"); dates as "dd/MM/yyyy", times "HH:mm:ss", date-times
    // "dd/MM/yyyy HH:mm:ss"; booleans "True"/"False". Currency and double read as whole
    // numbers are rounded half away from zero.
    QString asString() const;
    int asInteger() const;  // throws Error when the value does not fit 32 bits
    std::int64_t asInt64() const;
    qv::Currency asCurrency() const;  // a double is rounded to four decimals
    double asDouble() const;
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;  // numbers: not 0; texts: "true"/"t"/"s"/"sim"/"y"/"yes"/a non-zero number
    QByteArray asBytes() const;  // text as UTF-8

    // Exact equality of kind and content (NULL equals NULL).
    friend bool operator==(const Value& a, const Value& b) { return a.m_data == b.m_data; }
    // Equality across compatible kinds (1 == Currency 1,00 == "1"; dates with date-times),
    // as locate needs it. NULL matches only NULL. `caseInsensitive` applies to texts.
    bool matches(const Value& other, bool caseInsensitive = false) const;

    // Direct access for code that switches on kind().
    const auto& data() const { return m_data; }

private:
    // Order matches Kind.
    std::variant<std::monostate, std::int64_t, qv::Currency, double, QString, QDate, QTime,
                 QDateTime, QByteArray, bool>
        m_data;
};

// Named parameters of a statement, set in order.
using Params = std::vector<std::pair<QString, Value>>;

}  // namespace qv::fb
