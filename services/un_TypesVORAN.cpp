#include "services/un_TypesVORAN.h"

#include "services/voran_price.h"

namespace qv {

int TQVP_ACESSOVORAN::TempoPermanencia()
{
    const VoranStay stay = stayBetween(FDHEntrada, FDHSaida);
    storeStay(stay);
    return stay.tempoPermanencia;
}

void TQVP_ACESSOVORAN::storeStay(const VoranStay& stay)
{
    FDiasSaida = stay.dias;
    FHoraSaida = stay.horas;
    FMinutoSaida = stay.minutos;
    FSegundoSaida = stay.segundos;
}

}  // namespace qv
