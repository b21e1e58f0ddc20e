#include "services/un_RelatoriosAdm.h"

#include "core/App.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_LeituraCampo.h"
#include "services/un_TransacaoLeitura.h"
#include "services/un_XLSExport.h"

#include <QLocale>

namespace qv::relatorios {

namespace {

using qv::Currency;
using qv::fb::Params;
using qv::fb::Row;
using qv::fb::Value;

std::vector<TOpcaoFiltro> opcoes(TDBFuncoesFIB& db, const QString& sql)
{
    std::vector<TOpcaoFiltro> out;
    for (const Row& r : lerLinhas(db, sql)) out.push_back({r[0], r[1].asString().trimmed()});
    return out;
}

QDateTime dataHora(const Value& v) { return v.isNull() ? QDateTime() : v.asDateTime(); }
QDate data(const Value& v) { return v.isNull() ? QDate() : v.asDate(); }

// The period's bounds as parameters: from the first day's start to the day after the last.
void periodo(Params& params, const TPeriodo& p)
{
    params.emplace_back(QStringLiteral("INICIO"), p.inicio.startOfDay());
    params.emplace_back(QStringLiteral("FIM"), p.fim.addDays(1).startOfDay());
}

// The billing movement fm has a financial entry at a cash register (of the operator, when
// chosen). Nested lookups, each on its key: a join here lets the server start from the few
// cash registers and walk all their entries for every billing movement.
QString pagaEmCaixa(const TFiltroFaturamentoDia& f)
{
    const QString operador = f.operador
        ? QStringLiteral(" and exists (select 1 from FIN_CAIXAOPERADOR co where co.ID = m.FIN_CAIXAOPERADOR_ID "
                         "and co.SEG_USUARIO_ID = :OPERADOR)")
        : QString();
    return QStringLiteral(" and exists (select 1 from FAT_MOVTO_FIN mf where mf.FAT_MOVTO_ID = fm.ID and exists ("
                          "select 1 from FIN_MOVTO m where m.ID = mf.FIN_MOVTO_ID and m.FIN_CAIXAOPERADOR_ID is not null")
        + operador + QStringLiteral("))");
}

// One row per item of a paid billing movement (of the chosen product), left ungrouped: a group
// here would sort the rows by day before the agreement look-up runs, which would then jump all
// over the parking movements. That look-up puts the agreement part of the billing's parking
// movements on its first item (of the chosen product), so each billing movement, its entries
// and its items are read once. "fm.ID + 0": no item can lead to its billing movement, so the
// period's billing movements lead whatever the index statistics say.
QString itensFaturados(const TFiltroFaturamentoDia& f)
{
    // "+ 0": the product's index would walk all its items of the history.
    const QString produto = f.produto ? QStringLiteral(" and i.FAT_PRODUTO_ID + 0 = :PRODUTO") : QString();
    const QString produtoPrimeiro = f.produto ? QStringLiteral(" and i2.FAT_PRODUTO_ID + 0 = :PRODUTO") : QString();
    // "+ 0" keeps the server from walking the whole key index to find the minimum.
    return QStringLiteral("select cast(fm.DH_MOVTO as date) as DT_FATURAMENTO, i.FAT_PRODUTO_ID, "
                          "cast(i.QT_ITEM as numeric(18,4)) as QT, "
                          "cast(coalesce((select sum(v.VL_CP) from VORAN_MOVTO v where v.FAT_MOVTO_ID = fm.ID "
                          "and v.VL_CP <> 0 and i.ID = (select min(i2.ID + 0) from FAT_MOVTO_ITEM i2 "
                          "where i2.FAT_MOVTO_ID = fm.ID")
        + produtoPrimeiro
        + QStringLiteral(")), 0) as numeric(18,4)) as CP, "
                         "cast(i.QT_ITEM * i.VL_ITEM as numeric(18,4)) as AV "
                         "from FAT_MOVTO fm join FAT_MOVTO_ITEM i on i.FAT_MOVTO_ID = fm.ID + 0 "
                         "where fm.DH_MOVTO >= :INICIO and fm.DH_MOVTO < :FIM")
        + produto + pagaEmCaixa(f);
}

// Post-paid stays without billing, by the day their agreement receivable was booked: those
// at a cash register without a contract, and those of a contract without one. The period's
// receivables are read once and lead; the movement and its register are reached on their
// keys, through outer joins that keep that order, and the price table's product once per day
// and table.
QString estadiasPos(const TFiltroFaturamentoDia& f)
{
    const QString operador = f.operador ? QStringLiteral(" and co.SEG_USUARIO_ID = :OPERADOR") : QString();
    const QString produto = f.produto ? QStringLiteral(" where t.FAT_PRODUTO_ID = :PRODUTO") : QString();
    return QStringLiteral("select e.DT_FATURAMENTO, t.FAT_PRODUTO_ID, e.QT, e.CP, e.AV from ("
                          "select cast(r.DH_LANC as date) as DT_FATURAMENTO, v.FK_CATEGORIA, "
                          "cast(count(*) as numeric(18,4)) as QT, cast(sum(v.VL_CP) as numeric(18,4)) as CP, "
                          "cast(0 as numeric(18,4)) as AV "
                          "from VORAN_CONVENIORECEBER r "
                          "left join VORAN_MOVTO v on v.HANDLE25 = r.FK_MOVTO "
                          "left join FIN_CAIXAOPERADOR co on co.ID = v.FIN_CAIXAOPERADOR_ID "
                          "where r.DH_LANC >= :INICIO and r.DH_LANC < :FIM and v.HANDLE25 is not null "
                          "and v.FAT_MOVTO_ID + 0 is null and v.VL_CP > 0 "
                          "and ((v.FAT_CONTRATO_ID + 0 is null and co.ID is not null) "
                          "or (v.FAT_CONTRATO_ID + 0 is not null and v.FIN_CAIXAOPERADOR_ID + 0 is null))")
        + operador + QStringLiteral(" group by 1, 2) e join VORAN_TABELAPRECO t on t.HANDLE25 = e.FK_CATEGORIA") + produto;
}

constexpr std::array<const char*, kFaixasPermanencia> kRotulos = {
    "Até 30 minutos", "Até 1 hora", "Até 2 horas", "Até 3 horas",
    "Até 4 horas",    "Até 5 horas", "Até 6 horas ", "Mais de 6 horas",
};

}  // namespace

// Filter lists ----------------------------------------------------------------------------

std::vector<TOpcaoFiltro> listaOperadores(TDBFuncoesFIB& db)
{
    return opcoes(db, QStringLiteral("select ID, NM_LOGIN from SEG_USUARIO order by NM_LOGIN"));
}

std::vector<TOpcaoFiltro> listaProdutos(TDBFuncoesFIB& db)
{
    return opcoes(db, QStringLiteral("select ID, NM_PRODUTO from FAT_PRODUTO order by NM_PRODUTO"));
}

std::vector<TOpcaoFiltro> listaPessoas(TDBFuncoesFIB& db)
{
    return opcoes(db, QStringLiteral("select HANDLE25, NM_ENTIDADE from ENTIDADE order by NM_ENTIDADE"));
}

std::vector<TOpcaoFiltro> listaPlanoContas(TDBFuncoesFIB& db)
{
    return opcoes(db, QStringLiteral("select ID, (nu_plconta || ' - ' || de_plconta) as de_plconta, FIN_PLCONTA_ID "
                                     "from FIN_PLCONTA order by 2"));
}

std::vector<TOpcaoFiltro> listaCredenciados(TDBFuncoesFIB& db)
{
    return opcoes(db, QStringLiteral("select e.HANDLE25, e.NM_ENTIDADE from ENTIDADE e "
                                     "join FAT_CONTRATO c on c.PES_PESSOA_ID = e.ID "
                                     "group by e.HANDLE25, e.NM_ENTIDADE order by e.NM_ENTIDADE"));
}

QString nomeSistemaRelatorio(const QString& siglaProjeto)
{
    return siglaProjeto + QStringLiteral("(V-") + TFuncoes::getVersaoApplication() + u')';
}

QString empresaRelatorio(TDBFuncoesFIB& db)
{
    const auto linhas = lerLinhas(db, QStringLiteral("select NM_EMPRESA from EMPRESA where HANDLE25 = :HANDLE25"),
                                  {{QStringLiteral("HANDLE25"), TApp::EmpresaID()}});
    return linhas.empty() ? QString() : textoCampo(linhas.front()[0]);
}

// Billing by day --------------------------------------------------------------------------

std::vector<TLinhaFaturamentoDia> faturamentoPorDia(TDBFuncoesFIB& db, const TFiltroFaturamentoDia& filtro)
{
    // Both parts give product keys, summed per day and key before the name is read.
    const QString sql =
        QStringLiteral("select g.DT_FATURAMENTO, p.NM_PRODUTO, sum(g.QT) as VL_QTDE, sum(g.CP) as VL_CP, "
                       "sum(g.AV) as VL_AVULSO, sum(g.CP) + sum(g.AV) as VL_TOTAL from ("
                       "select x.DT_FATURAMENTO, x.FAT_PRODUTO_ID, sum(x.QT) as QT, sum(x.CP) as CP, sum(x.AV) as AV "
                       "from (")
        + itensFaturados(filtro) + QStringLiteral(" union all ") + estadiasPos(filtro)
        + QStringLiteral(") x group by 1, 2) g join FAT_PRODUTO p on p.ID = g.FAT_PRODUTO_ID "
                         "group by g.DT_FATURAMENTO, p.NM_PRODUTO order by 1, 2");
    Params params;
    periodo(params, filtro.periodo);
    if (filtro.operador) params.emplace_back(QStringLiteral("OPERADOR"), *filtro.operador);
    if (filtro.produto) params.emplace_back(QStringLiteral("PRODUTO"), *filtro.produto);

    std::vector<TLinhaFaturamentoDia> out;
    for (const Row& r : lerLinhas(db, sql, params))
        out.push_back({data(r[0]), textoCampo(r[1]), dinheiroCampo(r[2]), dinheiroCampo(r[3]), dinheiroCampo(r[4]),
                       dinheiroCampo(r[5])});
    return out;
}

int linhasPlanilhaFaturamentoDia(const std::vector<TLinhaFaturamentoDia>& linhas)
{
    // The first row stays empty; per day: its title, the header, the products, the total
    // and an empty row.
    int n = 1;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (i == 0 || linhas[i].dtFaturamento != linhas[i - 1].dtFaturamento) n += 4;
        ++n;
    }
    return n;
}

