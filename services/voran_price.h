#pragma once
// Exit price of a parking stay over the hour bands of a price table, with no database:
// the movement screen, the equipment service and the terminal's exit page query the bands
// and hand them here, so that all of them price a stay the same way.

#include "platform/currency/currency.h"

#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>

namespace qv {

// Who pays a band under an agreement (keys of VORAN_FORMARECCONV); any other key, the
// mixed one included, is priced as a loose amount.
inline constexpr QLatin1String kFormaRecConvClientePaga("i000000000000000000000001");
inline constexpr QLatin1String kFormaRecConvConveniadoPaga("i000000000000000000000002");

// One active row of VORAN_TABPRECOHORARIO, in the order of HR_INICIO.
struct VoranBand {
    QString handle25;           // HANDLE25
    QString fkCategoria;        // FK_CATEGORIA: the price table
    QTime hrInicio;             // HR_INICIO: only hours and minutes count; null reads 00:00
    QTime hrFim;                // HR_FIM
    Currency vlTabPrecoHorario; // VL_TABPRECOHORARIO: price of a stay that ends in this band
    QString finPlContaId;       // FIN_PLCONTA_ID
    bool flTolerancia = false;  // FL_TOLERANCIA
    QString fkFormaRecConv;     // FK_FORMARECCONV
};

struct VoranPriceInput {
    QDateTime dhEntrada;
    QDateTime dhSaida;
    bool convenio = false;  // the record's NumConvenio is above 0
    bool ehMensalista = false;
    QString codTipoControleAcessoCred;  // read only for a monthly customer
    // A stay under one minute, even of 0 seconds, is priced as one minute (a lost card).
    bool minimoUmMinuto = false;
};

// The stay between entry and exit, in either order.
struct VoranStay {
    int dias = 0;   // whole 24-hour periods
    int horas = 0;  // time of day of the difference
    int minutos = 0;
    int segundos = 0;
    int tempoPermanencia = 0;  // whole minutes priced; seconds dropped, but 1 to 59 seconds count as 1
};

struct VoranPrice {
    VoranStay stay;
    std::int64_t minutes = 0;          // where the passes over the bands stopped
    std::optional<VoranBand> endingBand;  // the band in which the stay ended; none for 0 minutes
    Currency valorAvulso;
    Currency valorConvTabPrecoCP;      // the agreement partner's part
    Currency valorConvTabPrecoCCP;     // the customer's part under the agreement
    QString codPlanoContaAvulso;
    QString codPlanoContaCP;
    QString codPlanoContaCCP;
    QDateTime dhLiberado;              // entry plus `minutes`: the end of the ending band

    QString codTabPrecoFaixaHorario() const { return endingBand ? endingBand->handle25 : QString(); }
    // What the driver settles at the exit.
    Currency valorPedenteBaixa() const { return valorAvulso + valorConvTabPrecoCCP; }
    Currency valorReceber() const { return valorAvulso + valorConvTabPrecoCP + valorConvTabPrecoCCP; }
};

class VoranPriceError : public std::runtime_error {
public:
    enum class Reason { NoBands, BandsWithoutLength, InvalidStay, AmountOutOfRange, InvalidControlType };

    VoranPriceError(Reason reason, const QString& message);
    Reason reason() const noexcept { return m_reason; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Reason m_reason;
};

// Throws VoranPriceError (InvalidStay) when either time is not set or the stay does not fit
// in 32-bit minutes.
VoranStay stayBetween(const QDateTime& entrada, const QDateTime& saida);

// The stay as the exit page and receipt show it: "1 d, 2 hr, 5 min e 7 segs"; parts of 0 are
// left out, the seconds are joined with " e " to whatever precedes them; "" for no time.
QString stayText(const VoranStay& stay);

// Prices the stay over the bands: each pass runs the bands in order, adding their lengths,
// until the stay is reached; a pass that runs through every band adds the last band's price
// and the next pass starts again from the first band. Agreement parts are overwritten, not
// added, across passes. Throws VoranPriceError; nothing is half-computed.
VoranPrice priceOverBands(std::span<const VoranBand> bands, const VoranPriceInput& input);

}  // namespace qv
