#include "services/un_RelFaturamento.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_LeituraCampo.h"
#include "services/un_TransacaoLeitura.h"

#include <QDateTime>

namespace {

using qv::Currency;
using qv::dinheiroCampo;

const QString kMovtoFechado = QStringLiteral("i000000000000000000000004");

// The period as [first day, day after the last) and the operator, as parameters.
qv::fb::Params parametros(const TFiltroPeriodoCaixa& f, bool comProduto = false)
{
    qv::fb::Params p{{QStringLiteral("data_inicial"), QDateTime(f.inicio, QTime(0, 0))},
                     {QStringLiteral("data_final"), QDateTime(f.fim.addDays(1), QTime(0, 0))}};
    if (f.operador) p.emplace_back(QStringLiteral("seg_usuario_id"), *f.operador);
    if (comProduto && f.produto) p.emplace_back(QStringLiteral("cod_produto"), *f.produto);
    return p;
}

QString noPeriodo(const QString& coluna)
{
    return QStringLiteral("%1 >= :data_inicial and %1 < :data_final").arg(coluna);
}

// The register of column `coluna` belongs to the chosen operator (nothing when none is chosen).
QString doOperador(const TFiltroPeriodoCaixa& f, const QString& coluna)
{
    if (!f.operador) return {};
    return QStringLiteral(" and exists (select 1 from FIN_CAIXAOPERADOR co where co.ID = %1 "
                          "and co.SEG_USUARIO_ID = :seg_usuario_id)").arg(coluna);
}

// The billing movement `fm` was paid through an operator register (of the chosen operator).
QString pagoEmCaixa(const TFiltroPeriodoCaixa& f)
{
    return QStringLiteral(" and exists (select 1 from FAT_MOVTO_FIN mf join FIN_MOVTO m on m.ID = mf.FIN_MOVTO_ID "
                          "join FIN_CAIXAOPERADOR co on co.ID = m.FIN_CAIXAOPERADOR_ID where mf.FAT_MOVTO_ID = fm.ID%1)")
        .arg(f.operador ? QStringLiteral(" and co.SEG_USUARIO_ID = :seg_usuario_id") : QString());
}

std::vector<qv::fb::Row> consultar(qv::fb::Transaction& trans, const QString& sql, const qv::fb::Params& params)
{
    qv::fb::Statement st(trans, sql);
    st.setParams(params);
    st.open();
    return st.fetchAll();
}

const QString kPrimeiroDiaMes = QStringLiteral("dateadd(1 - extract(day from %1) day to cast(%1 as date))");

}  // namespace

TRelFaturamento::TRelFaturamento(TDBFuncoesFIB& db) : m_db(db) {}

TDemonstrativoCaixa TRelFaturamento::demonstrativo(const TFiltroPeriodoCaixa& f)
{
    const auto trans = qv::novaTransacaoLeitura(m_db);
    TDemonstrativoCaixa d;
    const TFigurasFechamento caixas = TFechamentoCaixa(m_db).figuras(
        *trans, TEscopoCaixa::periodo(QDateTime(f.inicio, QTime(0, 0)), QDateTime(f.fim.addDays(1), QTime(0, 0)), f.operador));
    d.contas = caixas.contas;
    d.fundoCaixa = caixas.vlAbertura;

    const QString sql =
        QStringLiteral("select x.TIPO, x.NM_PRODUTO, sum(x.QT), sum(x.VL) from ("
                       "select cast('AVULSO' as varchar(11)) as TIPO, p.NM_PRODUTO, coalesce(i.QT_ITEM, 0) as QT, "
                       "coalesce(i.VL_ITEM, 0) * coalesce(i.QT_ITEM, 0) as VL from FAT_MOVTO fm "
                       "join FAT_MOVTO_ITEM i on i.FAT_MOVTO_ID = fm.ID left join FAT_PRODUTO p on p.ID = i.FAT_PRODUTO_ID "
                       "where fm.GEN_SIT_FAT = 4 and ")
        + noPeriodo(QStringLiteral("fm.DH_MOVTO")) + pagoEmCaixa(f)
        + QStringLiteral(" union all select 'POS', p.NM_PRODUTO, 1, coalesce(r.VL_RECEBER, 0) from VORAN_CONVENIORECEBER r "
                         "join VORAN_MOVTO v on v.HANDLE25 = r.FK_MOVTO "
                         "left join VORAN_TABELAPRECO t on t.HANDLE25 = v.FK_CATEGORIA "
                         "left join FAT_PRODUTO p on p.ID = t.FAT_PRODUTO_ID where v.FK_SITUACAO = '")
        + kMovtoFechado + QStringLiteral("' and ") + noPeriodo(QStringLiteral("r.DH_LANC"))
        + doOperador(f, QStringLiteral("v.FIN_CAIXAOPERADOR_ID"))
        + QStringLiteral(" union all select 'TOLERANCIA', p.NM_PRODUTO, 1, 0 from VORAN_MOVTO v "
                         "left join VORAN_TABELAPRECO t on t.HANDLE25 = v.FK_CATEGORIA "
                         "left join FAT_PRODUTO p on p.ID = t.FAT_PRODUTO_ID where v.FK_SITUACAO = '")
        + kMovtoFechado + QStringLiteral("' and v.FL_TOLERANCIA = 1 and v.FAT_CONTRATO_ID is null and ")
        + noPeriodo(QStringLiteral("v.DH_SAIDA")) + doOperador(f, QStringLiteral("v.FIN_CAIXAOPERADOR_ID"))
        + QStringLiteral(") x group by x.TIPO, x.NM_PRODUTO order by x.TIPO, x.NM_PRODUTO");
    for (const auto& r : consultar(*trans, sql, parametros(f)))
        d.faturamento.push_back({r[0].asString(), r[1].asString(), dinheiroCampo(r[2]), dinheiroCampo(r[3])});

    const QString avulso = QStringLiteral("select sum(coalesce(i.VL_ITEM, 0) * coalesce(i.QT_ITEM, 0)) from FAT_MOVTO fm "
                                          "join FAT_MOVTO_ITEM i on i.FAT_MOVTO_ID = fm.ID where ")
        + noPeriodo(QStringLiteral("fm.DH_MOVTO")) + pagoEmCaixa(f);
    for (const auto& r : consultar(*trans, avulso, parametros(f))) d.totalFatAvulso = dinheiroCampo(r[0]);
    // Each movement once, reached through its key from the period's receivables.
    const QString pos = QStringLiteral("select sum(coalesce(v.VL_CP, 0)) from (select distinct r.FK_MOVTO from VORAN_CONVENIORECEBER r "
                                       "where ")
        + noPeriodo(QStringLiteral("r.DH_LANC"))
        + QStringLiteral(") x join VORAN_MOVTO v on v.HANDLE25 = x.FK_MOVTO where v.FK_SITUACAO = '") + kMovtoFechado
        + QStringLiteral("' and v.VL_CP > 0") + doOperador(f, QStringLiteral("v.FIN_CAIXAOPERADOR_ID"));
    for (const auto& r : consultar(*trans, pos, parametros(f))) d.totalFatPos = dinheiroCampo(r[0]);
    return d;
}

