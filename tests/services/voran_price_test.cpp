/*
 * Checks how a stay between two times is measured in minutes and priced over a table of time
 * bands. The free functions stayBetween and priceOverBands are tested directly, then priceExit,
 * which writes the same results into a record. A stay longer than the table runs through it again
 * in further passes, and much of the data sits on the edges of a band or a pass. Failures arrive
 * as VoranPriceError and are told apart by reason or by message. Stays are written as offsets from
 * one entry time, kEntrada.
 */
#include "services/un_TypesVORAN.h"
#include "services/voran_price.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using qv::Currency;
using qv::TQVP_ACESSOVORAN;
using qv::VoranBand;
using qv::VoranPriceError;
using Reason = VoranPriceError::Reason;

// Payer value of a band that belongs to neither the customer nor the partner. Its price is
// expected in the loose part (avulso) even under an agreement, unlike the prices of bands marked
// with the two qv constants.
const QString kMista = QStringLiteral("i000000000000000000000003");

Currency reais(std::int64_t value) { return Currency::fromInt(value); }

// Builds a band from short literals. Hours and minutes need two digits and must exist on a QTime
// clock: "24:00" would parse to an invalid time, which is why the tables that fill a day end at
// 23:59. The end may equal or precede the start, giving a band of zero or negative length.
VoranBand band(const char* key, const char* inicio, const char* fim, Currency price, const char* conta,
               const QString& payer = {}, bool tolerancia = false)
{
    // The braces fill the struct by position, so the values must follow the member order of
    // VoranBand; tolerancia comes before payer here, the reverse of this helper's parameters.
    return VoranBand{QString::fromLatin1(key), QStringLiteral("CAT"),
                     QTime::fromString(QString::fromLatin1(inicio), QStringLiteral("hh:mm")),
                     QTime::fromString(QString::fromLatin1(fim), QStringLiteral("hh:mm")),
                     price, QString::fromLatin1(conta), tolerancia, payer};
}

// A tolerance band, then 5 up to the first hour and 30 for the rest of the day: one pass
// covers 1439 minutes.
const std::vector<VoranBand> kExemplo = {
    band("TOL", "00:00", "00:15", reais(0), "10", {}, true),
    band("B15", "00:15", "01:00", reais(5), "11"),
    band("B60", "01:00", "23:59", reais(30), "12"),
};
// One band of each payer, an hour each.
const std::vector<VoranBand> kConvenioMisto = {
    band("CLI", "00:00", "01:00", reais(4), "21", qv::kFormaRecConvClientePaga),
    band("PAR", "01:00", "02:00", reais(6), "22", qv::kFormaRecConvConveniadoPaga),
    band("MIX", "02:00", "03:00", reais(8), "23", kMista),
};
// Under an agreement both bands go to the partner, whose part is overwritten and not summed. 3000
// minutes take two passes of 1439 and part of a third, yet the partner still owes 12, and the
// release time is 3 * 1439 = 4317 minutes after the entry.
const std::vector<VoranBand> kConveniadoPaga = {
    band("P1", "00:00", "00:30", reais(0), "30", qv::kFormaRecConvConveniadoPaga, true),
    band("P2", "00:30", "23:59", reais(12), "31", qv::kFormaRecConvConveniadoPaga),
};
// Ordered by start as the query returns them; the last band runs backwards (-120), so a
// pass reaches 180 minutes but moves on by only 60.
const std::vector<VoranBand> kFaixaInvertida = {
    band("N1", "00:00", "02:00", reais(5), "41"),
    band("N3", "01:00", "02:00", reais(9), "43"),
    band("N2", "03:00", "01:00", reais(7), "42"),
};
// Reaches 60 minutes, then goes back below the start: a pass moves backwards.
const std::vector<VoranBand> kPassagemNegativa = {
    band("R1", "00:00", "01:00", reais(5), "51"),
    band("R2", "23:00", "00:00", reais(9), "52"),
};
// Equal start and end mean a length of 0, not 24 hours. A stay of 0 minutes needs no pass and is
// still priced, while a stay of 10 minutes could repeat the table forever, so it has to end in
// BandsWithoutLength.
const std::vector<VoranBand> kSemDuracao = {band("Z1", "00:00", "00:00", reais(3), "61")};
// The band a new price table starts with.
const std::vector<VoranBand> kSoTolerancia = {band("T1", "00:00", "00:01", reais(2), "71", {}, true)};
// One such price fits a 64-bit amount, but 7305 days make 10519200 passes of one minute, more than
// 2^23. The sum would exceed 2^73 raw units, so it must be reported as AmountOutOfRange and not
// wrap.
const std::vector<VoranBand> kPrecoEnorme = {
    band("X1", "00:00", "00:01", Currency::fromRaw(std::int64_t{1} << 50), "81")};
