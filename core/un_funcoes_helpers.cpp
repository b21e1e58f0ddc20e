/*
 * Checks Brazilian tax numbers and e-mail addresses, reshapes text, computes with money, splits
 * totals into instalments, words amounts in Portuguese and measures ages, with message boxes for
 * the user. The methods share no state and need no call order; the file-local functions above them
 * do the digit, wording and splitting work. Money is handled through its raw integer, which counts
 * ten-thousandths, so division and truncation stay exact. Bad input is answered in one of three
 * ways, depending on the method: a plain false or empty result, an error text inside the result,
 * or an exception.
 */
#include "core/un_funcoes_helpers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using qv::Currency;
using qv::ui::MsgButtons;
using qv::ui::MsgKind;

namespace {

// Wide enough for the product of two 64-bit raw amounts, which can overflow 64 bits before the
// division brings it back down.
__extension__ typedef __int128 Int128;

// All message box methods pass through here; the answer is the code of the button as the dialog
// reports it, and mrNone means that no default button was asked for.
int ask(MsgKind kind, MsgButtons buttons, const QString& msg, int botaoDef = qv::ui::mrNone)
{
    return qv::ui::showMessage(kind, buttons, msg, {}, botaoDef);
}

// Quotient rounded half away from zero.
std::int64_t divideRounded(Int128 num, Int128 den)
{
    // Integer division cuts toward zero, so the remainder keeps the sign of the numerator and the
    // correction below must move away from zero. For -7 / 2 the quotient is -3 with remainder -1;
    // twice 1 reaches 2, so the answer becomes -4.
    Int128 q = num / den;
    const Int128 r = num % den;
    const Int128 absR = r < 0 ? -r : r;
    const Int128 absDen = den < 0 ? -den : den;
    if (2 * absR >= absDen) q += ((num < 0) != (den < 0)) ? -1 : 1;
    // The quotient must fit 64 bits again; the cast does not check it, and den must not be zero.
    return static_cast<std::int64_t>(q);
}

// QChar::isDigit would also accept digits of other scripts, which the subtraction of '0' in
// digitsOf would turn into wrong values.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// ---- CNPJ ----------------------------------------------------------------------------

// Modulo-11 check digit over the first `count` digits, weights 2..9 repeating from the right.
int cnpjCheckDigit(const std::vector<int>& digits, std::size_t count)
{
    int sum = 0;
    // Here i counts from the right, so the weight depends on the distance from the end and a
    // leading zero changes nothing. That is why a 15-digit number starting with 0 checks like its
    // 14-digit form.
    for (std::size_t i = 0; i < count; ++i) sum += digits[count - 1 - i] * static_cast<int>(2 + i % 8);
    const int rest = sum % 11;
    // Rests 0 and 1 would give 11 and 10, which are not single digits, so both become 0. For
    // 112223330001 the sum is 102, the rest 3 and the digit 8.
    return rest < 2 ? 0 : 11 - rest;
}

// Modulo 11 over the first `count` digits with weights count + 1 down to 2.
int cpfCheckDigit(const std::vector<int>& digits, std::size_t count)
{
    int sum = 0;
    // Nine digits get weights 10 down to 2, ten digits get 11 down to 2. Unlike the CNPJ weights
    // these do not wrap around.
    for (std::size_t i = 0; i < count; ++i) sum += digits[i] * static_cast<int>(count + 1 - i);
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}

// Needs at least two digits, since the last two are taken as the check digits; both callers test
// the length first.
bool cnpjDigitsMatch(const std::vector<int>& digits)
{
    const std::size_t base = digits.size() - 2;
    const int first = cnpjCheckDigit(digits, base);
    // The second digit is computed over the base plus the calculated first digit, not the typed
    // one. If those two differ the comparison below fails anyway.
    std::vector<int> withFirst(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(base));
    withFirst.push_back(first);
    const int second = cnpjCheckDigit(withFirst, base + 1);
    return first == digits[base] && second == digits[base + 1];
}

// The digits of a text made of ASCII digits only; none otherwise.
std::optional<std::vector<int>> digitsOf(const QString& value)
{
    // An empty text gives an empty list rather than none, so callers that index the result must
    // check the length themselves.
    std::vector<int> digits;
    digits.reserve(static_cast<std::size_t>(value.size()));
    for (const QChar c : value) {
        if (!isAsciiDigit(c)) return std::nullopt;
        digits.push_back(c.unicode() - '0');
    }
    return digits;
}

// ---- e-mail --------------------------------------------------------------------------

bool isLocalChar(QChar c)
{
    // Dot, "@", double quote and backslash are absent because validaEMail gives them their own
    // transitions. Latin-1 characters from 128 to 255 are accepted, anything beyond is not.
    static const QString kSymbols = QStringLiteral("!#$%&'*+-=?^_`{|}~");
    const ushort code = c.unicode();
    return isAsciiLetter(c) || isAsciiDigit(c) || kSymbols.contains(c) || (code >= 128 && code <= 255);
}

// ---- amount in words -----------------------------------------------------------------

constexpr std::array<const char*, 9> kUnidades = {"UM", "DOIS", "TRES", "QUATRO", "CINCO",
                                                  "SEIS", "SETE", "OITO", "NOVE"};
// Indexed by the unit digit directly, because 10 to 19 have words of their own and never combine
// with kUnidades.
constexpr std::array<const char*, 10> kDezADezenove = {"DEZ", "ONZE", "DOZE", "TREZE", "QUATORZE",
                                                       "QUINZE", "DEZESSEIS", "DEZESSETE", "DEZOITO", "DEZENOVE"};
// Starts at twenty, hence the index dezena - 2.
constexpr std::array<const char*, 8> kDezenas = {"VINTE", "TRINTA", "QUARENTA", "CINQUENTA",
                                                 "SESSENTA", "SETENTA", "OITENTA", "NOVENTA"};
// "CEM" serves exactly 100; from 101 to 199 grupoPorExtenso says "CENTO" instead.
constexpr std::array<const char*, 9> kCentenas = {"CEM", "DUZENTOS", "TREZENTOS", "QUATROCENTOS", "QUINHENTOS",
                                                  "SEISCENTOS", "SETECENTOS", "OITOCENTOS", "NOVECENTOS"};

// Words of 0..999; empty for 0.
QString grupoPorExtenso(int n)
{
    // Expects 0 to 999; a larger n would index past kCentenas. For 342 the parts 3, 4 and 2 give
    // "TREZENTOS E QUARENTA E DOIS", and 115 gives "CENTO E QUINZE".
    const int centena = n / 100;
    const int dezena = (n / 10) % 10;
    const int unidade = n % 10;
    QString s;
    const auto add = [&s](const char* word) {
        if (!s.isEmpty()) s += QLatin1String(" E ");
        s += QLatin1String(word);
    };
    if (centena > 0) add(centena == 1 && n > 100 ? "CENTO" : kCentenas[centena - 1]);
    if (dezena == 1) {
        add(kDezADezenove[unidade]);
    } else {
        if (dezena > 1) add(kDezenas[dezena - 2]);
        if (unidade > 0) add(kUnidades[unidade - 1]);
    }
    return s;
}

// ---- instalments ---------------------------------------------------------------------

std::int64_t unidadeDasCasas(int casas)
{
    // Raw value of one step at the given number of decimals: 10000 for 0 decimals, 100 for 2, 1
    // for 4.
    std::int64_t unit = 1;
    for (int i = casas; i < 4; ++i) unit *= 10;
    return unit;
}

Currency truncar(Currency v, std::int64_t unit)
{
    // Dividing and multiplying back drops whatever lies below the unit, toward zero.
    return Currency::fromRaw(v.raw() / unit * unit);
}

// Equal shares truncated to the unit; what truncation left over goes to the first.
TListaParcelas dividirIgual(Currency total, int n, std::int64_t unit)
{
    // n must be positive. For 100.00 in 3 parts with two decimals, raw 1000000 / 3 is 333333, cut
    // to 333300, so each share is 33.33.
    const Currency share = Currency::fromRaw(total.raw() / n / unit * unit);
    TListaParcelas parcelas(static_cast<std::size_t>(n), share);
    // The first share takes the rest, 0.01 in that example, and becomes 33.34. The shares add up
    // to the total truncated to the unit: digits of the total below the unit are not handed out.
    parcelas.front() += truncar(total, unit) - share * n;
    return parcelas;
}

// An empty range sums to zero, which CacularParcelas relies on when there is a single instalment.
Currency soma(TListaParcelas::const_iterator first, TListaParcelas::const_iterator last)
{
    return std::accumulate(first, last, Currency{});
}

// A failure carries its text and an empty list; a success carries an empty text and the amounts.
TResultadoParcelas falha(const char* mensagem)
{
    return {QString::fromUtf8(mensagem), {}};
}

}  // namespace

