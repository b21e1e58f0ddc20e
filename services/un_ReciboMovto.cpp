#include "services/un_ReciboMovto.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_parametro.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_LeituraCampo.h"
#include "services/un_TransacaoLeitura.h"
#include "services/voran_price.h"

namespace {

QDateTime dataHora(const qv::fb::Statement& st, const char* campo)
{
    const qv::fb::Value& v = st.fieldByName(QLatin1String(campo));
    return v.isNull() ? QDateTime() : v.asDateTime();
}

}  // namespace

std::optional<TReciboMovto> lerReciboMovto(TDBFuncoesFIB& db, const TParametros& parametros, const QString& handle25)
{
    qv::fb::Transaction trans(*db.getDatabase(), qv::opcoesLeitura());
    TReciboMovto r;
    qv::fb::Value finMovto;
    {
        qv::fb::Statement st(trans, QStringLiteral("select m.HANDLE25, m.DE_PLACA, m.NU_SMARTCARD, m.DH_ENTRADA, m.DH_SAIDA, "
                                                   "m.DH_LIBERADO, m.VL_TOTAL, m.FIN_MOVTO_ID, tp.DE_TABELAPRECO, "
                                                   "mm.NM_MODELO, ma.NM_MARCA, c.NM_COR from VORAN_MOVTO m "
                                                   "left join VORAN_TABELAPRECO tp on tp.HANDLE25 = m.FK_CATEGORIA "
                                                   "left join GEN_MARCA_MODELO mm on mm.ID = m.GEN_MARCA_MODELO_ID "
                                                   "left join GEN_MARCA ma on ma.ID = mm.GEN_MARCA_ID "
                                                   "left join GEN_COR c on c.ID = m.GEN_COR_ID "
                                                   "where m.HANDLE25 = :H"));
        st.setParam(QStringLiteral("H"), handle25);
        st.open();
        if (!st.fetch()) return std::nullopt;
        r.handle25 = qv::textoCampo(st, "HANDLE25");
        r.dePlaca = qv::textoCampo(st, "DE_PLACA");
        r.nuSmartcard = qv::textoCampo(st, "NU_SMARTCARD");
        r.dhEntrada = dataHora(st, "DH_ENTRADA");
        r.dhSaida = dataHora(st, "DH_SAIDA");
        r.dhLiberado = dataHora(st, "DH_LIBERADO");
        r.vlTotal = qv::dinheiroCampo(st.fieldByName(QStringLiteral("VL_TOTAL")));
        r.deTabelaPreco = qv::textoCampo(st, "DE_TABELAPRECO");
        r.nmModelo = qv::textoCampo(st, "NM_MODELO");
        r.nmMarca = qv::textoCampo(st, "NM_MARCA");
        r.nmCor = qv::textoCampo(st, "NM_COR");
        finMovto = st.fieldByName(QStringLiteral("FIN_MOVTO_ID"));
    }
    if (!finMovto.isNull()) {
        qv::fb::Statement st(trans, QStringLiteral("select f.DE_FORMA_PGTO, b.VL_BAIXA from FIN_MOVTO_BAIXA b "
                                                   "join FIN_FORMA_PGTO f on f.ID = b.FIN_FORMA_PGTO_ID "
                                                   "where b.FIN_MOVTO_ID = :M order by f.NU_ORDEM, b.ID"));
        st.setParam(QStringLiteral("M"), finMovto);
        st.open();
        while (st.fetch()) {
            r.pagamentos.push_back(
                {qv::textoCampo(st, "DE_FORMA_PGTO"), qv::dinheiroCampo(st.fieldByName(QStringLiteral("VL_BAIXA")))});
        }
    }
    trans.commit();
    if (r.dhEntrada.isValid() && r.dhSaida.isValid() && r.dhSaida >= r.dhEntrada)
        r.dePermanencia = qv::stayText(qv::stayBetween(r.dhEntrada, r.dhSaida));
    r.registraSaidaBaixa = parametros.getParamRegistraSaidaBaixa();
    r.usaMarcaModelo = parametros.getParamUsaMarcaModelo();
    r.usaCorVeiculo = parametros.getParamUsaCorVeiculo();
    return r;
}
