/*
 * Gives the reader interface its neutral behaviour: with no device behind it, the actions do
 * nothing, the checks report false and the reads return null or empty values, until a derived
 * class overrides them.
 */
#include "services/acs_smartcard/un_ACSSMARTCARD.h"

TACSSMARTCARD::TACSSMARTCARD(QObject* parent) : QObject(parent) {}

TACSSMARTCARD::~TACSSMARTCARD() = default;

void TACSSMARTCARD::iniciar() {}

void TACSSMARTCARD::finalizar() {}

bool TACSSMARTCARD::finalzarSmartCard()
{
    return false;
}

QDateTime TACSSMARTCARD::getDataHoraEntrada()
{
    return {};
}

bool TACSSMARTCARD::setDataHoraSaida(const QDateTime&)
{
    return false;
}

bool TACSSMARTCARD::limparSmartCard()
{
    return false;
}

QString TACSSMARTCARD::getNumSmartCard()
{
    return {};
}

QString TACSSMARTCARD::getModeloSmartCard()
{
    return {};
}

bool TACSSMARTCARD::DetecarEquipamento()
{
    return false;
}
