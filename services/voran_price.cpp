#include "services/voran_price.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace qv {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kMsPerHour = 3'600'000;
constexpr std::int64_t kMsPerMinute = 60'000;
constexpr std::int64_t kMinutesPerDay = 1440;
constexpr int kTipoFaturamentoPos = 4;

[[noreturn]] void fail(VoranPriceError::Reason reason, const QString& message)
{
    throw VoranPriceError(reason, message);
}

[[noreturn]] void failAmountOutOfRange()
{
    fail(VoranPriceError::Reason::AmountOutOfRange,
         QStringLiteral("O valor da permanência excede o limite de cálculo."));
}

Currency checkedAdd(Currency a, Currency b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a.raw(), b.raw(), &sum))
        failAmountOutOfRange();
    return Currency::fromRaw(sum);
}

Currency checkedTimes(Currency a, std::int64_t n)
{
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a.raw(), n, &product))
        failAmountOutOfRange();
    return Currency::fromRaw(product);
}

int controlTypeOf(const QString& text)
{
    if (text.trimmed().isEmpty())
        fail(VoranPriceError::Reason::InvalidControlType,
             QStringLiteral("O credenciado deste mensalista não tem forma de controle de acesso; "
                            "corrija o cadastro do credenciado."));
    bool ok = false;
    const int type = text.toInt(&ok, 10);
    if (!ok)
        fail(VoranPriceError::Reason::InvalidControlType,
             QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    return type;
}

int minuteOfDay(const QTime& time)
{
    return time.isValid() ? time.hour() * 60 + time.minute() : 0;
}

// A band whose end lies before its start has a negative length, and it counts as such.
std::int64_t lengthOf(const VoranBand& band)
{
    return minuteOfDay(band.hrFim) - minuteOfDay(band.hrInicio);
}

struct PassShape {
    std::int64_t length = 0;         // minutes a complete pass adds
    std::int64_t highestReach = 0;   // furthest a pass gets past its start, checked after each band
};

PassShape shapeOf(std::span<const VoranBand> bands)
{
    PassShape shape{0, std::numeric_limits<std::int64_t>::min()};
    for (const VoranBand& band : bands) {
        shape.length += lengthOf(band);
        shape.highestReach = std::max(shape.highestReach, shape.length);
    }
    return shape;
}

// Working values of the passes over the bands.
struct Passes {
    std::span<const VoranBand> bands;
    bool convenio = false;
    std::int64_t stay = 0;

    std::int64_t minutes = 0;
    Currency total;
    Currency passAmount;
    Currency cp;
    Currency ccp;
    QString looseAccount;
    QString partnerAccount;
    QString customerAccount;
    const VoranBand* ending = nullptr;

    // Under an agreement the band's payer takes its amount away from the pass.
    void visit(const VoranBand& band)
    {
        looseAccount = band.finPlContaId;
        passAmount = band.vlTabPrecoHorario;
        if (!convenio)
            return;
        if (band.fkFormaRecConv == kFormaRecConvClientePaga) {
            customerAccount = band.finPlContaId;
            ccp = band.vlTabPrecoHorario;
            passAmount = Currency();
        }
        if (band.fkFormaRecConv == kFormaRecConvConveniadoPaga) {
            partnerAccount = band.finPlContaId;
            cp = band.vlTabPrecoHorario;
            passAmount = Currency();
        }
    }

    // One pass from the first band; true when the stay ended in it.
    bool runPass()
    {
        passAmount = Currency();
        for (const VoranBand& band : bands) {
            minutes += lengthOf(band);
            visit(band);
            if (minutes >= stay) {
                ending = &band;
                break;
            }
        }
        total = checkedAdd(total, passAmount);
        return ending != nullptr;
    }

    // Passes that cannot reach the stay all leave the same values behind and add the same
    // last-band amount, so after the first of them the rest are counted rather than run.
    void skipCompletePasses(const PassShape& shape)
    {
        if (minutes + shape.highestReach >= stay)
            return;
        const std::int64_t count = (stay - 1 - minutes - shape.highestReach) / shape.length + 1;
        total = checkedAdd(total, checkedTimes(passAmount, count));
        minutes += count * shape.length;
    }

    void run()
    {
        const PassShape shape = shapeOf(bands);
        while (minutes < stay) {
            if (runPass())
                return;
            // Passes that never move forward would repeat for ever.
            if (shape.length <= 0)
                fail(VoranPriceError::Reason::BandsWithoutLength,
                     QStringLiteral("A tabela de preços não possui faixas horárias válidas."));
            skipCompletePasses(shape);
        }
    }
};

}  // namespace