// An empty table fails with NoBands whatever the length of the stay, so it is kept apart from
// kSemDuracao, which accepts a stay of 0 minutes.
const std::vector<VoranBand> kSemFaixas;

// UTC has no daylight saving changes, so adding seconds moves the clock by the same amount on each
// day a long stay crosses.
const QDateTime kEntrada(QDate(2024, 3, 10), QTime(8, 0), Qt::UTC);
// Stays are given in seconds and release times in minutes; multiplying by kMin turns minutes into
// seconds.
constexpr std::int64_t kMin = 60;
constexpr std::int64_t kDia = 1440 * kMin;

// What one case feeds to priceOverBands. Most cases fill it by position, so a new field belongs at
// the end. The bands pointer has no usable default: the test dereferences it for failing cases
// too. tipo matters for a monthly customer only; a casual one is priced even with "abc".
struct Input {
    const std::vector<VoranBand>* bands = nullptr;
    std::int64_t staySeconds = 0;  // exit minus entry: negative when the exit comes first
    bool convenio = false;
    bool mensalista = false;
    const char* tipo = "";
    bool minimoUmMinuto = false;
};

// Fields a case leaves out are still compared, against zero or an empty text. The exempt monthly
// customer, for instance, names no amount and so asserts that all three are zero, while the
// account codes of the bands passed are still expected.
struct Expected {
    int tempo = 0;
    const char* band = "";  // the band the stay ended in; "" when none
    Currency avulso{};
    Currency cp{};
    Currency ccp{};
    const char* contaAvulso = "";
    const char* contaCP = "";
    const char* contaCCP = "";
    std::int64_t liberadoMinutes = 0;  // after the entry
};

// When error is set, only the reason of the exception is compared and out is ignored, so failing
// cases leave it as {}.
struct PriceCase {
    const char* name;
    Input in;
    Expected out;
    std::optional<Reason> error = std::nullopt;
};