QString mensagemLinhasDemais(int linhasPlanilha)
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("A planilha teria %1 linhas e o formato XLS comporta no máximo %2. "
                          "Reduza o período e exporte novamente.")
        .arg(br.toString(linhasPlanilha), br.toString(int(qv::TXLSWriter::maxRows)));
}

TExportacaoXLS exportarFaturamentoDiaXLS(const std::vector<TLinhaFaturamentoDia>& linhas, const QString& arquivo)
{
    if (linhas.empty()) return TExportacaoXLS::SemLinhas;
    if (linhasPlanilhaFaturamentoDia(linhas) > qv::TXLSWriter::maxRows) return TExportacaoXLS::LinhasDemais;

    qv::TXLSWriter xls(arquivo);
    xls.WriteBOF();
    xls.WriteCodePage();
    xls.WriteDimension();
    quint16 linha = 1;
    Currency qtde, cp, avulso, total;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const TLinhaFaturamentoDia& l = linhas[i];
        if (i == 0 || l.dtFaturamento != linhas[i - 1].dtFaturamento) {
            xls.CellStr(linha, 0, QStringLiteral("Dia"));
            xls.WriteField(linha, 1, l.dtFaturamento);
            ++linha;
            const char* cabecalho[] = {"Descrição", "Qtde", "PÓS", "Avulso", "Total"};
            for (quint16 c = 0; c < 5; ++c) xls.CellStr(linha, c, QString::fromUtf8(cabecalho[c]));
            ++linha;
            qtde = cp = avulso = total = Currency();
        }
        xls.CellStr(linha, 0, l.nmProduto);
        xls.CellCurrency(linha, 1, l.vlQtde);
        xls.CellCurrency(linha, 2, l.vlCp);
        xls.CellCurrency(linha, 3, l.vlAvulso);
        xls.CellCurrency(linha, 4, l.vlTotal);
        ++linha;
        qtde += l.vlQtde;
        cp += l.vlCp;
        avulso += l.vlAvulso;
        total += l.vlTotal;
        if (i + 1 == linhas.size() || linhas[i + 1].dtFaturamento != l.dtFaturamento) {
            xls.CellStr(linha, 0, QStringLiteral("Total"));
            xls.CellStr(linha, 1, Value(qtde).asString());
            xls.CellCurrency(linha, 2, cp);
            xls.CellCurrency(linha, 3, avulso);
            xls.CellCurrency(linha, 4, total);
            linha += 2;  // and one empty row
        }
    }
    xls.WriteEOF();
    xls.close();
    return TExportacaoXLS::Gravada;
}