std::vector<TLinhaFaturamentoMes> TRelFaturamento::faturamentoMes(const TFiltroPeriodoCaixa& f)
{
    const QString produto = f.produto ? QStringLiteral(" and p.ID = :cod_produto") : QString();
    const QString mesMovto = kPrimeiroDiaMes.arg(QStringLiteral("fm.DH_MOVTO"));
    const QString mesLanc = kPrimeiroDiaMes.arg(QStringLiteral("r.DH_LANC"));
    const QString patio = QStringLiteral(" from VORAN_MOVTO v join VORAN_CONVENIORECEBER r on r.FK_MOVTO = v.HANDLE25 "
                                         "left join VORAN_TABELAPRECO t on t.HANDLE25 = v.FK_CATEGORIA "
                                         "left join FAT_PRODUTO p on p.ID = t.FAT_PRODUTO_ID "
                                         "where v.FAT_MOVTO_ID is null and v.VL_CP > 0 and ")
        + noPeriodo(QStringLiteral("r.DH_LANC")) + produto;
    QStringList blocos;
    blocos << QStringLiteral("select %1 as DT_FATURAMENTO, p.NM_PRODUTO, coalesce(i.QT_ITEM, 0) as QT, "
                             "cast(0 as numeric(18,4)) as CP, coalesce(i.QT_ITEM, 0) * coalesce(i.VL_ITEM, 0) as AV "
                             "from FAT_MOVTO fm join FAT_MOVTO_ITEM i on i.FAT_MOVTO_ID = fm.ID "
                             "left join FAT_PRODUTO p on p.ID = i.FAT_PRODUTO_ID where fm.FAT_CONTRATO_ID is not null and ")
                      .arg(mesMovto)
            + noPeriodo(QStringLiteral("fm.DH_MOVTO")) + produto + pagoEmCaixa(f);
    blocos << QStringLiteral("select %1, p.NM_PRODUTO, coalesce(i.QT_ITEM, 0), coalesce(v.VL_CP, 0), "
                             "coalesce(i.QT_ITEM, 0) * coalesce(i.VL_ITEM, 0) "
                             "from FAT_MOVTO fm join FAT_MOVTO_ITEM i on i.FAT_MOVTO_ID = fm.ID "
                             "join VORAN_MOVTO v on v.FAT_MOVTO_ID = fm.ID "
                             "left join FAT_PRODUTO p on p.ID = i.FAT_PRODUTO_ID where ")
                      .arg(mesMovto)
            + noPeriodo(QStringLiteral("fm.DH_MOVTO")) + produto + pagoEmCaixa(f);
    blocos << QStringLiteral("select %1, p.NM_PRODUTO, 1, coalesce(v.VL_CP, 0), 0").arg(mesLanc) + patio
            + QStringLiteral(" and v.FIN_CAIXAOPERADOR_ID is not null and v.FAT_CONTRATO_ID is null")
            + doOperador(f, QStringLiteral("v.FIN_CAIXAOPERADOR_ID"));
    // Contract stays are validated at no register: no operator has them.
    if (!f.operador) {
        blocos << QStringLiteral("select %1, p.NM_PRODUTO, 1, coalesce(v.VL_CP, 0), 0").arg(mesLanc) + patio
                + QStringLiteral(" and v.FIN_CAIXAOPERADOR_ID is null and v.FAT_CONTRATO_ID is not null");
    }
    const QString sql = QStringLiteral("select x.DT_FATURAMENTO, x.NM_PRODUTO, sum(x.QT), sum(x.CP), sum(x.AV) from (")
        + blocos.join(QStringLiteral(" union all "))
        + QStringLiteral(") x group by x.DT_FATURAMENTO, x.NM_PRODUTO order by x.DT_FATURAMENTO, x.NM_PRODUTO");
    const auto trans = qv::novaTransacaoLeitura(m_db);
    std::vector<TLinhaFaturamentoMes> out;
    for (const auto& r : consultar(*trans, sql, parametros(f, true)))
        out.push_back({r[0].asDate(), r[1].asString(), dinheiroCampo(r[2]), dinheiroCampo(r[3]), dinheiroCampo(r[4])});
    return out;
}
