/*
 * Checks the static helpers of TFuncoesHelpers by running tables of inputs against exact expected
 * results, covering dialogs, document check digits, e-mail, text, money, rounding and dates. Many
 * tests loop over a local table and open a trace for the row, so a failure names the input that
 * broke. Tests that can open a dialog run on a fixture that installs a scripted presenter. They
 * queue the answer first, call the helper, then read back which boxes were shown. Money is built
 * from decimal text, so expected amounts do not pass through binary fractions.
 */
#include "core/un_funcoes_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <numeric>
#include <ostream>
#include <stdexcept>

// Readable failures for Qt strings.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using qv::Currency;
using qv::ui::MsgButtons;
using qv::ui::MsgKind;
using F = TFuncoesHelpers;

namespace {

// The text must be a valid amount, because the parse result is dereferenced without a test. Use it
// only with literals known to parse.
Currency money(const char* text)
{
    return *Currency::parse(text);
}

// Keeps the order given, which matters because the instalment tests compare lists position by
// position.
TListaParcelas amounts(std::initializer_list<const char*> texts)
{
    TListaParcelas out;
    for (const char* t : texts) out.push_back(money(t));
    return out;
}

// Boxes answered by script, so a test can see what was asked and steer the answer.
class ScriptedBoxes : public ::testing::Test {
protected:
    // Must stay declared before scope: members are built in declaration order and scope is
    // initialised from this pointer. Destruction runs in reverse, so scope ends while the fixture
    // still holds the presenter. GoogleTest builds a new fixture for each test, so queued answers
    // and recorded boxes do not leak between tests.
    std::shared_ptr<qv::ui::ScriptedPresenter> boxes = std::make_shared<qv::ui::ScriptedPresenter>();
    qv::ui::ScopedPresenter scope{boxes};
};

// ---- message boxes -------------------------------------------------------------------

constexpr int kNoAnswer = INT_MIN;

// One dialog helper with the press to simulate and the box it should raise. The helper is wrapped
// in a std::function so that calls with and without a default button, and the one returning
// nothing, fit the same column.
struct BoxCase {
    const char* name;
    std::function<int(const QString&)> call;
    MsgKind kind;
    MsgButtons buttons;
    // Button code handed to the presenter as the user's answer.
    int pressed;
    // What the helper returns, which need not equal the button pressed: a Yes/No confirmation
    // turns mrYes into 0. kNoAnswer marks the helper without a return value, and INT_MIN cannot be
    // confused with the results expected in the other rows.
    int expected;
};

using HelpersMsgBoxes = ScriptedBoxes;

// Three kinds of return value are covered. Most helpers here hand back the pressed button code,
// msgErroOK gives -1, and msgConfirmacaoSimNao gives 0 for Yes and 1 for No or a closed box.
// Callers of that last one must therefore not compare its result with mrYes or mrNo.
TEST_F(HelpersMsgBoxes, EachBoxShowsItsKindAndButtonsAndMapsTheAnswer)
{
    using namespace qv::ui;
    // The two boxes with a lone OK button are expected as Plain, even the error one, so their kind
    // differs from the Information and Error boxes that offer a choice.
    const BoxCase cases[] = {
        {"aviso OK has no answer", [](const QString& m) { F::msgAvisoOK(m); return kNoAnswer; },
         MsgKind::Plain, MsgButtons::Ok, mrOk, kNoAnswer},
        {"erro OK always -1", [](const QString& m) { return F::msgErroOK(m); }, MsgKind::Plain, MsgButtons::Ok,
         mrOk, -1},
        {"aviso sim/nao", [](const QString& m) { return F::msgAvisoSimNao(m); }, MsgKind::Information,
         MsgButtons::YesNo, mrNo, mrNo},
        {"aviso ok/cancela", [](const QString& m) { return F::msgAvisoOKCancela(m); }, MsgKind::Information,
         MsgButtons::OkCancel, mrCancel, mrCancel},
        {"aviso aborta/repete/ignora", [](const QString& m) { return F::msgAvisoAbortaRepeteIgnora(m); },
         MsgKind::Information, MsgButtons::AbortRetryIgnore, mrRetry, mrRetry},
        {"confirmacao sim gives 0", [](const QString& m) { return F::msgConfirmacaoSimNao(m); },
         MsgKind::Confirmation, MsgButtons::YesNo, mrYes, 0},
        {"confirmacao nao gives 1", [](const QString& m) { return F::msgConfirmacaoSimNao(m, mrNo); },
         MsgKind::Confirmation, MsgButtons::YesNo, mrNo, 1},
        {"confirmacao closed gives 1", [](const QString& m) { return F::msgConfirmacaoSimNao(m); },
         MsgKind::Confirmation, MsgButtons::YesNo, mrCancel, 1},
        {"confirmacao ok/cancela", [](const QString& m) { return F::msgConfirmacaoOKCancela(m); },
         MsgKind::Confirmation, MsgButtons::OkCancel, mrOk, mrOk},
        {"confirmacao aborta/repete/ignora", [](const QString& m) { return F::msgConfirmacaoAbortaRepeteIgnora(m); },
         MsgKind::Confirmation, MsgButtons::AbortRetryIgnore, mrIgnore, mrIgnore},
        {"erro sim/nao", [](const QString& m) { return F::msgErroSimNao(m); }, MsgKind::Error, MsgButtons::YesNo,
         mrYes, mrYes},
        {"erro ok/cancela", [](const QString& m) { return F::msgErroOKCancela(m); }, MsgKind::Error,
         MsgButtons::OkCancel, mrCancel, mrCancel},
        {"erro aborta/repete/ignora", [](const QString& m) { return F::msgErroAbortaRepeteIgnora(m); },
         MsgKind::Error, MsgButtons::AbortRetryIgnore, mrAbort, mrAbort},
        {"perigo sim/nao", [](const QString& m) { return F::msgPerigoSimNao(m); }, MsgKind::Warning,
         MsgButtons::YesNo, mrNo, mrNo},
        {"perigo ok/cancela", [](const QString& m) { return F::msgPerigoOKCancela(m); }, MsgKind::Warning,
         MsgButtons::OkCancel, mrOk, mrOk},
        {"perigo aborta/repete/ignora", [](const QString& m) { return F::msgPerigoAbortaRepeteIgnora(m); },
         MsgKind::Warning, MsgButtons::AbortRetryIgnore, mrRetry, mrRetry},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the boxes of the previous row; otherwise the count of one below would fail from
        // the second row on.
        boxes->clear();
        // Has to come before the call, because the helper returns the answer and there is no later
        // moment to supply it.
        boxes->queueAnswer(c.pressed);
        // Contains accented letters and a bare carriage return, so the text comparison below also
        // shows that the helper passes the message on unaltered.
        const QString text = QStringLiteral("Confirma a operação?\rlinha 2");
        EXPECT_EQ(c.call(text), c.expected);
        const auto shown = boxes->shown();
        // ASSERT rather than EXPECT, since the next lines index shown[0]. A failure leaves the
        // whole test function, so later rows are not run.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, c.kind);
        EXPECT_EQ(shown[0].buttons, c.buttons);
        EXPECT_EQ(shown[0].text, text);
        // The presenter chooses the caption of the kind (or the program title).
        EXPECT_TRUE(shown[0].caption.isEmpty());
    }
}

// BotaoDef is the button Enter presses.
TEST_F(HelpersMsgBoxes, EnterAnswersTheDefaultButtonGiven)
{
    using namespace qv::ui;
    // The default button and the result are separate columns because the Yes/No confirmation
    // translates its answer. With mrNo as default, Enter yields 1. With no default given, the box
    // records mrNone and Enter counts as Yes, yielding 0.
    const struct {
        const char* name;
        std::function<int(const QString&)> call;
        int shownDefault;
        int expected;
    } cases[] = {
        {"confirmacao with No: Enter is not Yes", [](const QString& m) { return F::msgConfirmacaoSimNao(m, mrNo); }, mrNo, 1},
        {"confirmacao without: Enter is Yes", [](const QString& m) { return F::msgConfirmacaoSimNao(m); }, mrNone, 0},
        {"perigo ok/cancela with Cancel", [](const QString& m) { return F::msgPerigoOKCancela(m, mrCancel); }, mrCancel,
         mrCancel},
        {"aviso sim/nao with No", [](const QString& m) { return F::msgAvisoSimNao(m, mrNo); }, mrNo, mrNo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->clear();
        // Names no button, unlike queueAnswer, so the result depends on the default that the
        // helper passed to the box.
        boxes->queueEnter();
        EXPECT_EQ(c.call(QStringLiteral("Gerar?")), c.expected);
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].defaultButton, c.shownDefault);
    }
}

