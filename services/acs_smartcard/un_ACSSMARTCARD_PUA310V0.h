#pragma once
// The desktop MiFare reader model "PUA310V0", over a MiFareAccess reader (PC/SC by
// default). The card's password comes from the installation's settings at each use; card
// events of the reader's thread are brought to this object's thread before they fire.

#include "platform/card/mifare_access.h"
#include "services/acs_smartcard/un_ACSSMARTCARD.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class TFuncoes;

namespace qv::smartcard {

// "CONFIG.INI" section and key of the card password, and its default.
inline constexpr QLatin1StringView kSecaoPUA310V{"PUA310V"};
inline constexpr QLatin1StringView kChaveSenhaTotem{"SENHATOTEM"};
inline constexpr QLatin1StringView kSenhaTotemPadrao{"730418"};

// The card password; an empty setting gets the default written back.
QString getSenhaTotem(const TFuncoes& funcoes);

// A card time as the reader stores it: day, month, four-digit year, "T", hour, minute,
// second, two digits each ("31122020T235959"). Empty for an invalid time.
QString textoDataHoraCartao(const QDateTime& value);
// The time of a card text: every "T" removed, the first 14 characters must be the digits of
// day, month, year, hour, minute and second of a real local time. A null date-time
// otherwise. Independent of the machine's locale.
QDateTime dataHoraDoTextoCartao(const QString& text);
// A card id in hexadecimal digits as decimal text ("1A2B" -> "6699"). Throws
// qv::card::CardError when it is not hexadecimal or does not fit a 64-bit card number.
QString numeroDecimalDoIdCartao(const QString& hexId);

}  // namespace qv::smartcard

class TACSSMARTCARDPUA310V0 : public TACSSMARTCARD {
    Q_OBJECT

public:
    using SenhaCartao = std::function<QString()>;
    using CriarLeitora = std::function<std::unique_ptr<qv::card::MiFareAccess>()>;

    // The PC/SC reader, its password read from "CONFIG.INI" through the utility object,
    // which must outlive this one.
    explicit TACSSMARTCARDPUA310V0(const TFuncoes& funcoes, QObject* parent = nullptr);
    TACSSMARTCARDPUA310V0(SenhaCartao senha, CriarLeitora criarLeitora, QObject* parent = nullptr);
    ~TACSSMARTCARDPUA310V0() override;

    // Creates the reader, switches its card detection on, looks for the reader and sets
    // Auto. A failure leaves no reader behind and reaches the caller.
    void iniciar() override;
    void finalizar() override;

    // Without iniciar every operation below throws qv::card::CardError, except
    // getDataHoraEntrada, which answers a null date-time on any failure.
    bool finalzarSmartCard() override;
    QDateTime getDataHoraEntrada() override;
    bool setDataHoraSaida(const QDateTime& prDataHoraSaida) override;
    bool limparSmartCard() override;
    QString getNumSmartCard() override;
    QString getModeloSmartCard() override;
    bool DetecarEquipamento() override;

private:
    void aoCartao(int estado);
    qv::card::MiFareAccess& leitora() const;

    SenhaCartao FSenha;
    CriarLeitora FCriarLeitora;
    std::unique_ptr<qv::card::MiFareAccess> FHMiFare;
};