// Access statistics -----------------------------------------------------------------------

std::int64_t minutosPermanencia(std::int64_t segundos)
{
    std::int64_t q = segundos / 60;
    std::int64_t r = segundos % 60;
    if (r < 0) {  // floor division for a stay that ends before it starts
        r += 60;
        --q;
    }
    if (r > 30 || (r == 30 && q % 2 != 0)) ++q;
    return q;
}

int faixaPermanencia(std::int64_t segundos)
{
    const std::int64_t minutos = minutosPermanencia(segundos);
    if (minutos <= 30) return 0;
    if (minutos <= 60) return 1;
    if (minutos > 360) return 7;
    return static_cast<int>((minutos - 1) / 60) + 1;  // 61-120 → 2 … 301-360 → 6
}

QString rotuloFaixa(int faixa) { return QString::fromUtf8(kRotulos.at(static_cast<std::size_t>(faixa))); }

std::array<TFaixaEstatistica, kFaixasPermanencia> classificarPermanencias(const std::vector<TPermanencia>& estadias)
{
    std::array<TFaixaEstatistica, kFaixasPermanencia> faixas;
    for (int i = 0; i < kFaixasPermanencia; ++i) faixas[static_cast<std::size_t>(i)].deFaixa = rotuloFaixa(i);
    for (const TPermanencia& e : estadias) {
        TFaixaEstatistica& f = faixas[static_cast<std::size_t>(faixaPermanencia(e.segundos))];
        ++f.nuVezes;
        f.vlTotal += e.vlTotal;
    }
    return faixas;
}