// ---- message boxes ---------------------------------------------------------------------

void TFuncoesHelpers::msgAvisoOK(const QString& msg)
{
    ask(MsgKind::Plain, MsgButtons::Ok, msg);
}

// Returns -1 whatever the user does, so a caller can show the error and return a failure code in
// one statement.
int TFuncoesHelpers::msgErroOK(const QString& msg)
{
    ask(MsgKind::Plain, MsgButtons::Ok, msg);
    return -1;
}

int TFuncoesHelpers::msgAvisoSimNao(const QString& msg, int BotaoDef)
{
    return ask(MsgKind::Information, MsgButtons::YesNo, msg, BotaoDef);
}

int TFuncoesHelpers::msgAvisoOKCancela(const QString& msg, int BotaoDef)
{
    return ask(MsgKind::Information, MsgButtons::OkCancel, msg, BotaoDef);
}

int TFuncoesHelpers::msgAvisoAbortaRepeteIgnora(const QString& msg, int BotaoDef)
{
    return ask(MsgKind::Information, MsgButtons::AbortRetryIgnore, msg, BotaoDef);
}

// Answers 0 for Yes and 1 for anything else, unlike its siblings, which hand back the button code.
// Callers must not compare this result with mrYes.
int TFuncoesHelpers::msgConfirmacaoSimNao(const QString& msg, int BotaoDef)
{
    return ask(MsgKind::Confirmation, MsgButtons::YesNo, msg, BotaoDef) == qv::ui::mrYes ? 0 : 1;
}

