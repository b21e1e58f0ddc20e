/*
 * Drives a contactless reader and converts between the card's texts and the values the screens
 * use. Starting creates the reader through a factory and turns card events on; an event is brought
 * to this object's thread and becomes a signal there. The card operations go through one accessor
 * that throws while no reader is started, so iniciar must come first. Card numbers change from
 * hexadecimal to decimal, and date-times to and from a fixed-width text.
 */
#include "services/acs_smartcard/un_ACSSMARTCARD_PUA310V0.h"

#include "core/un_funcoes.h"
#include "platform/card/card_error.h"
#include "platform/card/pcsc_mifare_access.h"

#include <QMetaObject>

#include <limits>

namespace qv::smartcard {

QString getSenhaTotem(const TFuncoes& funcoes)
{
    return funcoes.getINIParam(kSecaoPUA310V, kChaveSenhaTotem, kSenhaTotemPadrao);
}

// The text has day, month, year, "T" and time, zero-padded: 5 March 2024 at 07:08:09 becomes
// "05032024T070809". Milliseconds are lost, and an invalid value gives empty text.
QString textoDataHoraCartao(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    const QDate d = value.date();
    const QTime t = value.time();
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(d.day()) + two(d.month()) + QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) +
           QLatin1Char('T') + two(t.hour()) + two(t.minute()) + two(t.second());
}

// The reverse of textoDataHoraCartao: with the "T" removed, "05032024070809" is cut at fixed
// positions. Characters after the fourteenth are ignored; a shorter text gives a null value.
QDateTime dataHoraDoTextoCartao(const QString& text)
{
    QString digits = text;
    digits.remove(QLatin1Char('T'));
    if (digits.size() < 14)
        return {};
    // Checked one by one because toInt would also accept a field such as "+5" or " 5".
    for (qsizetype i = 0; i < 14; ++i) {
        if (digits.at(i) < QLatin1Char('0') || digits.at(i) > QLatin1Char('9'))
            return {};
    }
    const auto field = [&digits](qsizetype at, qsizetype length) { return digits.mid(at, length).toInt(); };
    const QDate date(field(4, 4), field(2, 2), field(0, 2));
    const QTime time(field(8, 2), field(10, 2), field(12, 2));
    if (!date.isValid() || !time.isValid())
        return {};
    const QDateTime value(date, time);
    // A local time that does not exist (a daylight-saving gap) is moved by Qt; refuse it.
    return value.isValid() && value.time() == time ? value : QDateTime();
}

// Either letter case is accepted and leading zeros vanish: "1A2B" becomes "6699" and "00FF"
// becomes "255". Empty or non-hexadecimal text throws.
QString numeroDecimalDoIdCartao(const QString& hexId)
{
    constexpr auto kMax = static_cast<quint64>(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    bool ok = !hexId.isEmpty();
    for (const QChar c : hexId) {
        const int digit = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
        // Tested before the shift, so that no high bits are lost: 07FFFFFFFFFFFFFF may still take
        // a digit, and with F reaches exactly the largest signed 64-bit number. An id of
        // 8000000000000000 is refused at its last digit.
        if (digit < 0 || value > (kMax >> 4)) {
            ok = false;
            break;
        }
        value = (value << 4) | static_cast<quint64>(digit);
    }
    if (!ok || value > kMax)
        throw qv::card::CardError("Leitora de cartão: número de cartão inválido: " + hexId.toStdString() + ".");
    return QString::number(value);
}

}  // namespace qv::smartcard

TACSSMARTCARDPUA310V0::TACSSMARTCARDPUA310V0(const TFuncoes& funcoes, QObject* parent)
    : TACSSMARTCARDPUA310V0([&funcoes] { return qv::smartcard::getSenhaTotem(funcoes); },
                            [] {
                                return std::make_unique<qv::card::PcscMiFareAccess>(
                                    std::make_unique<qv::card::SystemPcsc>());
                            },
                            parent)
{
}

TACSSMARTCARDPUA310V0::TACSSMARTCARDPUA310V0(SenhaCartao senha, CriarLeitora criarLeitora, QObject* parent)
    : TACSSMARTCARD(parent), FSenha(std::move(senha)), FCriarLeitora(std::move(criarLeitora))
{
}

// The reader goes first, so that its thread never calls into a half-destroyed object.
TACSSMARTCARDPUA310V0::~TACSSMARTCARDPUA310V0()
{
    finalizar();
}

void TACSSMARTCARDPUA310V0::iniciar()
{
    finalizar();
    std::unique_ptr<qv::card::MiFareAccess> nova = FCriarLeitora();
    nova->setOnCard([this](int estado) {
        // Runs at once on this object's thread, otherwise queued to it; dropped when the
        // object is gone before the queue is served.
        QMetaObject::invokeMethod(this, [this, estado] { aoCartao(estado); }, Qt::AutoConnection);
    });
    nova->autoMode(-1);
    nova->detectRWD();
    // Stored only after the setup calls return: if one throws, the object is left without a
    // reader, and events handled before this point are dropped by aoCartao.
    FHMiFare = std::move(nova);
    setAuto(true);
}

void TACSSMARTCARDPUA310V0::finalizar()
{
    FHMiFare.reset();
}

void TACSSMARTCARDPUA310V0::aoCartao(int estado)
{
    // Tested on delivery, since a queued event may arrive after finalizar or after a screen turned
    // Auto off.
    if (!Auto() || !FHMiFare)
        return;
    if (estado == 0)
        emit SemCartao();
    else if (estado == 1)
        emit ComCartao();
}

qv::card::MiFareAccess& TACSSMARTCARDPUA310V0::leitora() const
{
    if (!FHMiFare)
        throw qv::card::CardError("Leitora de cartão: a leitora não foi iniciada.");
    return *FHMiFare;
}

bool TACSSMARTCARDPUA310V0::DetecarEquipamento()
{
    return leitora().detectRWD() != 0;
}

QString TACSSMARTCARDPUA310V0::getNumSmartCard()
{
    qv::card::MiFareAccess& l = leitora();
    const QString id = l.getCardId();
    if (id.isEmpty())
        return {};
    // The password goes to the reader before the card is asked to authenticate with it.
    l.setCardPassword(FSenha());
    // A card that fails to authenticate looks to the caller like no card, while a malformed id
    // throws from the conversion below.
    if (l.authenticate() == 0)
        return {};
    return qv::smartcard::numeroDecimalDoIdCartao(id);
}

QDateTime TACSSMARTCARDPUA310V0::getDataHoraEntrada()
{
    // A reader not started, a failed read and an unreadable text all end as a null date-time here;
    // the other card operations let the exception through.
    try {
        return qv::smartcard::dataHoraDoTextoCartao(leitora().read());
    } catch (const std::exception&) {
        return {};
    }
}

bool TACSSMARTCARDPUA310V0::setDataHoraSaida(const QDateTime& prDataHoraSaida)
{
    qv::card::MiFareAccess& l = leitora();
    const QString texto = qv::smartcard::textoDataHoraCartao(prDataHoraSaida);
    // An invalid date-time gives empty text, so nothing is written and the card keeps its content.
    return !texto.isEmpty() && l.write(texto) != 0;
}

bool TACSSMARTCARDPUA310V0::limparSmartCard()
{
    // Failure shows only as an exception; the result is true whenever this call returns.
    leitora().clearCard();
    return true;
}

bool TACSSMARTCARDPUA310V0::finalzarSmartCard()
{
    return leitora().halt() != 0;
}

QString TACSSMARTCARDPUA310V0::getModeloSmartCard()
{
    return {};
}
