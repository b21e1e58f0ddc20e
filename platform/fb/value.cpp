#include "platform/fb/value.h"

#include "platform/fb/error.h"

#include <cmath>
#include <limits>

namespace qv::fb {

namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

QString withComma(QString s)
{
    return s.replace(u'.', u',');
}

Error notA(const QString& what, const QString& text)
{
    return Error(QStringLiteral("\"%1\" não é %2 válido").arg(text, what));
}

std::int64_t roundDouble(double d)
{
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        throw Error(QStringLiteral("%1 está fora da faixa de um número inteiro").arg(d));
    return std::llround(d);  // half away from zero
}

std::int64_t textToInt64(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const std::int64_t n = t.toLongLong(&ok);
    if (!ok)
        throw notA(QStringLiteral("um número inteiro"), text);
    return n;
}

Currency textToCurrency(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    const auto c = Currency::parse(text.toStdString());
    if (!c)
        throw notA(QStringLiteral("um número"), text);
    return *c;
}

double textToDouble(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    if (t.contains(u',') && t.contains(u'.'))  // grouped "1.234,56": an amount
        return double(textToCurrency(t).raw()) / double(Currency::Scale);
    t.replace(u',', u'.');
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        throw notA(QStringLiteral("um número"), text);
    return d;
}

QDateTime textToDateTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    static const char* const formats[] = {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy",
                                          "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                                          "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"};
    for (const char* f : formats) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    throw notA(QStringLiteral("uma data"), text);
}

QTime textToTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    for (const char* f : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
        const QTime tm = QTime::fromString(t, QLatin1String(f));
        if (tm.isValid())
            return tm;
    }
    return textToDateTime(text).time();
}

}  // namespace

bool Value::isNull() const
{
    return std::visit(Overloaded{[](std::monostate) { return true; },
                                 [](const QDate& d) { return d.isNull(); },
                                 [](const QTime& t) { return t.isNull(); },
                                 [](const QDateTime& dt) { return dt.isNull(); },
                                 [](const auto&) { return false; }},
                      m_data);
}

QString Value::asString() const
{
    return std::visit(
        Overloaded{[](std::monostate) { return QString(); },
                   [](std::int64_t n) { return QString::number(n); },
                   [](Currency c) { return withComma(QString::fromStdString(c.toPlainString())); },
                   [](double d) { return withComma(QString::number(d, 'g', 15)); },
                   [](const QString& s) { return s; },
                   [](const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); },
                   [](const QTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); },
                   [](const QDateTime& dt) { return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); },
                   [](const QByteArray& b) { return QString::fromLatin1(b); },
                   [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }},
        m_data);
}

std::int64_t Value::asInt64() const
{
    return std::visit(
        Overloaded{[](std::monostate) -> std::int64_t { return 0; },
                   [](std::int64_t n) { return n; },
                   [](Currency c) { return c.toScaled(0); },
                   [](double d) { return roundDouble(d); },
                   [](const QString& s) { return textToInt64(s); },
                   [](bool b) -> std::int64_t { return b ? 1 : 0; },
                   [this](const auto&) -> std::int64_t {
                       throw Error(QStringLiteral("\"%1\" não pode ser lido como número").arg(asString()));
                   }},
        m_data);
}

int Value::asInteger() const
{
    const std::int64_t n = asInt64();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw Error(QStringLiteral("%1 está fora da faixa de um inteiro de 32 bits").arg(n));
    return int(n);
}

Currency Value::asCurrency() const
{
    return std::visit(
        Overloaded{[](std::monostate) { return Currency(); },
                   [](std::int64_t n) { return Currency::fromInt(n); },
                   [](Currency c) { return c; },
                   [](double d) { return Currency::fromRaw(roundDouble(d * double(Currency::Scale))); },
                   [](const QString& s) { return textToCurrency(s); },
                   [](bool b) { return Currency::fromInt(b ? 1 : 0); },
                   [this](const auto&) -> Currency {
                       throw Error(QStringLiteral("\"%1\" não pode ser lido como valor").arg(asString()));
                   }},
        m_data);
}