int TFuncoesHelpers::msgConfirmacaoOKCancela(const QString& msg, int BotaoDef)
{
    return ask(MsgKind::Confirmation, MsgButtons::OkCancel, msg, BotaoDef);
}

int TFuncoesHelpers::msgConfirmacaoAbortaRepeteIgnora(const QString& msg, int BotaoDef)
{
    return ask(MsgKind::Confirmation, MsgButtons::AbortRetryIgnore, msg, BotaoDef);
}

int TFuncoesHelpers::msgErroSimNao(const QString& msg, int BotaoDef)
{
    return ask(MsgKind::Error, MsgButtons::YesNo, msg, BotaoDef);
}

int TFuncoesHelpers::msgErroOKCancela(const QString& msg, int BotaoDef)
{
    return ask(MsgKind::Error, MsgButtons::OkCancel, msg, BotaoDef);
}

int TFuncoesHelpers::msgErroAbortaRepeteIgnora(const QString& msg, int BotaoDef)
{
    return ask(MsgKind::Error, MsgButtons::AbortRetryIgnore, msg, BotaoDef);
}

int TFuncoesHelpers::msgPerigoSimNao(const QString& msg, int BotaoDef)
{
    return ask(MsgKind::Warning, MsgButtons::YesNo, msg, BotaoDef);
}

int TFuncoesHelpers::msgPerigoOKCancela(const QString& msg, int BotaoDef)
{
    return ask(MsgKind::Warning, MsgButtons::OkCancel, msg, BotaoDef);
}

int TFuncoesHelpers::msgPerigoAbortaRepeteIgnora(const QString& msg, int BotaoDef)
{
    return ask(MsgKind::Warning, MsgButtons::AbortRetryIgnore, msg, BotaoDef);
}

// ---- validations -----------------------------------------------------------------------

bool TFuncoesHelpers::validaCNPJ(const QString& Value)
{
    // A wrong length is refused silently, whereas the right length with a non-digit throws and
    // wrong check digits show a message. Callers therefore need to expect all three outcomes.
    if (Value.size() != 14 && Value.size() != 15) return false;
    const auto digits = digitsOf(Value);
    if (!digits) throw std::invalid_argument(QStringLiteral("'%1' não é um valor inteiro válido").arg(Value).toStdString());
    if (cnpjDigitsMatch(*digits)) return true;
    msgAvisoOK(QStringLiteral("CNPJ não Confere."));
    return false;
}