// Within a pass the loose price of a later band replaces that of an earlier one, and passes add
// up. 1800 minutes over kExemplo: the first pass ends at 1439 with 30, the other 361 minutes end
// in B60 with 30 more, giving 60 and a release at 2 * 1439 = 2878. A complete pass counts with its
// last band: over kFaixaInvertida 500 minutes need six passes of 7, then N3 with 9, giving 51.
// Control type "4" moves all parts to the partner: 8 + 6 + 4 = 18.
const PriceCase kPriceCases[] = {
    {"worked example: 50 minutes end in the second band",
     {&kExemplo, 50 * kMin}, {.tempo = 50, .band = "B15", .avulso = reais(5), .contaAvulso = "11", .liberadoMinutes = 60}},
    {"worked example: 10 minutes end in the tolerance band",
     {&kExemplo, 10 * kMin}, {.tempo = 10, .band = "TOL", .contaAvulso = "10", .liberadoMinutes = 15}},
    {"worked example: 30 hours take a complete pass and the third band again",
     {&kExemplo, 30 * 60 * kMin}, {.tempo = 1800, .band = "B60", .avulso = reais(60), .contaAvulso = "12", .liberadoMinutes = 2878}},
    {"0 minutes run no pass",
     {&kExemplo, 0}, {.tempo = 0, .liberadoMinutes = 0}},
    {"20 seconds count as one minute",
     {&kExemplo, 20}, {.tempo = 1, .band = "TOL", .contaAvulso = "10", .liberadoMinutes = 15}},
    {"0 seconds count as one minute for a lost card",
     {.bands = &kExemplo, .minimoUmMinuto = true}, {.tempo = 1, .band = "TOL", .contaAvulso = "10", .liberadoMinutes = 15}},
    {"seconds above a whole minute are dropped",
     {&kExemplo, 15 * kMin + 59}, {.tempo = 15, .band = "TOL", .contaAvulso = "10", .liberadoMinutes = 15}},
    {"one minute past the tolerance band",
     {&kExemplo, 16 * kMin}, {.tempo = 16, .band = "B15", .avulso = reais(5), .contaAvulso = "11", .liberadoMinutes = 60}},
    {"exact end of a band belongs to it",
     {&kExemplo, 60 * kMin}, {.tempo = 60, .band = "B15", .avulso = reais(5), .contaAvulso = "11", .liberadoMinutes = 60}},
    {"one minute past the end of a band",
     {&kExemplo, 61 * kMin}, {.tempo = 61, .band = "B60", .avulso = reais(30), .contaAvulso = "12", .liberadoMinutes = 1439}},
    {"exact end of the table needs no second pass",
     {&kExemplo, 1439 * kMin}, {.tempo = 1439, .band = "B60", .avulso = reais(30), .contaAvulso = "12", .liberadoMinutes = 1439}},
    {"one minute past the table starts a second pass",
     {&kExemplo, 1440 * kMin}, {.tempo = 1440, .band = "TOL", .avulso = reais(30), .contaAvulso = "10", .liberadoMinutes = 1454}},
    {"three complete passes and the tolerance band",
     {&kExemplo, (3 * 1439 + 10) * kMin}, {.tempo = 4327, .band = "TOL", .avulso = reais(90), .contaAvulso = "10", .liberadoMinutes = 4332}},
    {"exit before the entry prices the absolute difference",
     {&kExemplo, -50 * kMin}, {.tempo = 50, .band = "B15", .avulso = reais(5), .contaAvulso = "11", .liberadoMinutes = 60}},
    {"days, hours, minutes and seconds",
     {&kExemplo, kDia + 2 * 60 * kMin + 5 * kMin + 7}, {.tempo = 1565, .band = "B60", .avulso = reais(60), .contaAvulso = "12", .liberadoMinutes = 2878}},

    {"agreement: the customer pays the first band",
     {&kConvenioMisto, 30 * kMin, true},
     {.tempo = 30, .band = "CLI", .ccp = reais(4), .contaAvulso = "21", .contaCCP = "21", .liberadoMinutes = 60}},
    {"agreement: the customer's part of an earlier band stays beside the partner's",
     {&kConvenioMisto, 90 * kMin, true},
     {.tempo = 90, .band = "PAR", .cp = reais(6), .ccp = reais(4), .contaAvulso = "22", .contaCP = "22", .contaCCP = "21", .liberadoMinutes = 120}},
    {"agreement: a mixed band is a loose amount",
     {&kConvenioMisto, 150 * kMin, true},
     {.tempo = 150, .band = "MIX", .avulso = reais(8), .cp = reais(6), .ccp = reais(4), .contaAvulso = "23", .contaCP = "22", .contaCCP = "21", .liberadoMinutes = 180}},
    {"agreement parts are overwritten across passes, the loose part added",
     {&kConvenioMisto, 200 * kMin, true},
     {.tempo = 200, .band = "CLI", .avulso = reais(8), .cp = reais(6), .ccp = reais(4), .contaAvulso = "21", .contaCP = "22", .contaCCP = "21", .liberadoMinutes = 240}},
    {"agreement bands without an agreement are loose",
     {&kConvenioMisto, 90 * kMin}, {.tempo = 90, .band = "PAR", .avulso = reais(6), .contaAvulso = "22", .liberadoMinutes = 120}},
    {"agreement whose bands all go to the partner: passes add nothing",
     {&kConveniadoPaga, 3000 * kMin, true},
     {.tempo = 3000, .band = "P2", .cp = reais(12), .contaAvulso = "31", .contaCP = "31", .liberadoMinutes = 4317}},

    {"monthly customer billed to the contract takes the whole price as the partner's part",
     {&kExemplo, 50 * kMin, false, true, "4"},
     {.tempo = 50, .band = "B15", .cp = reais(5), .contaAvulso = "11", .liberadoMinutes = 60}},
    {"monthly customer billed to the contract under an agreement",
     {&kConvenioMisto, 150 * kMin, true, true, "4"},
     {.tempo = 150, .band = "MIX", .cp = reais(18), .contaAvulso = "23", .contaCP = "22", .contaCCP = "21", .liberadoMinutes = 180}},
    {"monthly customer exempt",
     {&kConvenioMisto, 150 * kMin, true, true, "1"},
     {.tempo = 150, .band = "MIX", .contaAvulso = "23", .contaCP = "22", .contaCCP = "21", .liberadoMinutes = 180}},
    {"monthly customer on credits",
     {&kConvenioMisto, 150 * kMin, true, true, "2"},
     {.tempo = 150, .band = "MIX", .contaAvulso = "23", .contaCP = "22", .contaCCP = "21", .liberadoMinutes = 180}},
    {"monthly customer on a period",
     {&kConvenioMisto, 150 * kMin, true, true, "3"},
     {.tempo = 150, .band = "MIX", .contaAvulso = "23", .contaCP = "22", .contaCCP = "21", .liberadoMinutes = 180}},
    {"control type of a casual customer is not read",
     {&kExemplo, 50 * kMin, false, false, "abc"},
     {.tempo = 50, .band = "B15", .avulso = reais(5), .contaAvulso = "11", .liberadoMinutes = 60}},
    {"monthly customer with a control type that is not a number",
     {&kExemplo, 50 * kMin, false, true, "abc"}, {}, Reason::InvalidControlType},
    {"monthly customer with no control type",
     {&kExemplo, 0, false, true, ""}, {}, Reason::InvalidControlType},

    {"a band running backwards counts negative minutes",
     {&kFaixaInvertida, 100 * kMin}, {.tempo = 100, .band = "N1", .avulso = reais(5), .contaAvulso = "41", .liberadoMinutes = 120}},
    {"passes that reach further than they move on",
     {&kFaixaInvertida, 500 * kMin}, {.tempo = 500, .band = "N3", .avulso = reais(51), .contaAvulso = "43", .liberadoMinutes = 540}},
    {"twenty years over a one-minute table",
     {&kSoTolerancia, 7305 * kDia},
     {.tempo = 10519200, .band = "T1", .avulso = reais(2 * 10519200), .contaAvulso = "71", .liberadoMinutes = 10519200}},
    {"a table that moves backwards still prices a stay within its first pass",
     {&kPassagemNegativa, 30 * kMin}, {.tempo = 30, .band = "R1", .avulso = reais(5), .contaAvulso = "51", .liberadoMinutes = 60}},
    {"a table that moves backwards cannot reach a longer stay",
     {&kPassagemNegativa, 90 * kMin}, {}, Reason::BandsWithoutLength},
    {"a table of zero minutes prices a stay of 0 minutes",
     {&kSemDuracao, 0}, {.tempo = 0, .liberadoMinutes = 0}},
    {"a table of zero minutes cannot reach a stay",
     {&kSemDuracao, 10 * kMin}, {}, Reason::BandsWithoutLength},
    {"no bands, even for a stay of 0 minutes",
     {&kSemFaixas, 0}, {}, Reason::NoBands},
    {"a total beyond the money range",
     {&kPrecoEnorme, 7305 * kDia}, {}, Reason::AmountOutOfRange},
};