std::vector<TPermanencia> permanenciasDoPeriodo(TDBFuncoesFIB& db, const TPeriodo& p)
{
    Params params;
    periodo(params, p);
    std::vector<TPermanencia> out;
    for (const Row& r : lerLinhas(db,
                                  QStringLiteral("select datediff(second from a.DH_ENTRADA to a.DH_SAIDA) as PERMANENCIA, "
                                                 "a.VL_TOTAL from VORAN_MOVTO a "
                                                 "where a.DH_SAIDA >= :INICIO and a.DH_SAIDA < :FIM "
                                                 "and a.FK_CONTRATO_VEICULO || '' is null order by 1"),
                                  params))
        out.push_back({r[0].asInt64(), dinheiroCampo(r[1])});
    return out;
}

std::array<TFaixaEstatistica, kFaixasPermanencia> estatisticaAcesso(TDBFuncoesFIB& db, const TPeriodo& periodo)
{
    return classificarPermanencias(permanenciasDoPeriodo(db, periodo));
}

// Financial entries -----------------------------------------------------------------------

std::vector<TLinhaLancamento> lancamentosFinanceiros(TDBFuncoesFIB& db, const TFiltroLancamentos& filtro)
{
    // The period's entries lead: the other tables come through outer joins, which keep that
    // order whatever the index statistics say, and must all be found (an account is found only
    // through its apportionment, a user only through its register).
    QString sql = QStringLiteral("select m.DH_MOVTO, m.DE_HISTORICO, r.VL_RATEIO, pc.DE_PLCONTA, u.NM_LOGIN, e.NM_ENTIDADE "
                                 "from FIN_MOVTO m left join FIN_MOVTO_RATEIO r on r.FIN_MOVTO_ID = m.ID "
                                 "left join FIN_PLCONTA pc on pc.ID = r.FIN_PLCONTA_ID "
                                 "left join FIN_CAIXAOPERADOR co on co.ID = m.FIN_CAIXAOPERADOR_ID "
                                 "left join SEG_USUARIO u on u.ID = co.SEG_USUARIO_ID "
                                 "left join ENTIDADE e on e.HANDLE25 = m.FK_ENTIDADE "
                                 "where pc.ID is not null and u.ID is not null "
                                 "and m.DH_MOVTO >= :INICIO and m.DH_MOVTO < :FIM");
    Params params;
    periodo(params, filtro.periodo);
    if (filtro.operador) {
        sql += QStringLiteral(" and co.SEG_USUARIO_ID = :OPERADOR");
        params.emplace_back(QStringLiteral("OPERADOR"), *filtro.operador);
    }
    if (filtro.pessoa) {
        sql += QStringLiteral(" and m.FK_ENTIDADE = :PESSOA");
        params.emplace_back(QStringLiteral("PESSOA"), *filtro.pessoa);
    }
    // "+ 0": the account's index would walk all its apportionments of the history.
    if (filtro.conta) {
        sql += QStringLiteral(" and r.FIN_PLCONTA_ID + 0 = :CONTA");
        params.emplace_back(QStringLiteral("CONTA"), *filtro.conta);
    }
    sql += QStringLiteral(" order by m.DH_MOVTO, m.ID, r.ID");

    std::vector<TLinhaLancamento> out;
    for (const Row& r : lerLinhas(db, sql, params))
        out.push_back({dataHora(r[0]), textoCampo(r[1]), dinheiroCampo(r[2]), textoCampo(r[3]), textoCampo(r[4]),
                       textoCampo(r[5])});
    return out;
}