// ---- CNPJ ----------------------------------------------------------------------------

using HelpersCnpj = ScriptedBoxes;

// The check digits follow the modulo 11 scheme. For 11222333000181 the first twelve digits,
// weighted 5 down to 2 and then 9 down to 2, sum to 102; the remainder is 3 and 11 - 3 gives 8.
// Adding that 8 and starting the weights at 6 gives 120, remainder 10, so the last digit is 1.
TEST_F(HelpersCnpj, ChecksDigitsAndTellsTheUserOnlyOfAMismatch)
{
    struct Case {
        const char* value;
        bool valid;
        // Whether a box must appear. It separates the two ways of returning false: a number of
        // accepted length with wrong digits is reported, while a value of another length is
        // refused silently.
        bool told;
    };
    // In the 15-digit number 112223330001222 the weights count 2 to 9 from the right and start
    // again at 2. Both sums come to 108, remainder 9, so both check digits are 2.
    const Case cases[] = {
        {"11222333000181", true, false},
        {"60601312000182", true, false},
        {"11222333000182", false, true},   // second check digit wrong
        {"11222333000171", false, true},   // first check digit wrong
        {"011222333000181", true, false},  // 15 digits: a leading zero weighs nothing
        {"112223330001222", true, false},  // 15 digits: weights run on past 9 back to 2
        {"112223330001221", false, true},
        {"1122233300018", false, false},   // other lengths: silently false
        {"11.222.333/0001-81", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        boxes->clear();
        EXPECT_EQ(F::validaCNPJ(QString::fromLatin1(c.value)), c.valid);
        const auto shown = boxes->shown();
        // Also proves silence: a valid number or one of the wrong length must leave the list
        // empty, not merely return the right value.
        ASSERT_EQ(shown.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(shown[0].text, QStringLiteral("CNPJ não Confere."));
            EXPECT_EQ(shown[0].kind, MsgKind::Plain);
        }
    }
}

// Length is judged before content. These values have 14 and 15 characters, so they get past the
// length test and fail when a character is converted. The punctuated number in the table above has
// 18 characters and just returns false. No box may appear before the exception.
TEST_F(HelpersCnpj, NonDigitOfTheRightLengthIsAConversionError)
{
    EXPECT_THROW(F::validaCNPJ(QStringLiteral("1122233300018a")), std::invalid_argument);
    EXPECT_THROW(F::validaCNPJ(QStringLiteral("11222333 000181")), std::invalid_argument);
    EXPECT_TRUE(boxes->shown().empty());
}

// Unlike validaCNPJ, these two checks return false for a letter instead of throwing. For the CPF
// 11144477735, weights 10 down to 2 give 162, remainder 8, digit 3; weights 11 down to 2 then give
// 204, remainder 6, digit 5.
TEST_F(HelpersCnpj, CpfAndSilentCnpjCheckTheirDigits)
{
    struct Case {
        const char* value;
        bool cpf;
        bool cnpj;
    };
    const Case cases[] = {
        {"11144477735", true, false},
        {"52998224725", true, false},
        {"11144477736", false, false},  // second check digit wrong
        {"11144477745", false, false},  // first check digit wrong
        {"1114447773", false, false},
        {"111.444.777-35", false, false},
        {"1114447773a", false, false},
        {"11222333000181", false, true},
        {"11222333000182", false, false},
        {"011222333000181", false, false},  // the silent check takes 14 digits only
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(F::validaCPF(QString::fromLatin1(c.value)), c.cpf);
        EXPECT_EQ(F::confereCNPJ(QString::fromLatin1(c.value)), c.cnpj);
    }
    // The loop does not clear the presenter, so this one check covers all the rows above.
    EXPECT_TRUE(boxes->shown().empty());
}

// ---- e-mail, numbers in text ------------------------------------------------------------

TEST(ValidaEMail, FollowsTheAddressGrammar)
{
    struct Case {
        const char* address;
        bool valid;
    };
    // The rows fix these limits: spaces are accepted only inside quotes, and a carriage return not
    // even there. The domain needs at least two labels, and a label may neither be empty nor end
    // in a hyphen, though double hyphens inside one are allowed.
    const Case cases[] = {
        {"a@bc.de", true},
        {"nome.sobrenome@mail.empresa.com.br", true},
        {"\"a b\"@dominio.com", true},
        {"\"a\\\"b\"@x.com", true},  // escaped quote inside quotes
        {"\"a\".b@x.com", true},
        {"o'neil+tag@x-y.com", true},
        {"x@a--b.com", true},
        {"jo\xc3\xa3o@x.com", true},  // ã: a character of code 128..255
        {"a@bc", false},              // domain without a dot
        {"a@1b.com", false},          // domain starts with a digit
        {"a..b@x.com", false},
        {".a@x.com", false},
        {"a.@x.com", false},
        {"a@b.", false},
        {"a@b-.com", false},
        {"a@b.com-", false},
        {"a@b..com", false},
        {"a b@x.com", false},
        {"a@b.c_m", false},
        {"\"a\rb\"@x.com", false},
        {"\xe6\x97\xa5@x.com", false},  // beyond code 255
        {"@x.com", false},
        {"a@", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Decoding as UTF-8 matters for the limit at code 255: the two bytes of ã become one
        // character, code 227, which is accepted. Read as Latin-1, they would be tested as two
        // separate characters.
        EXPECT_EQ(F::validaEMail(QString::fromUtf8(c.address)), c.valid);
    }
}

TEST(EhNumero, LooksAtTheFirstCharacterOnly)
{
    struct Case {
        const char* text;
        bool number;
    };
    // The empty text must give false without its first character being read. The last row rules
    // out QChar::isDigit as the test, because that accepts decimal digits of other scripts.
    const Case cases[] = {
        {"7a", true}, {"a7", false}, {"0", true}, {"", false}, {" 1", false},
        {"\xd9\xa3", false},  // a digit of another script is not a decimal digit here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(F::EhNumero(QString::fromUtf8(c.text)), c.number);
    }
}

// ---- text ------------------------------------------------------------------------------

TEST(HelpersText, PadStripAndReplace)
{
    struct Case {
        const char* name;
        // Gives the helpers one shape. RetZero needs a lambda to fix its width, while the
        // one-argument helpers are stored directly.
        std::function<QString(const QString&)> op;
        const char* in;
        const char* out;
    };
    // The width of RetZero is a minimum, so longer text is not cut. tiraPonto and tiraVirgula each
    // remove one character wherever it occurs and leave the other: "1.234,5,6" without commas is
    // "1.23456". tiraAcento maps a fixed set of letters, so Ý stays as it is.
    const Case cases[] = {
        {"RetZero pads", [](const QString& s) { return F::RetZero(s, 5); }, "987", "00987"},
        {"RetZero keeps longer", [](const QString& s) { return F::RetZero(s, 5); }, "987654", "987654"},
        {"tiraPonto", F::tiraPonto, "1.234.567,89", "1234567,89"},
        {"tiraVirgula", F::tiraVirgula, "1.234,5,6", "1.23456"},
        {"tiraEspaco keeps tabs", F::tiraEspaco, "  a b\tc  d ", "ab\tcd"},
        {"tiraAcento word", F::tiraAcento, "Ação", "Acao"},
        {"tiraAcento all", F::tiraAcento, "àèìòùáéíóúâêîôûãõäëïöüçñÀÈÌÒÙÁÉÍÓÚÂÊÎÔÛÃÕÄËÏÖÜÇÑ",
         "aeiouaeiouaeiouaoaeioucnAEIOUAEIOUAEIOUAOAEIOUCN"},
        {"tiraAcento leaves others", F::tiraAcento, "Ýý€ ß São", "Ýý€ ß Sao"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.op(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

// The number of pieces is the number of separators plus one: three semicolons give four pieces. A
// null string therefore yields one empty piece, not an empty list.
TEST(HelpersText, ExplodeKeepsEmptyPieces)
{
    EXPECT_EQ(F::explode(QStringLiteral("a;b;;c"), u';'), (QStringList{"a", "b", "", "c"}));
    EXPECT_EQ(F::explode(QStringLiteral("abc"), u';'), QStringList{"abc"});
    EXPECT_EQ(F::explode(QString(), u';'), QStringList{""});
    EXPECT_EQ(F::explode(QStringLiteral(";"), u';'), (QStringList{"", ""}));
}

TEST(HelpersText, BitsHexAndEntityKinds)
{
    // The second argument is the highest bit position, not the length, so 3 produces four
    // characters. With 0 only the lowest bit of 5 is written.
    EXPECT_EQ(F::IntToBin(5, 3), QStringLiteral("0101"));
    EXPECT_EQ(F::IntToBin(5, 0), QStringLiteral("1"));
    // Positions beyond the width of the integer repeat its sign, so -1 gives 66 ones for bits 0 to
    // 65.
    EXPECT_EQ(F::IntToBin(-1, 65), QString(66, u'1'));
    // The explicit length is needed because the data begins with a zero byte, which would
    // otherwise end the string at once. The zero must still come out as "00".
    EXPECT_EQ(F::bintoHex(QByteArray("\x00\xab\x1f", 3)), QStringLiteral("00AB1F"));
    EXPECT_EQ(F::getStringTipoEntidade(static_cast<TTipoEntidade>(3)), QStringLiteral("Funcionário"));
    EXPECT_EQ(F::getStringTipoEntidade(TTipoEntidade::Indefinido), QStringLiteral("Indefinido"));
}

// ---- numbers ---------------------------------------------------------------------------

TEST(ValorPorExtenso, WritesAmountsInWords)
{
    struct Case {
        const char* amount;
        const char* words;
    };
    // The sign is dropped, and half a cent rounds up. With no cents, a final group of units is
    // joined by "E"; with cents that same join becomes a comma, as in the two 1234 rows. "DE"
    // appears when the whole part ends in millions or billions, even if cents follow.
    const Case cases[] = {
        {"0", "ZERO"},
        {"0.004", "ZERO"},  // nothing left at cents
        {"0.005", "UM CENTAVO"},
        {"0.01", "UM CENTAVO"},
        {"0.50", "CINQUENTA CENTAVOS"},
        {"1", "UM REAL"},
        {"-1", "UM REAL"},
        {"1.01", "UM REAL E UM CENTAVO"},
        {"15", "QUINZE REAIS"},
        {"100", "CEM REAIS"},
        {"101", "CENTO E UM REAIS"},
        {"110", "CENTO E DEZ REAIS"},
        {"999", "NOVECENTOS E NOVENTA E NOVE REAIS"},
        {"1000", "UM MIL REAIS"},
        {"1100", "UM MIL E CEM REAIS"},
        {"1234", "UM MIL E DUZENTOS E TRINTA E QUATRO REAIS"},
        {"1234.56", "UM MIL, DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS"},
        {"1000000", "UM MILHAO DE REAIS"},
        {"2000000", "DOIS MILHOES DE REAIS"},
        {"2000000.10", "DOIS MILHOES DE REAIS E DEZ CENTAVOS"},
        {"1001000", "UM MILHAO, UM MIL REAIS"},
        {"1000001", "UM MILHAO E UM REAIS"},
        {"3000000000", "TRES BILHOES DE REAIS"},
        {"1000000000.05", "UM BILHAO DE REAIS E CINCO CENTAVOS"},
        {"999999999999.99",
         "NOVECENTOS E NOVENTA E NOVE BILHOES, NOVECENTOS E NOVENTA E NOVE MILHOES, NOVECENTOS E NOVENTA E NOVE "
         "MIL, NOVECENTOS E NOVENTA E NOVE REAIS E NOVENTA E NOVE CENTAVOS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(F::valorPorExtenso(money(c.amount)), QString::fromLatin1(c.words));
    }
}

TEST(ValorPorExtenso, RefusesAmountsBeyondTheWords)
{
    // Twelve integer digits are all there is: a trillion must not lose its leading digit.
    EXPECT_THROW(F::valorPorExtenso(money("1000000000000")), std::out_of_range);
}

TEST(CacularParcelas, SplitsChecksAndSettlesTheDifference)
{
    struct Case {
        const char* name;
        const char* valor;
        int parcelas;
        // Zero-based position of the instalment the user changed. Those before it are kept and
        // those after it share what is left.
        int alterada;
        // Decimals to split at. With 0, 10 in three parts is 3 each, and the missing 1 goes to the
        // first, giving 4, 3, 3.
        int casas;
        // Without a list the value is split afresh. With one, the current instalments are adjusted
        // around the altered one.
        std::optional<TListaParcelas> lista;
        const char* mensagem;  // empty on success
        // Stays empty in the refused cases, so a message never comes with a partial split.
        TListaParcelas esperado;
    };
    // Shares are truncated and the remainder goes to the first one recalculated. For 100 in four
    // with the first set to 20, 80 / 3 gives 26.66; three of them make 79.98, so the next
    // instalment takes 0.02 more and becomes 26.68. If the last is altered, the first absorbs the
    // difference: 100 - 33.33 - 40 = 26.67. A gap below one cent is not split again: 99.999 only
    // adds 0.001 to the second.
    const Case cases[] = {
        {"remainder goes to the first", "100", 3, 0, 2, std::nullopt, "", amounts({"33.34", "33.33", "33.33"})},
        {"single instalment", "100", 1, 0, 2, std::nullopt, "", amounts({"100"})},
        {"whole units", "10", 3, 0, 0, std::nullopt, "", amounts({"4", "3", "3"})},
        {"value truncated to the decimals", "100.009", 2, 0, 2, std::nullopt, "", amounts({"50", "50"})},
        {"altered first, later ones absorb", "100", 3, 0, 2, amounts({"50", "33.33", "33.33"}), "",
         amounts({"50", "25", "25"})},
        {"altered first, remainder on the next", "100", 4, 0, 2, amounts({"20", "20", "20", "20"}), "",
         amounts({"20", "26.68", "26.66", "26.66"})},
        {"altered middle", "100", 3, 1, 2, amounts({"33.34", "50", "33.33"}), "",
         amounts({"33.34", "50", "16.66"})},
        {"difference under one cent", "100", 3, 0, 2, amounts({"33.34", "33.33", "33.329"}), "",
         amounts({"33.34", "33.331", "33.329"})},
        {"altered last settles on the first", "100", 3, 2, 2, amounts({"33.33", "33.33", "40"}), "",
         amounts({"26.67", "33.33", "40"})},
        {"zero value", "0", 3, 0, 2, std::nullopt, "$O valor informado é negativo ou menor que zero.", {}},
        {"negative value", "-5", 3, 0, 2, std::nullopt, "$O valor informado é negativo ou menor que zero.", {}},
        {"no instalments", "100", 0, 0, 2, std::nullopt,
         "$O número de parcelas não pode ser igual ou menor que zero.", {}},
        {"negative altered", "100", 3, -1, 2, std::nullopt,
         "$O número da parcela alterada não pode ser menor que zero.", {}},
        {"altered beyond", "100", 3, 4, 2, std::nullopt,
         "$O número da parcela alterada não pode ser maior que o número de parcelas.", {}},
        {"altered one past the last of a list", "100", 3, 3, 2, amounts({"30", "30", "40"}),
         "$O número da parcela alterada não pode ser maior que o número de parcelas.", {}},
        {"altered above the total", "100", 3, 1, 2, amounts({"10", "100.01", "10"}),
         "$O valor da parcela não pode ser maior que o valor total das parcelas.", {}},
        {"kept instalments above the total", "100", 3, 1, 2, amounts({"60", "50", "10"}),
         "$O valor da parcela não pode ser maior que o valor total das parcelas.", {}},
        {"altered last leaves the first nothing", "100", 3, 2, 2, amounts({"10", "60", "50"}),
         "$O valor da parcela não pode ser maior que o valor total das parcelas.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TResultadoParcelas r = F::CacularParcelas(money(c.valor), c.parcelas, c.alterada, c.casas, c.lista);
        // Refusals arrive as text, not as exceptions, and the comparison includes the leading "$".
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.parcelas, c.esperado);
    }
}

// A list whose length disagrees with the instalment count throws, unlike the bad values above,
// which come back as messages.
TEST(CacularParcelas, RejectsAListOfAnotherLength)
{
    EXPECT_THROW(F::CacularParcelas(money("100"), 3, 0, 2, amounts({"50", "50"})), std::invalid_argument);
}

// The second argument is a power of ten: -2 rounds to hundredths and 2 to hundreds. Ties move away
// from zero, so -2.675 becomes -2.68, and 1250 at 2 becomes 1300. With 1, the value 2.5 is only a
// quarter of a ten and falls to 0.
TEST(RoundTo5, RoundsTheDecimalValueHalfUp)
{
    struct Case {
        double value;
        int casas;
        double expected;
    };
    const Case cases[] = {
        {2.675, -2, 2.68},  // 2.675 is 2.67499... in binary
        {1.005, -2, 1.01},
        {-2.675, -2, -2.68},
        {2.674, -2, 2.67},
        {0.1 + 0.2, -2, 0.3},
        {0.004, -2, 0.0},
        {0.005, -2, 0.01},
        {1234.5, 0, 1235.0},
        {1249.0, 2, 1200.0},
        {1250.0, 2, 1300.0},
        {7.0, 1, 10.0},
        {2.5, 1, 0.0},
        {1.23, -5, 1.23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.casas);
        EXPECT_DOUBLE_EQ(F::RoundTo5(c.value, c.casas), c.expected);
    }
}

TEST(HelpersPercentages, ShareOfAmounts)
{
    // The total comes first and the share second: 50 / 200 gives 25 percent. The sign of the total
    // is ignored, a negative share counts as 0, and a zero total throws because it is the divisor.
    EXPECT_DOUBLE_EQ(F::getPercentualValor(money("200"), money("50")), 25.0);
    EXPECT_DOUBLE_EQ(F::getPercentualValor(money("-200"), money("50")), 25.0);
    EXPECT_DOUBLE_EQ(F::getPercentualValor(money("200"), money("-5")), 0.0);
    EXPECT_THROW(F::getPercentualValor(Currency{}, money("5")), std::domain_error);

    EXPECT_EQ(F::getValorPercentual(money("200"), 12.5), money("25"));
    EXPECT_EQ(F::getValorPercentual(money("-200"), 10), money("20"));
    // The result is not cut to cents: 10 percent of 0.35 keeps its third decimal.
    EXPECT_EQ(F::getValorPercentual(money("0.35"), 10), money("0.035"));
    EXPECT_EQ(F::getValorPercentual(money("200"), 0), Currency{});

    // The first argument divides the product of the other two: 10 * 100 / 300 is 3.3333 at four
    // decimals. The next row, 6.6667, shows rounding rather than truncation, and here a negative
    // sign is kept.
    EXPECT_EQ(F::get_valor_proporcional(money("300"), money("10"), money("100")), money("3.3333"));
    EXPECT_EQ(F::get_valor_proporcional(money("300"), money("20"), money("100")), money("6.6667"));
    EXPECT_EQ(F::get_valor_proporcional(money("300"), money("-20"), money("100")), money("-6.6667"));
    EXPECT_THROW(F::get_valor_proporcional(Currency{}, money("10"), money("1")), std::domain_error);
}

// ---- dates and durations ---------------------------------------------------------------

TEST(HelpersCalendar, LeapYearsAndMonthLengths)
{
    struct Case {
        int ano;
        int mes;
        int dias;
    };
    // 1900 and 2000 separate the century rules: a year divisible by 100 is a leap year only if 400
    // divides it too.
    const Case cases[] = {{2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2023, 4, 30}, {2023, 12, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mes << "/" << c.ano);
        EXPECT_EQ(F::getDiasDoMes(c.ano, c.mes), c.dias);
    }
    EXPECT_THROW(F::getDiasDoMes(2024, 0), std::out_of_range);
    EXPECT_THROW(F::getDiasDoMes(2024, 13), std::out_of_range);
}

TEST(HelpersIdade, YearsMonthsAndDaysAcrossMonthEnds)
{
    struct Case {
        QDate nasc;
        QDate now;
        TIdade idade;
        // Compared exactly, including the space after the month word, which leaves two spaces
        // before "e". Parts equal to zero are omitted, so equal dates give an empty text.
        const char* texto;
    };
    // Whole months are counted first, then the days left. From 20 May 2000, 23 years and 11 months
    // reach 20 April 2024, and 20 more days reach 10 May. A day missing from a month runs over
    // into the next: 31 January plus one month counts as 2 March in 2024, so 1 March is still 30
    // days.
    const Case cases[] = {
        {{2000, 5, 20}, {2024, 5, 10}, {23, 11, 20}, "23 Anos, 11 Meses  e 20 Dias"},
        {{1990, 3, 15}, {2024, 3, 15}, {34, 0, 0}, "34 Anos"},
        {{2024, 3, 1}, {2024, 3, 1}, {0, 0, 0}, ""},
        {{2023, 12, 31}, {2024, 1, 1}, {0, 0, 1}, "1 Dia"},
        {{2000, 2, 29}, {2001, 2, 28}, {0, 11, 30}, "11 Meses  e 30 Dias"},
        {{2000, 2, 29}, {2001, 3, 1}, {1, 0, 0}, "1 Ano"},
        {{2024, 1, 31}, {2024, 2, 29}, {0, 0, 29}, "29 Dias"},
        // 31 January does not exist in February: the days borrow January too, never negative.
        {{2024, 1, 31}, {2024, 3, 1}, {0, 0, 30}, "30 Dias"},
        {{2024, 1, 31}, {2024, 3, 2}, {0, 1, 0}, "1 Mês "},
        {{2024, 3, 31}, {2024, 4, 30}, {0, 0, 30}, "30 Dias"},
        {{2020, 1, 1}, {2024, 1, 2}, {4, 0, 1}, "4 Anos e 1 Dia"},
        {{2023, 1, 1}, {2024, 2, 2}, {1, 1, 1}, "1 Ano, 1 Mês  e 1 Dia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nasc.toString(Qt::ISODate).toStdString() << " to "
                                        << c.now.toString(Qt::ISODate).toStdString());
        const TIdade got = F::getIdade(c.nasc, c.now);
        EXPECT_EQ(got.anos, c.idade.anos);
        EXPECT_EQ(got.meses, c.idade.meses);
        EXPECT_EQ(got.dias, c.idade.dias);
        EXPECT_EQ(F::getTempoStr(c.nasc, c.now), QString::fromUtf8(c.texto));
    }
}

TEST(HelpersMinutos, DaysAndTimeOfDay)
{
    struct DaysCase {
        int minutos;
        int dias;
    };
    // Only complete days count: 4319 is one minute short of three days and gives 2. Negative input
    // gives 0, where plain division would turn -2880 into -2.
    const DaysCase days[] = {{0, 0}, {1439, 0}, {1440, 1}, {2880, 2}, {4319, 2}, {-1, 0}, {-2880, 0}};
    for (const DaysCase& c : days) {
        SCOPED_TRACE(c.minutos);
        EXPECT_EQ(F::converteMinutoparadias(c.minutos), c.dias);
    }
    EXPECT_EQ(F::converteMinutoparaHora(0), QTime(0, 0));
    EXPECT_EQ(F::converteMinutoparaHora(125), QTime(2, 5));
    EXPECT_EQ(F::converteMinutoparaHora(1439), QTime(23, 59));
    // 1440 minutes would be hour 24, which a QTime cannot hold. The two limits throw different
    // types, and neither derives from the other, so a handler for one does not catch the other.
    EXPECT_THROW(F::converteMinutoparaHora(1440), std::invalid_argument);
    EXPECT_THROW(F::converteMinutoparaHora(-1), std::out_of_range);
}

}  // namespace