TEST(VoranPrice, PricesStaysOverTheBands)
{
    for (const PriceCase& c : kPriceCases) {
        SCOPED_TRACE(c.name);
        qv::VoranPriceInput input;
        input.dhEntrada = kEntrada;
        // addSecs accepts a negative number, which puts the exit before the entry; those cases
        // expect the same price as the positive stay.
        input.dhSaida = kEntrada.addSecs(c.in.staySeconds);
        input.convenio = c.in.convenio;
        input.ehMensalista = c.in.mensalista;
        input.codTipoControleAcessoCred = QString::fromLatin1(c.in.tipo);
        input.minimoUmMinuto = c.in.minimoUmMinuto;

        // Another exception type is not caught here, so it would fail the test instead of passing
        // as the expected error.
        if (c.error) {
            try {
                qv::priceOverBands(*c.in.bands, input);
                // Without this line a case that returns a price normally would go through
                // unnoticed, because the result of the call is dropped.
                ADD_FAILURE() << "priced without failing";
            } catch (const VoranPriceError& e) {
                EXPECT_EQ(e.reason(), *c.error) << e.what();
            }
            // The checks below would compare against an empty Expected, so a failing case has to
            // stop here.
            continue;
        }
        const qv::VoranPrice price = qv::priceOverBands(*c.in.bands, input);
        EXPECT_EQ(price.stay.tempoPermanencia, c.out.tempo);
        // The code of the band in which the stay ended, empty when no pass was run, as for 0
        // minutes.
        EXPECT_EQ(price.codTabPrecoFaixaHorario(), QString::fromLatin1(c.out.band));
        EXPECT_EQ(price.valorAvulso, c.out.avulso) << price.valorAvulso.toString();
        EXPECT_EQ(price.valorConvTabPrecoCP, c.out.cp) << price.valorConvTabPrecoCP.toString();
        EXPECT_EQ(price.valorConvTabPrecoCCP, c.out.ccp) << price.valorConvTabPrecoCCP.toString();
        // The loose account code follows the last band reached even if the loose amount is zero:
        // after 30 minutes of kConvenioMisto under an agreement it is "21", although the 4 belongs
        // to the customer's agreement part.
        EXPECT_EQ(price.codPlanoContaAvulso, QString::fromLatin1(c.out.contaAvulso));
        EXPECT_EQ(price.codPlanoContaCP, QString::fromLatin1(c.out.contaCP));
        EXPECT_EQ(price.codPlanoContaCCP, QString::fromLatin1(c.out.contaCCP));
        // The release time is the end of the last band reached, not the exit: 50 minutes over
        // kExemplo are released until minute 60.
        EXPECT_EQ(price.dhLiberado, kEntrada.addSecs(c.out.liberadoMinutes * kMin))
            << price.dhLiberado.toString(Qt::ISODate).toStdString();
    }
}

