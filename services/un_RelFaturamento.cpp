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
// The register's key is a foreign key: without an operator, a key says there is a register.
QString pagoEmCaixa(const TFiltroPeriodoCaixa& f)
{
    return QStringLiteral(" and exists (select 1 from FAT_MOVTO_FIN mf join FIN_MOVTO m on m.ID = mf.FIN_MOVTO_ID "
                          "where mf.FAT_MOVTO_ID = fm.ID and %1)")
        .arg(f.operador ? QStringLiteral("exists (select 1 from FIN_CAIXAOPERADOR co where co.ID = m.FIN_CAIXAOPERADOR_ID "
                                         "and co.SEG_USUARIO_ID = :seg_usuario_id)")
                        : QStringLiteral("m.FIN_CAIXAOPERADOR_ID is not null"));
}

// The items of the billing movements `fm`. "fm.ID + 0": no item can lead to its billing
// movement, so the period's billing movements lead whatever the index statistics say.
const QString kItensDoMovto = QStringLiteral("join FAT_MOVTO_ITEM i on i.FAT_MOVTO_ID = fm.ID + 0 ");

// The product of the stay `v`'s price table, read per row: an outer join in that part would
// make the server run the operator's look-up first, and twice, for every stay of the period.
const QString kProdutoDaTabela = QStringLiteral("(select t.FAT_PRODUTO_ID from VORAN_TABELAPRECO t where t.HANDLE25 = v.FK_CATEGORIA)");