VoranPriceError::VoranPriceError(Reason reason, const QString& message)
    : std::runtime_error(message.toStdString()), m_reason(reason)
{
}

VoranStay stayBetween(const QDateTime& entrada, const QDateTime& saida)
{
    if (!entrada.isValid() || !saida.isValid())
        fail(VoranPriceError::Reason::InvalidStay,
             QStringLiteral("Data e hora de entrada e de saída devem ser informadas."));
    const std::int64_t ms = std::abs(entrada.msecsTo(saida));
    const std::int64_t rest = ms % kMsPerDay;
    const std::int64_t dias = ms / kMsPerDay;
    const auto horas = static_cast<int>(rest / kMsPerHour);
    const auto minutos = static_cast<int>(rest / kMsPerMinute % 60);
    const auto segundos = static_cast<int>(rest / 1000 % 60);
    const std::int64_t minutes = dias * kMinutesPerDay + horas * 60 + minutos;
    if (minutes > std::numeric_limits<int>::max())
        fail(VoranPriceError::Reason::InvalidStay,
             QStringLiteral("A permanência excede o limite de cálculo."));
    VoranStay stay;
    stay.dias = static_cast<int>(dias);
    stay.horas = horas;
    stay.minutos = minutos;
    stay.segundos = segundos;
    stay.tempoPermanencia = (minutes == 0 && segundos > 0) ? 1 : static_cast<int>(minutes);
    return stay;
}

QString stayText(const VoranStay& stay)
{
    QStringList parts;
    if (stay.dias > 0)
        parts << QStringLiteral("%1 d").arg(stay.dias);
    if (stay.horas > 0)
        parts << QStringLiteral("%1 hr").arg(stay.horas);
    if (stay.minutos > 0)
        parts << QStringLiteral("%1 min").arg(stay.minutos);
    QString text = parts.join(QStringLiteral(", "));
    if (stay.segundos > 0) {
        if (!text.isEmpty())
            text += QStringLiteral(" e ");
        text += QStringLiteral("%1 segs").arg(stay.segundos);
    }
    return text;
}

VoranPrice priceOverBands(std::span<const VoranBand> bands, const VoranPriceInput& input)
{
    if (bands.empty())
        fail(VoranPriceError::Reason::NoBands,
             QStringLiteral("RegistraSaidaVoranMovtoCalculoValorSaida\rNão existem faixas de horário "
                            "cadastradas para a categoria selecionanda"));
    // A control type that is not a number fails the pricing whatever the stay.
    const std::optional<int> tipoControle =
        input.ehMensalista ? std::optional<int>(controlTypeOf(input.codTipoControleAcessoCred))
                           : std::nullopt;

    VoranPrice price;
    price.stay = stayBetween(input.dhEntrada, input.dhSaida);
    if (input.minimoUmMinuto && price.stay.tempoPermanencia == 0)
        price.stay.tempoPermanencia = 1;

    Passes passes;
    passes.bands = bands;
    passes.convenio = input.convenio;
    passes.stay = price.stay.tempoPermanencia;
    passes.run();

    if (tipoControle) {
        // A contract billed to its holder pays the whole price as the partner's part; the other
        // contract types park for free.
        passes.cp = (*tipoControle == kTipoFaturamentoPos)
                        ? checkedAdd(checkedAdd(passes.ccp, passes.total), passes.cp)
                        : Currency();
        passes.ccp = Currency();
        passes.total = Currency();
    }

    price.minutes = passes.minutes;
    if (passes.ending)
        price.endingBand = *passes.ending;
    price.valorAvulso = passes.total;
    price.valorConvTabPrecoCP = passes.cp;
    price.valorConvTabPrecoCCP = passes.ccp;
    price.codPlanoContaAvulso = passes.looseAccount;
    price.codPlanoContaCP = passes.partnerAccount;
    price.codPlanoContaCCP = passes.customerAccount;
    price.dhLiberado = input.dhEntrada.addSecs(passes.minutes * 60);
    return price;
}

}  // namespace qv