// The parts keep the seconds that the total in minutes drops. One day, 2 hours, 5 minutes and 7
// seconds give 1440 + 120 + 5 = 1565. Below a minute the total rounds up instead: 20 seconds count
// as 1, but exactly 0 seconds stay 0.
TEST(VoranPrice, SplitsTheStayIntoItsParts)
{
    struct Case {
        const char* name;
        std::int64_t staySeconds;
        int dias, horas, minutos, segundos, tempo;
    };
    const Case cases[] = {
        {"nothing", 0, 0, 0, 0, 0, 0},
        {"under a minute", 20, 0, 0, 0, 20, 1},
        {"seconds dropped above a minute", 59 * kMin + 59, 0, 0, 59, 59, 59},
        {"a whole day", kDia, 1, 0, 0, 0, 1440},
        {"days, hours, minutes and seconds", kDia + 2 * 60 * kMin + 5 * kMin + 7, 1, 2, 5, 7, 1565},
        {"exit before the entry", -(kDia + 2 * 60 * kMin + 5 * kMin + 7), 1, 2, 5, 7, 1565},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parts come from the absolute difference, so a reversed stay yields the same positive
        // numbers.
        const qv::VoranStay stay = qv::stayBetween(kEntrada, kEntrada.addSecs(c.staySeconds));
        EXPECT_EQ(stay.dias, c.dias);
        EXPECT_EQ(stay.horas, c.horas);
        EXPECT_EQ(stay.minutos, c.minutos);
        EXPECT_EQ(stay.segundos, c.segundos);
        EXPECT_EQ(stay.tempoPermanencia, c.tempo);
    }
}

