#pragma once
// Fixed-point money with four decimals, as the database and the screens expect it.
// Never converted through binary floating point.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;

    static constexpr Currency fromRaw(std::int64_t tenThousandths) { return Currency(tenThousandths); }
    static constexpr Currency fromInt(std::int64_t whole) { return Currency(whole * Scale); }
    static constexpr Currency fromCents(std::int64_t cents) { return Currency(cents * 100); }
    // A scaled integer as the database hands it: value * 10^-scale (scale 0..18).
    static Currency fromScaled(std::int64_t value, int scale);

    // Accepts "12", "12,5", "-12.50", "1.234,56" and "1,234.56"; a single separator is the
    // decimal one. More than four decimals are rounded half away from zero. Blanks around
    // the text are ignored; anything else gives no value.
    static std::optional<Currency> parse(std::string_view text);

    constexpr std::int64_t raw() const { return m_raw; }
    constexpr bool isZero() const { return m_raw == 0; }
    constexpr bool isNegative() const { return m_raw < 0; }

    // Value in units of 10^-scale, rounded half away from zero (scale 0..4).
    std::int64_t toScaled(int scale) const;
    // Rounded half away from zero to the given number of decimals (0..4).
    Currency rounded(int decimals = 2) const;
    // Whole part, truncated toward zero.
    constexpr std::int64_t whole() const { return m_raw / Scale; }

    // "1234,50" with the given decimals and separator, no thousands grouping.
    std::string toString(int decimals = 2, char decimalSeparator = ',') const;
    // Shortest text of the exact value with "." as separator: "15", "19.75", "0.3".
    std::string toPlainString() const;

    constexpr Currency operator-() const { return Currency(-m_raw); }
    constexpr Currency& operator+=(Currency o) { m_raw += o.m_raw; return *this; }
    constexpr Currency& operator-=(Currency o) { m_raw -= o.m_raw; return *this; }
    friend constexpr Currency operator+(Currency a, Currency b) { return a += b; }
    friend constexpr Currency operator-(Currency a, Currency b) { return a -= b; }
    friend constexpr Currency operator*(Currency a, std::int64_t n) { return Currency(a.m_raw * n); }
    friend constexpr Currency operator*(std::int64_t n, Currency a) { return Currency(a.m_raw * n); }
    // Product of two amounts, rounded half away from zero to four decimals.
    friend Currency operator*(Currency a, Currency b);
    // Quotient by a whole number, rounded half away from zero to four decimals.
    Currency dividedBy(std::int64_t n) const;

    friend constexpr auto operator<=>(Currency, Currency) = default;

private:
    constexpr explicit Currency(std::int64_t raw) : m_raw(raw) {}
    std::int64_t m_raw = 0;
};

}  // namespace qv