// The quiet counterpart of validaCNPJ: it takes exactly 14 digits, shows no message and answers
// false for text that is not numeric.
bool TFuncoesHelpers::confereCNPJ(const QString& Value)
{
    const auto digits = Value.size() == 14 ? digitsOf(Value) : std::nullopt;
    return digits && cnpjDigitsMatch(*digits);
}

bool TFuncoesHelpers::validaCPF(const QString& Value)
{
    const auto digits = Value.size() == 11 ? digitsOf(Value) : std::nullopt;
    // The order matters: the presence test guards the indexing, and the second check digit covers
    // the typed first one, which has been confirmed by then.
    return digits && cpfCheckDigit(*digits, 9) == (*digits)[9] && cpfCheckDigit(*digits, 10) == (*digits)[10];
}

bool TFuncoesHelpers::validaEMail(const QString& Value)
{
    enum class S { Start, Local, Quoted, Escape, AfterQuote, AfterDot, DomainStart, Label, Hyphen };
    S state = S::Start;
    int dots = 0;
    for (const QChar c : Value) {
        const bool letterOrDigit = isAsciiLetter(c) || isAsciiDigit(c);
        switch (state) {
        case S::Start:
        case S::AfterDot:
            if (c == QLatin1Char('"')) state = S::Quoted;
            else if (isLocalChar(c)) state = S::Local;
            else return false;
            break;
        case S::Local:
            if (c == QLatin1Char('@')) state = S::DomainStart;
            else if (c == QLatin1Char('.')) state = S::AfterDot;
            else if (!isLocalChar(c)) return false;
            break;
        case S::Quoted:
            if (c == QLatin1Char('"')) state = S::AfterQuote;
            else if (c == QLatin1Char('\\')) state = S::Escape;
            else if (c.unicode() > 255 || c == QLatin1Char('\r')) return false;
            break;
        case S::Escape:
            // Whatever follows a backslash is taken, even a quote or a character that Quoted
            // itself would refuse.
            state = S::Quoted;
            break;
        case S::AfterQuote:
            if (c == QLatin1Char('@')) state = S::DomainStart;
            else if (c == QLatin1Char('.')) state = S::AfterDot;
            else return false;
            break;
        case S::DomainStart:
            if (isAsciiLetter(c)) state = S::Label;
            else return false;
            break;
        case S::Label:
            if (c == QLatin1Char('.')) {
                state = S::DomainStart;
                ++dots;
            } else if (c == QLatin1Char('-')) {
                state = S::Hyphen;
            } else if (!letterOrDigit) {
                return false;
            }
            break;
        case S::Hyphen:
            // Hyphens may repeat inside a label but a letter or digit must follow them before the
            // next dot or the end.
            if (letterOrDigit) state = S::Label;
            else if (c != QLatin1Char('-')) return false;
            break;
        }
    }
    // Ending in Label rules out empty text, a missing domain, a trailing dot and a trailing
    // hyphen; the dot count rules out "a@b".
    return state == S::Label && dots > 0;
}

// Only the first character decides: "3x" passes, while "-3" and empty text do not.
bool TFuncoesHelpers::EhNumero(const QString& prValor)
{
    return !prValor.isEmpty() && isAsciiDigit(prValor.front());
}

// ---- text ------------------------------------------------------------------------------

QString TFuncoesHelpers::RetZero(const QString& prValor, int prTamanho)
{
    // Pads on the left, "7" to width 3 giving "007"; a text already longer than the width comes
    // back uncut.
    return prValor.rightJustified(prTamanho, QLatin1Char('0'));
}

QString TFuncoesHelpers::tiraPonto(const QString& Value)
{
    // Works on a copy because remove edits in place. Only the dot goes, so "1.234,56" becomes
    // "1234,56".
    return QString(Value).remove(QLatin1Char('.'));
}

QString TFuncoesHelpers::tiraVirgula(const QString& Value)
{
    return QString(Value).remove(QLatin1Char(','));
}

QString TFuncoesHelpers::tiraEspaco(const QString& Value)
{
    return QString(Value).remove(QLatin1Char(' '));
}