TEST(VoranPrice, RefusesStaysThatCannotBeMeasured)
{
    struct Case {
        const char* name;
        QDateTime entrada, saida;
    };
    // A default QDateTime is invalid, so no difference can be taken from it. The last case spans
    // about 4999 years, roughly 2.6 billion minutes, above the 2147483647 that a 32-bit int holds.
    const Case cases[] = {
        {"no entry time", QDateTime(), kEntrada},
        {"no exit time", kEntrada, QDateTime()},
        {"beyond 32-bit minutes", QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), QDateTime(QDate(5000, 1, 1), QTime(0, 0), Qt::UTC)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            qv::stayBetween(c.entrada, c.saida);
            ADD_FAILURE() << "measured";
        } catch (const VoranPriceError& e) {
            EXPECT_EQ(e.reason(), Reason::InvalidStay);
        }
    }
}

// A record as the movement screen fills it for an exit under an agreement.
TQVP_ACESSOVORAN agreementExit(std::int64_t staySeconds)
{
    TQVP_ACESSOVORAN record;
    // This value is meant to be overwritten: priceExit replaces it with the code of the band
    // reached.
    record.setCodTabPreco(QStringLiteral("CASUAL"));
    record.setNumConvenio(7);
    record.setCodCategConvenio(QStringLiteral("CAT"));
    record.setDHEntrada(kEntrada);
    record.setDHSaida(kEntrada.addSecs(staySeconds));
    return record;
}

TEST(VoranPriceRecord, StoresThePriceAndTheBandReached)
{
    // 1590 minutes over a table of 180: eight complete passes cover 1440, and the remaining 150
    // end in the third band, MIX. The 7 seconds do not affect the price but must show up in
    // SegundoSaida.
    TQVP_ACESSOVORAN record = agreementExit(kDia + 150 * kMin + 7);
    qv::priceExit(record, kConvenioMisto);

    EXPECT_EQ(record.CodCategoria(), QStringLiteral("CAT"));
    EXPECT_EQ(record.CodTabPreco(), QStringLiteral("MIX"));
    EXPECT_EQ(record.CodTabPrecoFaixaHorario(), QStringLiteral("MIX"));
    EXPECT_FALSE(record.BaixaTolerancia());
    EXPECT_EQ(record.ValorAvulso(), reais(8 * 9));  // eight complete passes, then the mixed band
    EXPECT_EQ(record.ValorConvTabPrecoCP(), reais(6));
    EXPECT_EQ(record.ValorConvTabPrecoCCP(), reais(4));
    // The loose part plus the customer's agreement part, 72 + 4; the partner's 6 is left out.
    EXPECT_EQ(record.ValorPedenteBaixa(), reais(76));
    // All three parts together: 72 + 6 + 4.
    EXPECT_EQ(record.ValorReceber(), reais(82));
    EXPECT_EQ(record.CodPlanoContaAvulso(), QStringLiteral("23"));
    EXPECT_EQ(record.CodPlanoContaCP(), QStringLiteral("22"));
    EXPECT_EQ(record.CodPlanoContaCCP(), QStringLiteral("21"));
    // The release comes at the end of the ninth pass, minute 1620, because MIX is the last band.
    EXPECT_EQ(record.DHLiberado(), kEntrada.addSecs(9 * 180 * kMin));
    EXPECT_EQ(record.DiasSaida(), 1);
    EXPECT_EQ(record.HoraSaida(), 2);
    EXPECT_EQ(record.MinutoSaida(), 30);
    EXPECT_EQ(record.SegundoSaida(), 7);
}