// The parts give the column `grupo`, the product key FAT_PRODUTO_ID and the `valores`. Summed
// per group and key first, so that each product's name is read once per group; then per name,
// which two products may share. Ordered by group and name.
QString somadoPorProduto(const QString& grupo, const QStringList& valores, const QStringList& partes)
{
    QStringList porChave;
    QStringList porNome;
    for (const QString& v : valores) {
        porChave << QStringLiteral("sum(x.%1) as %1").arg(v);
        porNome << QStringLiteral("sum(g.%1)").arg(v);
    }
    return QStringLiteral("select g.%1, p.NM_PRODUTO, %2 from (select x.%1, x.FAT_PRODUTO_ID, %3 from (%4) x group by 1, 2) g "
                          "left join FAT_PRODUTO p on p.ID = g.FAT_PRODUTO_ID group by 1, 2 order by 1, 2")
        .arg(grupo, porNome.join(QStringLiteral(", ")), porChave.join(QStringLiteral(", ")),
             partes.join(QStringLiteral(" union all ")));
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
    const TFigurasFechamento caixas = TFechamentoCaixa(m_db).contasEAbertura(
        *trans, TEscopoCaixa::periodo(QDateTime(f.inicio, QTime(0, 0)), QDateTime(f.fim.addDays(1), QTime(0, 0)), f.operador));
    d.contas = caixas.contas;
    d.fundoCaixa = caixas.vlAbertura;

    // Each part starts from its period's index: the billing movements, the receivables (their
    // stay reached through an outer join, which keeps that order; the stay's situation drops
    // receivables without one) and the stays. "+ 0" keeps the situation and the contract from
    // walking their indexes over the whole history.
    QStringList partes;
    partes << QStringLiteral("select cast('AVULSO' as varchar(11)) as TIPO, i.FAT_PRODUTO_ID, coalesce(i.QT_ITEM, 0) as QT, "
                             "coalesce(i.VL_ITEM, 0) * coalesce(i.QT_ITEM, 0) as VL from FAT_MOVTO fm ")
            + kItensDoMovto + QStringLiteral("where fm.GEN_SIT_FAT + 0 = 4 and ") + noPeriodo(QStringLiteral("fm.DH_MOVTO"))
            + pagoEmCaixa(f);
    partes << QStringLiteral("select 'POS', t.FAT_PRODUTO_ID, 1, coalesce(r.VL_RECEBER, 0) from VORAN_CONVENIORECEBER r "
                             "left join VORAN_MOVTO v on v.HANDLE25 = r.FK_MOVTO "
                             "left join VORAN_TABELAPRECO t on t.HANDLE25 = v.FK_CATEGORIA where v.FK_SITUACAO = '")
            + kMovtoFechado + QStringLiteral("' and ") + noPeriodo(QStringLiteral("r.DH_LANC"))
            + doOperador(f, QStringLiteral("v.FIN_CAIXAOPERADOR_ID"));
    partes << QStringLiteral("select 'TOLERANCIA', %1, 1, 0 from VORAN_MOVTO v where v.FK_SITUACAO = '").arg(kProdutoDaTabela)
            + kMovtoFechado + QStringLiteral("' and v.FL_TOLERANCIA = 1 and v.FAT_CONTRATO_ID + 0 is null and ")
            + noPeriodo(QStringLiteral("v.DH_SAIDA")) + doOperador(f, QStringLiteral("v.FIN_CAIXAOPERADOR_ID"));
    const QString sql = somadoPorProduto(QStringLiteral("TIPO"), {QStringLiteral("QT"), QStringLiteral("VL")}, partes);
    for (const auto& r : consultar(*trans, sql, parametros(f)))
        d.faturamento.push_back({r[0].asString(), r[1].asString(), dinheiroCampo(r[2]), dinheiroCampo(r[3])});

    const QString avulso = QStringLiteral("select sum(coalesce(i.VL_ITEM, 0) * coalesce(i.QT_ITEM, 0)) from FAT_MOVTO fm ")
        + kItensDoMovto + QStringLiteral("where ") + noPeriodo(QStringLiteral("fm.DH_MOVTO")) + pagoEmCaixa(f);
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
    // Products are compared by key: items and price tables have theirs as foreign keys. "+ 0"
    // keeps the product's index from walking all its items of the history.
    const QString produtoItem = f.produto ? QStringLiteral(" and i.FAT_PRODUTO_ID + 0 = :cod_produto") : QString();
    const QString mesMovto = kPrimeiroDiaMes.arg(QStringLiteral("fm.DH_MOVTO"));
    const QString mesLanc = kPrimeiroDiaMes.arg(QStringLiteral("r.DH_LANC"));
    // The period's receivables lead; their stay comes through an outer join, which keeps that
    // order, and a stay's value above zero drops receivables without one.
    const QString patio = QStringLiteral("select %1, t.FAT_PRODUTO_ID, 1, coalesce(v.VL_CP, 0), 0 "
                                         "from VORAN_CONVENIORECEBER r left join VORAN_MOVTO v on v.HANDLE25 = r.FK_MOVTO "
                                         "left join VORAN_TABELAPRECO t on t.HANDLE25 = v.FK_CATEGORIA "
                                         "where v.FAT_MOVTO_ID + 0 is null and v.VL_CP > 0 and ")
                              .arg(mesLanc)
        + noPeriodo(QStringLiteral("r.DH_LANC")) + (f.produto ? QStringLiteral(" and t.FAT_PRODUTO_ID = :cod_produto") : QString());
    QStringList partes;
    // The contract test comes before the register look-up, which it spares the other billings.
    partes << QStringLiteral("select %1 as DT_FATURAMENTO, i.FAT_PRODUTO_ID, coalesce(i.QT_ITEM, 0) as QT, "
                             "cast(0 as numeric(18,4)) as CP, coalesce(i.QT_ITEM, 0) * coalesce(i.VL_ITEM, 0) as AV "
                             "from FAT_MOVTO fm %2where fm.FAT_CONTRATO_ID + 0 is not null and ")
                      .arg(mesMovto, kItensDoMovto)
            + noPeriodo(QStringLiteral("fm.DH_MOVTO")) + produtoItem + pagoEmCaixa(f);
    partes << QStringLiteral("select %1, i.FAT_PRODUTO_ID, coalesce(i.QT_ITEM, 0), coalesce(v.VL_CP, 0), "
                             "coalesce(i.QT_ITEM, 0) * coalesce(i.VL_ITEM, 0) "
                             "from FAT_MOVTO fm %2join VORAN_MOVTO v on v.FAT_MOVTO_ID = fm.ID + 0 where ")
                      .arg(mesMovto, kItensDoMovto)
            + noPeriodo(QStringLiteral("fm.DH_MOVTO")) + produtoItem + pagoEmCaixa(f);
    partes << patio + QStringLiteral(" and v.FIN_CAIXAOPERADOR_ID + 0 is not null and v.FAT_CONTRATO_ID + 0 is null")
            + doOperador(f, QStringLiteral("v.FIN_CAIXAOPERADOR_ID"));
    // Contract stays are validated at no register: no operator has them.
    if (!f.operador)
        partes << patio + QStringLiteral(" and v.FIN_CAIXAOPERADOR_ID + 0 is null and v.FAT_CONTRATO_ID + 0 is not null");
    const QString sql = somadoPorProduto(QStringLiteral("DT_FATURAMENTO"),
                                         {QStringLiteral("QT"), QStringLiteral("CP"), QStringLiteral("AV")}, partes);
    const auto trans = qv::novaTransacaoLeitura(m_db);
    std::vector<TLinhaFaturamentoMes> out;
    for (const auto& r : consultar(*trans, sql, parametros(f, true)))
        out.push_back({r[0].asDate(), r[1].asString(), dinheiroCampo(r[2]), dinheiroCampo(r[3]), dinheiroCampo(r[4])});
    return out;
}