QString TFuncoesHelpers::tiraAcento(const QString& Value)
{
    // The two tables are paired by position: the letter found at an index here is replaced by the
    // one at the same index below. Characters not listed stay as they are.
    static const QString kComAcento = QStringLiteral("àèìòùáéíóúâêîôûãõäëïöüçñÀÈÌÒÙÁÉÍÓÚÂÊÎÔÛÃÕÄËÏÖÜÇÑ");
    static const QString kSemAcento = QStringLiteral("aeiouaeiouaeiouaoaeioucnAEIOUAEIOUAEIOUAOAEIOUCN");
    // Stops the build if the lengths differ, as a shorter second table would be read past its end.
    // It checks its own copies of the texts, so an edit to a table must be repeated here.
    static_assert(sizeof(u"àèìòùáéíóúâêîôûãõäëïöüçñÀÈÌÒÙÁÉÍÓÚÂÊÎÔÛÃÕÄËÏÖÜÇÑ")
                  == sizeof(u"aeiouaeiouaeiouaoaeioucnAEIOUAEIOUAEIOUAOAEIOUCN"));
    QString out = Value;
    for (QChar& c : out) {
        const qsizetype at = kComAcento.indexOf(c);
        if (at >= 0) c = kSemAcento.at(at);
    }
    return out;
}

QStringList TFuncoesHelpers::explode(const QString& prLinha, QChar prSeparador)
{
    // Empty fields are kept so that positions stay meaningful: "a;;b" gives three parts, and an
    // empty line gives one empty part.
    return prLinha.split(prSeparador, Qt::KeepEmptyParts);
}

QString TFuncoesHelpers::getStringTipoEntidade(TTipoEntidade prTipoEntidade)
{
    switch (prTipoEntidade) {
    case TTipoEntidade::Indefinido: return QStringLiteral("Indefinido");
    case TTipoEntidade::Fornecedor: return QStringLiteral("Fornecedor");
    case TTipoEntidade::Cliente: return QStringLiteral("Cliente");
    case TTipoEntidade::Funcionario: return QStringLiteral("Funcionário");
    case TTipoEntidade::Visitante: return QStringLiteral("Visitante");
    }
    // Reached only by a value outside the listed enumerators, such as one cast from an integer.
    return {};
}

QString TFuncoesHelpers::IntToBin(qint64 Value, int Digits)
{
    QString out;
    // Counts from bit Digits down to bit 0, so the text has Digits + 1 characters: 5 with Digits 3
    // gives "0101".
    for (int bit = Digits; bit >= 0; --bit) {
        // Past the value's width the two's-complement sign repeats.
        const bool set = bit < 64 ? ((static_cast<quint64>(Value) >> bit) & 1u) != 0 : Value < 0;
        out += set ? QLatin1Char('1') : QLatin1Char('0');
    }
    return out;
}

QString TFuncoesHelpers::bintoHex(const QByteArray& bin)
{
    return QString::fromLatin1(bin.toHex().toUpper());
}

// ---- numbers ---------------------------------------------------------------------------

double TFuncoesHelpers::getPercentualValor(Currency prValorTotal, Currency prValor)
{
    // Tested before the total, so a zero or negative value answers 0 even when the total is zero
    // and no exception is raised.
    if (prValor <= Currency{}) return 0.0;
    if (prValorTotal.isZero()) throw std::domain_error("division by zero");
    // Both raw amounts carry the same scale, which cancels out: 50 of 200 gives 25. The result is
    // never negative, even with a negative total.
    return std::fabs(static_cast<double>(prValor.raw()) / static_cast<double>(prValorTotal.raw()) * 100.0);
}

Currency TFuncoesHelpers::getValorPercentual(Currency prValor, double prPerc)
{
    if (prPerc <= 0.0) return {};
    const long double raw = static_cast<long double>(prValor.raw()) * prPerc / 100.0L;
    // Rounds to the nearest ten-thousandth and drops the sign: 10 percent of 12.3456 is raw
    // 12345.6, stored as 1.2346.
    return Currency::fromRaw(std::llround(std::fabs(raw)));
}

