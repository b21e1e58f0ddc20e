#include "services/un_SaidaTerminal.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_FuncoesVoran.h"
#include "services/un_LeituraCampo.h"
#include "services/un_TransacaoLeitura.h"

namespace qv::terminal {

namespace {

}  // namespace

TConsultaSaida::TConsultaSaida(TDBFuncoesFIB& db) : m_db(db) {}

std::optional<TMovtoSaida> TConsultaSaida::movtoAberto(const QString& handle25)
{
    qv::fb::Transaction trans(*m_db.getDatabase(), qv::opcoesLeitura());
    qv::fb::Statement st(
        trans,
        QStringLiteral("select sm.HANDLE25, sm.DE_PLACA, sm.NU_SMARTCARD, sm.TX_OBSERVACAO, sm.DH_ENTRADA, "
                       "sm.FK_CATEGORIA, sm.GEN_COR_ID, c.NM_COR, sm.GEN_MARCA_MODELO_ID, mm.NM_MODELO, "
                       "m.ID as CODMARCA, m.NM_MARCA, sm.BL_IMAGE_01, tp.DE_TABELAPRECO, tp.FAT_PRODUTO_ID, "
                       "tp.NU_VIASTICKETSAIDA "
                       "from VORAN_MOVTO sm "
                       "left join GEN_COR c on c.ID = sm.GEN_COR_ID "
                       "left join GEN_MARCA_MODELO mm on mm.ID = sm.GEN_MARCA_MODELO_ID "
                       "left join GEN_MARCA m on m.ID = mm.GEN_MARCA_ID "
                       "left join VORAN_TABELAPRECO tp on tp.HANDLE25 = sm.FK_CATEGORIA "
                       "where sm.HANDLE25 = :HANDLE25 and sm.DH_SAIDA is null and sm.FK_SITUACAO = :ABERTO"));
    st.setParam(QStringLiteral("HANDLE25"), handle25);
    st.setParam(QStringLiteral("ABERTO"), qv::voran::kSituacaoAberto);
    st.open();
    if (!st.fetch()) return std::nullopt;
    TMovtoSaida m;
    m.handle25 = textoCampo(st, "HANDLE25");
    m.placa = textoCampo(st, "DE_PLACA");
    m.nuSmartCard = textoCampo(st, "NU_SMARTCARD");
    m.txObservacao = textoCampo(st, "TX_OBSERVACAO");
    m.dhEntrada = st.fieldByName(QStringLiteral("DH_ENTRADA")).asDateTime();
    m.codCategoria = textoCampo(st, "FK_CATEGORIA");
    m.deTabelaPreco = textoCampo(st, "DE_TABELAPRECO");
    m.codProduto = textoCampo(st, "FAT_PRODUTO_ID");
    const qv::fb::Value& vias = st.fieldByName(QStringLiteral("NU_VIASTICKETSAIDA"));
    m.viasReciboSaida = vias.isNull() ? 1 : vias.asInteger();
    m.codCor = textoCampo(st, "GEN_COR_ID");
    m.nomeCor = textoCampo(st, "NM_COR");
    m.codModelo = textoCampo(st, "GEN_MARCA_MODELO_ID");
    m.nomeModelo = textoCampo(st, "NM_MODELO");
    m.codMarca = textoCampo(st, "CODMARCA");
    m.nomeMarca = textoCampo(st, "NM_MARCA");
    const qv::fb::Value& imagem = st.fieldByName(QStringLiteral("BL_IMAGE_01"));
    if (!imagem.isNull()) m.imagem = imagem.asBytes();
    return m;
}

std::optional<TConvenio> TConsultaSaida::convenio(int numero)
{
    if (numero < 1) return std::nullopt;
    qv::fb::Transaction trans(*m_db.getDatabase(), qv::opcoesLeitura());
    qv::fb::Statement st(trans, QStringLiteral("select HANDLE25, NU_CONVENIO, DE_TABELAPRECO, FAT_PRODUTO_ID "
                                               "from VORAN_TABELAPRECO where NU_CONVENIO = :NU and FL_STATUS = 0"));
    st.setParam(QStringLiteral("NU"), numero);
    st.open();
    if (!st.fetch()) return std::nullopt;
    return TConvenio{textoCampo(st, "HANDLE25"), st.fieldByName(QStringLiteral("NU_CONVENIO")).asInteger(),
                     textoCampo(st, "DE_TABELAPRECO"), textoCampo(st, "FAT_PRODUTO_ID")};
}

std::vector<qv::PaymentMethod> TConsultaSaida::formasPagamento()
{
    qv::fb::Transaction trans(*m_db.getDatabase(), qv::opcoesLeitura());
    qv::fb::Statement st(trans, QStringLiteral("select ID, DE_FORMA_PGTO, NU_ORDEM, FL_TROCO from FIN_FORMA_PGTO "
                                               "where GEN_SITUACAO_ID = 1 order by NU_ORDEM"));
    st.open();
    std::vector<qv::PaymentMethod> formas;
    while (st.fetch()) {
        const qv::fb::Row& r = st.currentRow();
        formas.push_back({r[0].asInt64(), r[1].asString().trimmed(), static_cast<int>(r[2].asInt64()),
                          !r[3].isNull() && r[3].asInt64() != 0});
    }
    return formas;
}

std::vector<TItemLista> TConsultaSaida::listaUF()
{
    return lista(QStringLiteral("select HANDLE25, coalesce(NM_SIGLA_UF, '') || ' - ' || coalesce(NM_UF, ''), '', '' "
                                "from UF order by NM_SIGLA_UF"));
}

std::vector<TItemLista> TConsultaSaida::listaCidades(const QString& codUF)
{
    return lista(QStringLiteral("select HANDLE25, NM_CIDADE, '', '' from CIDADE where CD_UF = :COD order by NM_CIDADE"),
                 codUF);
}

std::vector<TItemLista> TConsultaSaida::listaModelos()
{
    return lista(QStringLiteral("select a.ID, a.NM_MODELO, a.GEN_MARCA_ID, b.NM_MARCA from GEN_MARCA_MODELO a "
                                "inner join GEN_MARCA b on b.ID = a.GEN_MARCA_ID order by a.NM_MODELO"));
}

std::vector<TItemLista> TConsultaSaida::listaCores()
{
    return lista(QStringLiteral("select ID, NM_COR, '', '' from GEN_COR order by NM_COR"));
}

std::vector<TItemLista> TConsultaSaida::lista(const QString& sql, const QString& codUF)
{
    qv::fb::Transaction trans(*m_db.getDatabase(), qv::opcoesLeitura());
    qv::fb::Statement st(trans, sql);
    if (sql.contains(QLatin1String(":COD"))) st.setParam(QStringLiteral("COD"), codUF);
    st.open();
    std::vector<TItemLista> itens;
    while (st.fetch()) {
        const qv::fb::Row& r = st.currentRow();
        itens.push_back({textoCampo(r[0]), textoCampo(r[1]), textoCampo(r[2]), textoCampo(r[3])});
    }
    return itens;
}

}  // namespace qv::terminal