// Prices the same record twice. The first call leaves real values behind, so the second, with an
// exit equal to the entry, shows which fields are reset and which survive.
TEST(VoranPriceRecord, ZeroStayClearsTheOutputsButKeepsTheTables)
{
    TQVP_ACESSOVORAN record = agreementExit(10 * kMin);
    qv::priceExit(record, kConveniadoPaga);
    // If the first call had not set the flag, finding it true later would say nothing about it
    // being kept, so the test stops here.
    ASSERT_TRUE(record.BaixaTolerancia());

    record.setDHSaida(kEntrada);
    qv::priceExit(record, kConveniadoPaga);

    // These three fields still describe the first pricing, since a stay of 0 minutes reaches no
    // band that could replace them.
    EXPECT_EQ(record.CodTabPreco(), QStringLiteral("P1"));
    EXPECT_EQ(record.CodCategoria(), QStringLiteral("CAT"));
    EXPECT_TRUE(record.BaixaTolerancia());
    // Cleared although the first call had stored P1 and its account "30".
    EXPECT_TRUE(record.CodTabPrecoFaixaHorario().isEmpty());
    EXPECT_TRUE(record.CodPlanoContaAvulso().isEmpty());
    EXPECT_TRUE(record.CodPlanoContaCP().isEmpty());
    EXPECT_EQ(record.ValorReceber(), Currency());
    EXPECT_EQ(record.DHLiberado(), kEntrada);
}

// A failing priceExit must change nothing, so an error cannot leave amounts of one stay beside the
// times of another.
TEST(VoranPriceRecord, FailureLeavesTheRecordAsItWas)
{
    struct Case {
        const char* name;
        const std::vector<VoranBand>* bands;
        bool mensalista;
        const char* tipo;
        // Compared with the whole message text, including the line break inside it; the literals
        // hold accented letters and are therefore read as UTF-8.
        const char* message;
    };
    const Case cases[] = {
        {"control type not a number", &kExemplo, true, "4a", "'4a' não é um valor inteiro válido"},
        {"no control type", &kExemplo, true, "",
         "O credenciado deste mensalista não tem forma de controle de acesso; corrija o cadastro do credenciado."},
        {"no bands", &kSemFaixas, false, "",
         "RegistraSaidaVoranMovtoCalculoValorSaida\rNão existem faixas de horário cadastradas para a "
         "categoria selecionanda"},
        {"bands of zero minutes", &kSemDuracao, false, "", "A tabela de preços não possui faixas horárias válidas."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQVP_ACESSOVORAN record = agreementExit(50 * kMin);
        record.setNumConvenio(0);
        // A successful pricing first, so the record holds the 50-minute result (band B15, price 5)
        // and any field cleared or rewritten by the failing call differs from it.
        qv::priceExit(record, kExemplo);
        // A different stay from the one just priced: outputs recomputed for 10 minutes before the
        // failure would not match the old ones.
        record.setDHSaida(kEntrada.addSecs(10 * kMin));
        record.setEhMensalista(c.mensalista);
        record.setCodTipoControleAcessoCred(QString::fromUtf8(c.tipo));
        // Copied after the inputs are changed, so the comparison covers only what the failing call
        // does.
        const TQVP_ACESSOVORAN before = record;

        try {
            qv::priceExit(record, *c.bands);
            ADD_FAILURE() << "priced without failing";
        } catch (const VoranPriceError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_TRUE(record == before);
    }
}

TEST(VoranPriceRecord, TempoPermanenciaStoresTheStayParts)
{
    TQVP_ACESSOVORAN record;
    record.setDHEntrada(kEntrada);
    // An exit 3 days, 4 hours and 20 seconds before the entry; the sign must not reach the stored
    // parts.
    record.setDHSaida(kEntrada.addSecs(-(3 * kDia + 4 * 60 * kMin + 20)));

    // This call has to come first, because it also stores the parts read below. The 20 seconds are
    // dropped from the total of 4560 minutes.
    EXPECT_EQ(record.TempoPermanencia(), 3 * 1440 + 4 * 60);
    EXPECT_EQ(record.DiasSaida(), 3);
    EXPECT_EQ(record.HoraSaida(), 4);
    EXPECT_EQ(record.MinutoSaida(), 0);
    EXPECT_EQ(record.SegundoSaida(), 20);
}

}  // namespace