Currency TFuncoesHelpers::get_valor_proporcional(Currency vlr_total_parcela, Currency vlr_parcela_desconto,
                                                 Currency vlr_item)
{
    if (vlr_total_parcela.isZero()) throw std::domain_error("division by zero");
    // Multiplying before dividing keeps the precision that a rounded ratio would lose. An item of
    // 30 in a total of 100 with a discount of 10 receives 3.
    return Currency::fromRaw(divideRounded(Int128(vlr_item.raw()) * vlr_parcela_desconto.raw(),
                                           vlr_total_parcela.raw()));
}

// Casas is a power of ten, so -2 keeps two decimals and 0 rounds to whole units. Halves move away
// from zero, judged on decimal digits instead of the binary value.
double TFuncoesHelpers::RoundTo5(double Valor, int Casas)
{
    if (!std::isfinite(Valor) || Valor == 0.0) return Valor;
    // The shortest decimal text that reads back as Valor is the value the user meant.
    std::array<char, 64> buf{};
    const auto written = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(Valor),
                                       std::chars_format::scientific);
    const std::string text(buf.data(), written.ptr);
    const std::size_t e = text.find('e');
    std::string digits = text.substr(0, e);
    if (digits.size() > 1) digits.erase(1, 1);  // the point after the first digit
    // The text has the form "1.005e+00": the digits become "1005", and the exponent belongs to the
    // first of them.
    const int exponent = std::stoi(text.substr(e + 1));
    const int len = static_cast<int>(digits.size());
    // Power of ten of the last digit, -3 for 1.005. If it is not below Casas there is nothing to
    // round and the value returns unchanged.
    const int lastPower = exponent - (len - 1);
    if (lastPower >= Casas) return Valor;
    const int dropped = Casas - lastPower;
    // When more places drop than there are digits, the value is under a tenth of the rounding
    // step. With dropped equal to len, the first digit still decides: 0.006 at -2 becomes 0.01.
    if (dropped > len) return 0.0;
    std::uint64_t kept = 0;
    for (int i = 0; i < len - dropped; ++i) kept = kept * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    // For 1.005 at -2, kept is 100 and the dropped digit 5 raises it to 101.
    if (digits[static_cast<std::size_t>(len - dropped)] >= '5') ++kept;
    // Parsing "101e-2" gives the double nearest to 1.01; multiplying by a power of ten could add
    // an error of its own.
    const std::string rounded = std::to_string(kept) + "e" + std::to_string(Casas);
    double result = 0.0;
    std::from_chars(rounded.data(), rounded.data() + rounded.size(), result);
    return Valor < 0 ? -result : result;
}

