#include "services/un_PatioTerminal.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/statement.h"
#include "services/un_LeituraCampo.h"
#include "services/un_TransacaoLeitura.h"

namespace qv::terminal {

namespace {

// The columns every part of the patio union delivers, after the category and before the
// person's name. The key goes as a varchar: a CHAR travels padded to its full width, and
// the reload carries it once per vehicle inside.
const QString kColunasPatio = QStringLiteral(
    "cast(sm.HANDLE25 as varchar(25)) as HANDLE25, sm.ID, sm.DH_ENTRADA, sm.DH_SAIDA, sm.FK_SITUACAO, sm.DH_LIBERADO, sm.DE_PLACA, sm.NU_SMARTCARD, "
    "m.NM_MARCA, mm.NM_MODELO, c.NM_COR");
const QString kVeiculoPatio = QStringLiteral(
    "left join GEN_MARCA_MODELO mm on mm.ID = sm.GEN_MARCA_MODELO_ID "
    "left join GEN_MARCA m on m.ID = mm.GEN_MARCA_ID "
    "left join GEN_COR c on c.ID = sm.GEN_COR_ID ");

// Casual movements have no contract, so they never meet the other two parts and need no
// de-duplication; only the card holders and the contract vehicles are merged by `union`,
// a small sort. A contract's credentialed people are tested with EXISTS, so a car is not
// repeated once per person.
QString sqlPatio()
{
    const QString inicio = QStringLiteral("select cast('%1' as varchar(20)) as NM_CATEROGIA, ") + kColunasPatio;
    const QString credenciados =
        inicio.arg(QStringLiteral("Credenciado")) +
        QStringLiteral(", e.NM_ENTIDADE from VORAN_MOVTO sm "
                       "inner join FAT_CONTRATO fc on fc.ID = sm.FAT_CONTRATO_ID "
                       "inner join ACS_CRED_SMARTCARD accs on accs.ID = sm.ACS_CRED_SMARTCARD_ID "
                       "inner join ENTIDADE e on e.ID = fc.PES_PESSOA_ID ") +
        kVeiculoPatio +
        QStringLiteral("where sm.DH_SAIDA is null and fc.GEN_SITUACAO_ID = 1 and accs.GEN_SITUACAO_ID = 1 "
                       "and sm.FL_STATUS = 0 "
                       "and exists (select 1 from ACS_CREDENCIADO aac where aac.FAT_CONTRATO_ID = sm.FAT_CONTRATO_ID) "
                       "union ") +
        inicio.arg(QStringLiteral("Credenciado")) +
        QStringLiteral(", e.NM_ENTIDADE from VORAN_MOVTO sm "
                       "inner join VORAN_CONTRATO_VEICULO scv on scv.HANDLE25 = sm.FK_CONTRATO_VEICULO "
                       "inner join FAT_CONTRATO fc on fc.ID = scv.FAT_CONTRATO_ID "
                       "inner join ENTIDADE e on e.ID = fc.PES_PESSOA_ID ") +
        kVeiculoPatio +
        QStringLiteral("where sm.DH_SAIDA is null and sm.FK_CONTRATO_VEICULO is not null and sm.NU_SMARTCARD is null "
                       "and sm.FL_STATUS = 0");
    return QStringLiteral("select * from (") + credenciados + QStringLiteral(") credenciados union all ") +
           inicio.arg(QStringLiteral("Rotativo")) +
           QStringLiteral(", cast('' as varchar(150)) as NM_ENTIDADE from VORAN_MOVTO sm ") + kVeiculoPatio +
           QStringLiteral("where sm.DH_SAIDA is null and sm.FAT_CONTRATO_ID is null and sm.FK_CONTRATO_VEICULO is null "
                          "and sm.FL_STATUS = 0");
}

}  // namespace

TLeituraDataSet::TLeituraDataSet(TDBFuncoesFIB& db) : m_trans(*db.getDatabase(), qv::opcoesLeitura()), m_dados(m_trans) {}

void TLeituraDataSet::abrir(const QString& sql, const qv::fb::Params& params)
{
    m_dados.close();
    m_dados.setSelectSql(sql);
    m_dados.setParams(params);
    m_trans.start();
    try {
        m_dados.open();
    } catch (...) {
        m_trans.rollback();
        throw;
    }
    m_trans.commit();
}

void TConsultaPatio::atualizar() { m_leitura.abrir(sqlPatio()); }

bool TConsultaPatio::podeLiberar(int linha, bool registraSaidaBaixa) const
{
    const qv::fb::DataSet& d = dataSet();
    if (registraSaidaBaixa || linha < 0 || linha >= d.recordCount()) return false;
    const qv::fb::Row& r = d.row(linha);
    return r[d.fieldIndex(QStringLiteral("DH_SAIDA"))].isNull() &&
           textoCampo(r[d.fieldIndex(QStringLiteral("FK_SITUACAO"))]) == kSituacaoBaixado;
}

std::optional<TTicketPatio> lerTicketPatio(TDBFuncoesFIB& db, const QString& handle25)
{
    qv::fb::Transaction trans(*db.getDatabase(), qv::opcoesLeitura());
    const std::optional<qv::fb::Row> r =
        qv::fb::firstRow(trans,
                         QStringLiteral("select sm.HANDLE25, sm.DH_ENTRADA, sm.DE_PLACA, sm.NU_SMARTCARD, sm.TX_OBSERVACAO, "
                                        "tp.DE_TABELAPRECO, c.NM_COR, mm.NM_MODELO, m.NM_MARCA from VORAN_MOVTO sm "
                                        "inner join VORAN_TABELAPRECO tp on tp.HANDLE25 = sm.FK_CATEGORIA ") +
                             kVeiculoPatio + QStringLiteral("where sm.HANDLE25 = :HANDLE25"),
                         {{QStringLiteral("HANDLE25"), handle25}});
    if (!r) return std::nullopt;
    const qv::fb::Row& l = *r;
    TTicketPatio t;
    t.handle25 = textoCampo(l[0]);
    t.dhEntrada = l[1].asDateTime();
    t.dePlaca = textoCampo(l[2]);
    t.nuSmartcard = textoCampo(l[3]);
    t.txObservacao = textoCampo(l[4]);
    t.deTabelaPreco = textoCampo(l[5]);
    t.nmCor = textoCampo(l[6]);
    t.nmModelo = textoCampo(l[7]);
    t.nmMarca = textoCampo(l[8]);
    return t;
}

std::vector<TVeiculoPatio> lerVeiculosPatio(TDBFuncoesFIB& db)
{
    qv::fb::Transaction trans(*db.getDatabase(), qv::opcoesLeitura());
    qv::fb::Statement st(trans, QStringLiteral("select DE_PLACA, DH_ENTRADA, TX_OBSERVACAO from VORAN_MOVTO "
                                               "where DH_SAIDA is null order by DH_ENTRADA, DE_PLACA"));
    st.open();
    std::vector<TVeiculoPatio> veiculos;
    for (const qv::fb::Row& r : st.fetchAll()) veiculos.push_back({textoCampo(r[0]), r[1].asDateTime(), textoCampo(r[2])});
    return veiculos;
}

bool registrarSaidaLiberada(TDBFuncoesFIB& db, const QString& handle25, const std::function<void()>& liberarAcesso)
{
    qv::fb::Transaction trans(*db.getDatabase());
    qv::fb::Statement st(trans, QStringLiteral("update VORAN_MOVTO set DH_SAIDA = current_timestamp "
                                               "where HANDLE25 = :HANDLE25 and DH_SAIDA is null "
                                               "and FK_SITUACAO = :SITUACAO"));
    st.setParam(QStringLiteral("HANDLE25"), handle25);
    st.setParam(QStringLiteral("SITUACAO"), kSituacaoBaixado);
    const std::int64_t linhas = st.execute();
    if (linhas != 1) {
        trans.rollback();
        return false;
    }
    trans.commit();
    if (liberarAcesso) liberarAcesso();
    return true;
}

void TConsultaMonitor::consultar(const QDate& dia, TFiltroMonitor filtro)
{
    // Either branch of the day, then the filter over both. The day is a range of times, so
    // that each branch reads its own index range and not every stay of the history; the
    // "+ 0" terms keep the other indexes out of it.
    QString sql = QStringLiteral(
        "select DE_PLACA, DH_ENTRADA, DH_SAIDA from VORAN_MOVTO "
        "where ((DH_ENTRADA >= :INICIO and DH_ENTRADA < :FIM) "
        "or (DH_ENTRADA + 0 < :INICIO and DH_SAIDA >= :INICIO and DH_SAIDA < :FIM))");
    if (filtro == TFiltroMonitor::SomenteComEntrada) sql += QStringLiteral(" and DH_SAIDA is null");
    if (filtro == TFiltroMonitor::SomenteComSaida) sql += QStringLiteral(" and DH_SAIDA + 0 is not null");
    sql += QStringLiteral(" order by DH_ENTRADA + 0");
    m_leitura.abrir(sql, {{QStringLiteral("INICIO"), QDateTime(dia, QTime(0, 0))},
                          {QStringLiteral("FIM"), QDateTime(dia.addDays(1), QTime(0, 0))}});
}

std::vector<TMovimentoMonitor> TConsultaMonitor::movimentos() const
{
    std::vector<TMovimentoMonitor> lista;
    for (const qv::fb::Row& r : dataSet().rows()) {
        TMovimentoMonitor m{r[1].asDateTime(), std::nullopt, textoCampo(r[0])};
        if (!r[2].isNull()) m.dhSaida = r[2].asDateTime();
        lista.push_back(m);
    }
    return lista;
}

}  // namespace qv::terminal
