#include "platform/currency/currency.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace qv {
namespace {

constexpr std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// a / b rounded half away from zero; b > 0.
std::int64_t divRound(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    const std::int64_t r = a % b;
    if (2 * (r < 0 ? -r : r) >= b) return a < 0 ? q - 1 : q + 1;
    return q;
}

void checkDecimals(int decimals)
{
    if (decimals < 0 || decimals > 4) throw std::invalid_argument("decimals out of range");
}

}  // namespace

Currency Currency::fromScaled(std::int64_t value, int scale)
{
    if (scale < 0 || scale > 18) throw std::invalid_argument("scale out of range");
    if (scale <= 4) return Currency(value * pow10(4 - scale));
    return Currency(divRound(value, pow10(scale - 4)));
}

std::optional<Currency> Currency::parse(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;

    // The decimal separator is the last "," or "." when both occur, or the only kind present
    // once; a kind present several times alone is a thousands separator.
    const auto lastComma = text.rfind(',');
    const auto lastDot = text.rfind('.');
    std::size_t decimalPos = std::string_view::npos;
    if (lastComma != std::string_view::npos && lastDot != std::string_view::npos) {
        decimalPos = std::max(lastComma, lastDot);
    } else if (lastComma != std::string_view::npos) {
        if (text.find(',') == lastComma) decimalPos = lastComma;
    } else if (lastDot != std::string_view::npos) {
        if (text.find('.') == lastDot) decimalPos = lastDot;
    }

    std::int64_t whole = 0;
    std::int64_t frac = 0;   // in 10^-5 to round the fifth decimal
    int fracDigits = 0;
    bool anyDigit = false;
    bool roundUp = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            anyDigit = true;
            const int d = c - '0';
            if (decimalPos != std::string_view::npos && i > decimalPos) {
                if (fracDigits < 4) {
                    frac = frac * 10 + d;
                } else if (fracDigits == 4) {
                    roundUp = d >= 5;
                }
                ++fracDigits;
            } else {
                if (whole > (INT64_MAX / Scale - 9) / 10) return std::nullopt;
                whole = whole * 10 + d;
            }
        } else if (c == ',' || c == '.') {
            if (i == decimalPos) continue;
            if (decimalPos != std::string_view::npos && i > decimalPos) return std::nullopt;
            // thousands separator: must be the other character than the decimal one
            if (decimalPos != std::string_view::npos && c == text[decimalPos]) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit) return std::nullopt;
    for (int i = fracDigits; i < 4; ++i) frac *= 10;
    std::int64_t raw = whole * Scale + frac + (roundUp ? 1 : 0);
    return Currency(negative ? -raw : raw);
}

std::int64_t Currency::toScaled(int scale) const
{
    checkDecimals(scale);
    return divRound(m_raw, pow10(4 - scale));
}

Currency Currency::rounded(int decimals) const
{
    return Currency(toScaled(decimals) * pow10(4 - decimals));
}

std::string Currency::toString(int decimals, char decimalSeparator) const
{
    checkDecimals(decimals);
    const std::int64_t v = toScaled(decimals);
    const std::int64_t a = v < 0 ? -v : v;
    const std::int64_t p = pow10(decimals);
    std::string out;
    if (v < 0) out += '-';
    out += std::to_string(a / p);
    if (decimals > 0) {
        const std::string f = std::to_string(a % p);
        out += decimalSeparator;
        out.append(static_cast<std::size_t>(decimals) - f.size(), '0');
        out += f;
    }
    return out;
}

std::string Currency::toPlainString() const
{
    std::string s = toString(4, '.');
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

Currency operator*(Currency a, Currency b)
{
    const __int128 p = static_cast<__int128>(a.m_raw) * b.m_raw;
    const __int128 s = Currency::Scale;
    __int128 q = p / s;
    const __int128 r = p % s;
    if (2 * (r < 0 ? -r : r) >= s) q += p < 0 ? -1 : 1;
    return Currency(static_cast<std::int64_t>(q));
}

Currency Currency::dividedBy(std::int64_t n) const
{
    if (n == 0) throw std::domain_error("division by zero");
    if (n < 0) return Currency(divRound(-m_raw, -n));
    return Currency(divRound(m_raw, n));
}

}  // namespace qv