double Value::asDouble() const
{
    return std::visit(
        Overloaded{[](std::monostate) { return 0.0; },
                   [](std::int64_t n) { return double(n); },
                   [](Currency c) { return double(c.raw()) / double(Currency::Scale); },
                   [](double d) { return d; },
                   [](const QString& s) { return textToDouble(s); },
                   [](bool b) { return b ? 1.0 : 0.0; },
                   [this](const auto&) -> double {
                       throw Error(QStringLiteral("\"%1\" não pode ser lido como número").arg(asString()));
                   }},
        m_data);
}

QDateTime Value::asDateTime() const
{
    return std::visit(
        Overloaded{[](std::monostate) { return QDateTime(); },
                   [](const QDate& d) { return d.isNull() ? QDateTime() : QDateTime(d, QTime(0, 0)); },
                   [](const QTime& t) { return t.isNull() ? QDateTime() : QDateTime(QDate(1899, 12, 30), t); },
                   [](const QDateTime& dt) { return dt; },
                   [](const QString& s) { return textToDateTime(s); },
                   [this](const auto&) -> QDateTime {
                       throw Error(QStringLiteral("\"%1\" não pode ser lido como data").arg(asString()));
                   }},
        m_data);
}

QDate Value::asDate() const
{
    if (const auto* d = std::get_if<QDate>(&m_data))
        return *d;
    return asDateTime().date();
}

QTime Value::asTime() const
{
    if (const auto* t = std::get_if<QTime>(&m_data))
        return *t;
    if (const auto* s = std::get_if<QString>(&m_data))
        return textToTime(*s);
    return asDateTime().time();
}

bool Value::asBoolean() const
{
    if (const auto* s = std::get_if<QString>(&m_data)) {
        const QString t = s->trimmed().toLower();
        if (t.isEmpty() || t == u"false" || t == u"f" || t == u"n" || t == u"no" || t == u"não"
            || t == u"nao")
            return false;
        if (t == u"true" || t == u"t" || t == u"s" || t == u"sim" || t == u"y" || t == u"yes")
            return true;
        return textToDouble(t) != 0.0;
    }
    if (const auto* b = std::get_if<bool>(&m_data))
        return *b;
    if (isNull())
        return false;
    return asDouble() != 0.0;
}

QByteArray Value::asBytes() const
{
    if (const auto* b = std::get_if<QByteArray>(&m_data))
        return *b;
    return asString().toUtf8();
}

bool Value::matches(const Value& other, bool caseInsensitive) const
{
    if (isNull() || other.isNull())
        return isNull() && other.isNull();
    const auto numeric = [](Kind k) { return k == Kind::Int || k == Kind::Currency || k == Kind::Double || k == Kind::Bool; };
    const auto temporal = [](Kind k) { return k == Kind::Date || k == Kind::Time || k == Kind::DateTime; };
    const Kind a = kind();
    const Kind b = other.kind();
    try {
        if (a == Kind::Double || b == Kind::Double)
            if ((numeric(a) || a == Kind::Text) && (numeric(b) || b == Kind::Text))
                return asDouble() == other.asDouble();
        if ((numeric(a) && (numeric(b) || b == Kind::Text)) || (a == Kind::Text && numeric(b)))
            return asCurrency() == other.asCurrency();
        if (temporal(a) || temporal(b)) {
            if (a == Kind::Date || b == Kind::Date)
                return asDate() == other.asDate();
            if (a == Kind::Time || b == Kind::Time)
                return asTime() == other.asTime();
            return asDateTime() == other.asDateTime();
        }
    } catch (const Error&) {
        return false;  // a text that is no number or date matches nothing
    }
    if (a == Kind::Bytes && b == Kind::Bytes)
        return asBytes() == other.asBytes();
    return asString().compare(other.asString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

}  // namespace qv::fb