// Credentialed persons --------------------------------------------------------------------

std::vector<TLinhaCredenciado> credenciados(TDBFuncoesFIB& db, const TFiltroCredenciados& filtro)
{
    QString sql = QStringLiteral("select e.NM_ENTIDADE, c.VL_CONTRATO, c.DH_EMISSAO, a.DT_INICIO, a.DT_VALIDADE, "
                                 "a.NU_ACESSOSSIMULTANEOS, a.DH_ULT_ACESSO "
                                 "from FAT_CONTRATO c join ENTIDADE e on e.ID = c.PES_PESSOA_ID "
                                 "join VORAN_CONTRATO vc on vc.FAT_CONTRATO_ID = c.ID "
                                 "join ACS_CREDENCIADO a on a.ID = vc.ACS_CREDENCIADO_ID where 1 = 1");
    Params params;
    if (filtro.pessoa) {
        sql += QStringLiteral(" and e.HANDLE25 = :PESSOA");
        params.emplace_back(QStringLiteral("PESSOA"), *filtro.pessoa);
    }
    if (filtro.ultimoAcessoDe) {
        sql += QStringLiteral(" and a.DH_ULT_ACESSO >= :DE");
        params.emplace_back(QStringLiteral("DE"), filtro.ultimoAcessoDe->startOfDay());
    }
    if (filtro.ultimoAcessoAte) {
        sql += QStringLiteral(" and a.DH_ULT_ACESSO < :ATE");
        params.emplace_back(QStringLiteral("ATE"), filtro.ultimoAcessoAte->addDays(1).startOfDay());
    }
    sql += QStringLiteral(" order by e.NM_ENTIDADE, c.ID");

    std::vector<TLinhaCredenciado> out;
    for (const Row& r : lerLinhas(db, sql, params))
        out.push_back(
            {textoCampo(r[0]), dinheiroCampo(r[1]), dataHora(r[2]), data(r[3]), data(r[4]), r[5], dataHora(r[6])});
    return out;
}

// Paying customers ------------------------------------------------------------------------

std::vector<TLinhaPagante> pagantesDoPeriodo(TDBFuncoesFIB& db, const TPeriodo& p)
{
    // Summed per billing movement first: joining items and entries in one row set would
    // count each entry once per item. "+ 0": the period's billing movements lead, never a
    // contract through all its billings of the history.
    const QString sql = QStringLiteral(
        "select e.NM_ENTIDADE as NM_PESSOA, sum(x.QT) as QT_TOTAL, sum(x.VL) as VL_TOTAL from ("
        "select c.PES_PESSOA_ID as PESSOA, "
        "(select sum(i.QT_ITEM) from FAT_MOVTO_ITEM i where i.FAT_MOVTO_ID = fm.ID) as QT, "
        "(select sum(m.VL_MOVTO) from FAT_MOVTO_FIN mf join FIN_MOVTO m on m.ID = mf.FIN_MOVTO_ID "
        "where mf.FAT_MOVTO_ID = fm.ID) as VL "
        "from FAT_MOVTO fm join FAT_CONTRATO c on c.ID = fm.FAT_CONTRATO_ID + 0 "
        "where fm.DH_MOVTO >= :INICIO and fm.DH_MOVTO < :FIM) x "
        "join ENTIDADE e on e.ID = x.PESSOA "
        "where x.QT is not null and x.VL is not null "
        "group by e.ID, e.NM_ENTIDADE order by e.NM_ENTIDADE, e.ID");
    Params params;
    periodo(params, p);
    std::vector<TLinhaPagante> out;
    for (const Row& r : lerLinhas(db, sql, params))
        out.push_back({textoCampo(r[0]), dinheiroCampo(r[1]), dinheiroCampo(r[2])});
    return out;
}

}  // namespace qv::relatorios