QString TFuncoesHelpers::valorPorExtenso(Currency valor)
{
    // The sign is discarded, so a negative amount reads like its positive one.
    const std::int64_t totalCentavos = std::llabs(valor.toScaled(2));
    if (totalCentavos == 0) return QStringLiteral("ZERO");
    const std::int64_t inteiro = totalCentavos / 100;
    const int centavos = static_cast<int>(totalCentavos % 100);
    // Twelve integer digits are all the words reach.
    if (inteiro >= 1'000'000'000'000) throw std::out_of_range("amount too large to write in words");

    // The limit above keeps this group at 999 or less, as grupoPorExtenso requires.
    const int bilhoes = static_cast<int>(inteiro / 1'000'000'000);
    const int milhoes = static_cast<int>(inteiro / 1'000'000 % 1000);
    const int milhares = static_cast<int>(inteiro / 1000 % 1000);
    const int unidades = static_cast<int>(inteiro % 1000);

    QString s;
    if (bilhoes > 0) s = grupoPorExtenso(bilhoes) + (bilhoes == 1 ? QLatin1String(" BILHAO") : QLatin1String(" BILHOES"));
    if (milhoes > 0) {
        if (!s.isEmpty()) s += QLatin1String(", ");
        s += grupoPorExtenso(milhoes) + (milhoes == 1 ? QLatin1String(" MILHAO") : QLatin1String(" MILHOES"));
    }
    if (milhares > 0) {
        if (!s.isEmpty()) s += QLatin1String(", ");
        s += grupoPorExtenso(milhares) + QLatin1String(" MIL");
    }
    if (unidades > 0) {
        // The last group is joined with " E " only if no cents follow, since the cents then bring
        // the final " E ". 1234.56 starts "UM MIL, DUZENTOS", while 1234.00 starts "UM MIL E
        // DUZENTOS".
        if (!s.isEmpty()) s += centavos > 0 ? QLatin1String(", ") : QLatin1String(" E ");
        s += grupoPorExtenso(unidades);
    }
    if (inteiro == 1) s += QLatin1String(" REAL");
    else if (inteiro % 1'000'000 == 0) s += QLatin1String(" DE REAIS");
    else s += QLatin1String(" REAIS");
    // Zero also counts as a multiple of a million and has just received " DE REAIS"; clearing it
    // leaves the cents alone, as in "CINQUENTA CENTAVOS".
    if (inteiro == 0) s.clear();

    if (centavos > 0) {
        if (!s.isEmpty()) s += QLatin1String(" E ");
        s += grupoPorExtenso(centavos) + (centavos == 1 ? QLatin1String(" CENTAVO") : QLatin1String(" CENTAVOS"));
    }
    return s;
}

TResultadoParcelas TFuncoesHelpers::CacularParcelas(Currency PrValor, int PrNumParcelas, int PrNumParcelaAlterada,
                                                    int PrNumCasasDecimais,
                                                    const std::optional<TListaParcelas>& PrListaParcelas)
{
    if (PrValor <= Currency{}) return falha("$O valor informado é negativo ou menor que zero.");
    if (PrNumParcelas <= 0) return falha("$O número de parcelas não pode ser igual ou menor que zero.");
    if (PrNumParcelaAlterada < 0) return falha("$O número da parcela alterada não pode ser menor que zero.");
    // Instalments count from 0: with a list, the altered one must exist.
    if (PrNumParcelaAlterada > PrNumParcelas || (PrListaParcelas && PrNumParcelaAlterada == PrNumParcelas))
        return falha("$O número da parcela alterada não pode ser maior que o número de parcelas.");
    if (PrNumCasasDecimais < 0 || PrNumCasasDecimais > 4) throw std::out_of_range("decimals must be 0 to 4");
    const std::int64_t unit = unidadeDasCasas(PrNumCasasDecimais);

    // Without a list the total is simply split afresh, and the altered index has no further
    // effect.
    if (!PrListaParcelas) return {{}, dividirIgual(PrValor, PrNumParcelas, unit)};

    TListaParcelas parcelas = *PrListaParcelas;
    if (parcelas.size() != static_cast<std::size_t>(PrNumParcelas))
        throw std::invalid_argument("instalment list does not match the number of instalments");
    // Valid because the checks above place the zero-based index inside the list, whose size
    // matches the count.
    const auto alterada = parcelas.begin() + PrNumParcelaAlterada;
    const bool ultima = alterada + 1 == parcelas.end();
    // The instalments that keep their amounts must leave room for the one that absorbs the
    // difference (the first when the last was altered, else the later ones), or it would
    // turn negative.
    const Currency mantidas = ultima ? soma(parcelas.cbegin() + 1, parcelas.cend())
                                     : soma(parcelas.cbegin(), alterada + 1);
    // The altered amount is tested by itself too, because with a single instalment the kept range
    // is empty and its sum is zero.
    if (*alterada > PrValor || mantidas > PrValor)
        return falha("$O valor da parcela não pode ser maior que o valor total das parcelas.");

    const Currency diferenca = PrValor - soma(parcelas.cbegin(), parcelas.cend());
    if (ultima) {
        // With a single instalment the first is also the altered one, so it returns to the full
        // total.
        parcelas.front() += diferenca;
        return {{}, parcelas};
    }
    const auto seguintes = alterada + 1;
    const Currency absDiferenca = diferenca.isNegative() ? -diferenca : diferenca;
    // A difference smaller than one unit would be lost to truncation in dividirIgual, so the next
    // instalment takes it whole below.
    if (absDiferenca >= Currency::fromRaw(unit)) {
        // The later instalments are pooled, corrected and split again. With 33.34, 33.33, 33.33
        // and the second changed to 50.00, the difference is -16.67 and the third becomes 16.66.
        const TListaParcelas novas = dividirIgual(soma(seguintes, parcelas.end()) + diferenca,
                                                  static_cast<int>(parcelas.end() - seguintes), unit);
        std::copy(novas.begin(), novas.end(), seguintes);
    } else {
        *seguintes += diferenca;
    }
    return {{}, parcelas};
}

// ---- dates and durations ---------------------------------------------------------------

bool TFuncoesHelpers::isBissexto(int prAno)
{
    // Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
    return prAno % 4 == 0 && (prAno % 100 != 0 || prAno % 400 == 0);
}

int TFuncoesHelpers::getDiasDoMes(int prAno, int prMes)
{
    static constexpr std::array<int, 12> kDias = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the table index, which is the month minus one.
    if (prMes < 1 || prMes > 12) throw std::out_of_range("month must be 1 to 12");
    return prMes == 2 && isBissexto(prAno) ? 29 : kDias[static_cast<std::size_t>(prMes - 1)];
}

TIdade TFuncoesHelpers::getIdade(const QDate& prDataNasc, const QDate& prNow)
{
    // Plain field differences, any of which may be negative; the steps below borrow from the next
    // larger field until months and days are not.
    TIdade idade{prNow.year() - prDataNasc.year(), prNow.month() - prDataNasc.month(),
                 prNow.day() - prDataNasc.day()};
    if (idade.meses < 0) {
        idade.meses += 12;
        --idade.anos;
    }
    // Days borrow the month before prNow's; a birth day past that month's end (31 Jan to
    // 1 Mar) still leaves them negative, so it borrows the month before that one as well.
    QDate mesEmprestado = prNow.addMonths(-1);
    // From 31 Jan to 1 Mar 2023 the days start at -30; February adds 28 and January 31, leaving 29
    // days and no months.
    while (idade.dias < 0) {
        idade.dias += getDiasDoMes(mesEmprestado.year(), mesEmprestado.month());
        mesEmprestado = mesEmprestado.addMonths(-1);
        // Borrowing a month can empty the months in turn: 20 Dec 2022 to 10 Dec 2023 goes from 1
        // year, 0 months, -10 days to 11 months and 20 days.
        if (--idade.meses < 0) {
            idade.meses += 12;
            --idade.anos;
        }
    }
    return idade;
}

// Zero and negative counts give empty text here and in the month and day versions, which is how
// getTempoStr recognises a part to leave out.
QString TFuncoesHelpers::getNumeroAnoStr(int n)
{
    if (n > 1) return QString::number(n) + QStringLiteral(" Anos");
    return n == 1 ? QStringLiteral("1 Ano") : QString();
}

QString TFuncoesHelpers::getNumeroMesStr(int n)
{
    if (n > 1) return QString::number(n) + QStringLiteral(" Meses ");
    return n == 1 ? QStringLiteral("1 Mês ") : QString();
}

QString TFuncoesHelpers::getNumeroDiaStr(int n)
{
    if (n > 1) return QString::number(n) + QStringLiteral(" Dias");
    return n == 1 ? QStringLiteral("1 Dia") : QString();
}

QString TFuncoesHelpers::getTempoStr(const QDate& prDataNasc, const QDate& prNow)
{
    const TIdade idade = getIdade(prDataNasc, prNow);
    // Separators are added only after existing text, so 2 years and 5 days read "2 Anos e 5 Dias".
    // Equal dates give an empty text.
    QString s = getNumeroAnoStr(idade.anos);
    if (const QString meses = getNumeroMesStr(idade.meses); !meses.isEmpty()) {
        if (!s.isEmpty()) s += QLatin1String(", ");
        s += meses;
    }
    if (const QString dias = getNumeroDiaStr(idade.dias); !dias.isEmpty()) {
        if (!s.isEmpty()) s += QLatin1String(" e ");
        s += dias;
    }
    return s;
}

int TFuncoesHelpers::converteMinutoparadias(int Minuto)
{
    // Counts completed days, 2000 minutes being 1; the test also turns negative counts into 0.
    return Minuto < 1440 ? 0 : Minuto / 1440;
}

QTime TFuncoesHelpers::converteMinutoparaHora(int Minuto)
{
    if (Minuto < 0) throw std::out_of_range("negative minute count");
    // A full day has no QTime, so 1439 (23:59) is the largest count accepted, and 125 gives 02:05.
    // Callers with longer spans must take the days off first.
    if (Minuto >= 1440) throw std::invalid_argument("minute count is not a time of day");
    return QTime(Minuto / 60, Minuto % 60);
}
