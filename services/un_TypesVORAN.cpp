#include "services/un_TypesVORAN.h"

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


VoranPriceInput priceInputOf(const TQVP_ACESSOVORAN& record)
{
    VoranPriceInput input;
    input.dhEntrada = record.DHEntrada();
    input.dhSaida = record.DHSaida();
    input.convenio = record.NumConvenio() > 0;
    input.ehMensalista = record.EhMensalista();
    input.codTipoControleAcessoCred = record.CodTipoControleAcessoCred();
    return input;
}

void applyPrice(TQVP_ACESSOVORAN& record, const VoranPrice& price)
{
    record.storeStay(price.stay);
    if (price.endingBand) {
        record.setCodCategoria(price.endingBand->fkCategoria);
        record.setCodTabPreco(price.endingBand->handle25);
        record.setBaixaTolerancia(price.endingBand->flTolerancia);
    }
    record.setCodTabPrecoFaixaHorario(price.codTabPrecoFaixaHorario());
    record.setCodPlanoContaCP(price.codPlanoContaCP);
    record.setValorConvTabPrecoCP(price.valorConvTabPrecoCP);
    record.setCodPlanoContaCCP(price.codPlanoContaCCP);
    record.setValorConvTabPrecoCCP(price.valorConvTabPrecoCCP);
    record.setCodPlanoContaAvulso(price.codPlanoContaAvulso);
    record.setValorAvulso(price.valorAvulso);
    record.setValorPedenteBaixa(price.valorPedenteBaixa());
    record.setDHLiberado(price.dhLiberado);
}

void priceExit(TQVP_ACESSOVORAN& record, std::span<const VoranBand> bands)
{
    applyPrice(record, priceOverBands(bands, priceInputOf(record)));
}

}  // namespace qv
