/*
 * Reads the figures of a cash closing with SQL sums over the registers of a TEscopoCaixa, and
 * closes an operator register. Each reader takes a transaction and the scope; linhas writes the
 * scope's condition into the query and binds its values. Accounts are summed per id by the
 * database and rolled up over their parents in memory. The public methods choose the transaction
 * and which readers fill a TFigurasFechamento. A closing runs lock, closing time, roll-up and
 * closing value inside one transaction, and that order must stay.
 */
#include "services/un_FechamentoCaixa.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_LeituraCampo.h"
#include "services/un_TransacaoLeitura.h"
#include "services/un_TravaCaixa.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <utility>

namespace {

using qv::Currency;
using qv::dinheiroCampo;
using Params = std::vector<std::pair<QString, qv::fb::Value>>;

// Status columns are compared as "column + 0" (texts as "column || ''"): their foreign-key
// indexes hold a handful of values, and when the optimizer takes one for selective it walks
// every entry of every register instead of the register's own (seconds for a few thousand).
// The joins from the registers outwards are left joins whose rows the where clause requires:
// the server keeps the order of outer joins, so the scope's few registers lead even while the
// index statistics still describe the empty tables of the first day.

// Closed parking movement (FK_SITUACAO).
const QString kMovtoFechado = QStringLiteral("i000000000000000000000004");

// The registers of the scope, as a condition on FIN_CAIXAOPERADOR aliased "co".
QString condicao(const TEscopoCaixa& e)
{
    // The placeholders written here must be exactly the ones parametros binds for the same scope.
    // The period is half open: from day 1 at 00:00 to day 2 at 00:00, a register opened on day 2
    // at 00:00 belongs to the next period.
    switch (e.tipo()) {
    case TEscopoCaixa::Tipo::CaixaOperador:
        return QStringLiteral("co.ID = :ESCOPO");
    case TEscopoCaixa::Tipo::CaixaGeral:
        return QStringLiteral("co.FIN_CAIXA_ID = :ESCOPO");
    case TEscopoCaixa::Tipo::Periodo:
        break;
    }
    return e.operador() ? QStringLiteral("co.DH_ABERTURA >= :INICIO and co.DH_ABERTURA < :FIM and co.SEG_USUARIO_ID = :OPERADOR")
                        : QStringLiteral("co.DH_ABERTURA >= :INICIO and co.DH_ABERTURA < :FIM");
}

// The counterpart of condicao: OPERADOR is bound only when the scope has an operator, because the
// condition names it only then. A new kind of scope needs a change in both functions.
Params parametros(const TEscopoCaixa& e)
{
    if (e.tipo() == TEscopoCaixa::Tipo::Periodo) {
        Params p{{QStringLiteral("INICIO"), e.inicio()}, {QStringLiteral("FIM"), e.fim()}};
        if (e.operador()) p.emplace_back(QStringLiteral("OPERADOR"), *e.operador());
        return p;
    }
    return {{QStringLiteral("ESCOPO"), e.codigo()}};
}

// Runs a query over the scope: "%1" in the text stands for the scope's condition.
std::vector<qv::fb::Row> linhas(qv::fb::Transaction& trans, const TEscopoCaixa& escopo, const QString& sql)
{
    // Only fixed text enters the query through arg; the scope's values travel as parameters.
    // QString::arg would also replace or leave behind other numbered % markers, so a query passed
    // here may hold none but %1.
    qv::fb::Statement st(trans, sql.arg(condicao(escopo)));
    for (const auto& [nome, valor] : parametros(escopo)) st.setParam(nome, valor);
    st.open();
    return st.fetchAll();
}

// A query over the scope that answers a key and its sum, one row a key.
std::map<std::int64_t, Currency> somasPorChave(qv::fb::Transaction& trans, const TEscopoCaixa& escopo, const QString& sql)
{
    // The query must group by its first column: a second row with the same key would replace the
    // earlier sum, not add to it.
    std::map<std::int64_t, Currency> somas;
    for (const auto& r : linhas(trans, escopo, sql)) somas[r[0].asInt64()] = dinheiroCampo(r[1]);
    return somas;
}

// Sums the apportioned amounts per account. The conditions on m and r in the where clause drop the
// rows that the left joins fill with nulls, so a register without movements adds nothing.
std::map<std::int64_t, Currency> somasPorConta(qv::fb::Transaction& trans, const TEscopoCaixa& escopo)
{
    return somasPorChave(trans, escopo,
                         QStringLiteral("select r.FIN_PLCONTA_ID, sum(r.VL_RATEIO) from FIN_CAIXAOPERADOR co "
                                        "left join FIN_MOVTO m on m.FIN_CAIXAOPERADOR_ID = co.ID "
                                        "left join FIN_MOVTO_RATEIO r on r.FIN_MOVTO_ID = m.ID "
                                        "where %1 and m.GEN_SITUACAO_ID + 0 = 1 and m.GEN_SIT_LANC + 0 = 102 "
                                        "and r.GEN_SITUACAO_ID + 0 = 1 group by r.FIN_PLCONTA_ID"));
}

// Reads the whole plan whatever the scope is, because the roll-up also needs ancestors that have
// no amount of their own.
std::vector<TContaPlano> planoContas(qv::fb::Transaction& trans)
{
    qv::fb::Statement st(trans, QStringLiteral("select ID, FIN_PLCONTA_ID, NU_PLCONTA, DE_PLCONTA from FIN_PLCONTA"));
    st.open();
    std::vector<TContaPlano> plano;
    while (st.fetch()) {
        TContaPlano c;
        c.id = st.field(0).asInt64();
        // A null parent leaves pai empty, which is how the roll-up recognises a root.
        if (!st.field(1).isNull()) c.pai = st.field(1).asInt64();
        c.numero = st.field(2).asString();
        c.descricao = st.field(3).asString();
        plano.push_back(std::move(c));
    }
    return plano;
}

// Both reads run in the transaction passed in. During a closing this is the one that holds the
// register's lock, so the totals belong to the locked state.
TRollupContas rollup(qv::fb::Transaction& trans, const TEscopoCaixa& escopo)
{
    return rolarPlanoContas(planoContas(trans), somasPorConta(trans, escopo));
}

// Starts from the full list of payment methods, so a method without settlements still gets a line,
// in NU_ORDEM order. TP_LANCAMENTO 1 adds and 2 subtracts: receipts of 100 and expenses of 30 in
// one method show 70. Any other kind counts as 0.
std::vector<TFormaPgtoFechamento> formasPgto(qv::fb::Transaction& trans, const TEscopoCaixa& escopo)
{
    const std::map<std::int64_t, Currency> porForma =
        somasPorChave(trans, escopo,
                      QStringLiteral("select b.FIN_FORMA_PGTO_ID, sum(case m.TP_LANCAMENTO when 1 then b.VL_BAIXA "
                                     "when 2 then -b.VL_BAIXA else 0 end) from FIN_CAIXAOPERADOR co "
                                     "left join FIN_MOVTO m on m.FIN_CAIXAOPERADOR_ID = co.ID "
                                     "left join FIN_MOVTO_BAIXA b on b.FIN_MOVTO_ID = m.ID "
                                     "where %1 and m.GEN_SITUACAO_ID + 0 = 1 and m.GEN_SIT_LANC + 0 = 102 "
                                     "and b.GEN_SITUACAO_ID + 0 = 1 group by b.FIN_FORMA_PGTO_ID"));
    qv::fb::Statement st(trans, QStringLiteral("select ID, DE_FORMA_PGTO, NU_ORDEM from FIN_FORMA_PGTO order by NU_ORDEM, ID"));
    st.open();
    std::vector<TFormaPgtoFechamento> formas;
    while (st.fetch()) {
        const auto it = porForma.find(st.field(0).asInt64());
        // A method absent from the sums had no settlement in the scope and shows a zero amount.
        formas.push_back({st.field(1).asString(), st.field(2).asInt64(), it == porForma.end() ? Currency() : it->second});
    }
    return formas;
}

// The billing movements linked to an active entry of the scope, each once.
const QString kMovtosFaturamento = QStringLiteral(
    "(select distinct mf.FAT_MOVTO_ID as ID from FIN_CAIXAOPERADOR co "
    "left join FIN_MOVTO m on m.FIN_CAIXAOPERADOR_ID = co.ID "
    "left join FAT_MOVTO_FIN mf on mf.FIN_MOVTO_ID = m.ID "
    "left join FAT_MOVTO fm on fm.ID = mf.FAT_MOVTO_ID "
    "where %1 and m.GEN_SITUACAO_ID + 0 = 1 and mf.GEN_SITUACAO_ID + 0 = 1 and fm.GEN_SITUACAO_ID + 0 = 1)");

// Appends the lines in the order AVULSO, POS, TOLERANCIA and then adds up the totals from the
// lines themselves. It needs an f whose billing list is empty and whose totals are zero: on a
// second call the first lines would be repeated and counted again.
void faturamento(qv::fb::Transaction& trans, const TEscopoCaixa& escopo, TFigurasFechamento& f)
{
    // Expects the columns in the order name, quantity, amount.
    const auto adicionar = [&f](const QString& tipo, const std::vector<qv::fb::Row>& rows) {
        for (const auto& r : rows)
            f.faturamento.push_back({tipo, r[0].asString(), dinheiroCampo(r[1]), dinheiroCampo(r[2])});
    };
    // Summed by product first, so that each product's name is looked up once, not once an item.
    adicionar(QStringLiteral("AVULSO"),
              linhas(trans, escopo,
                     QStringLiteral("select p.NM_PRODUTO, sum(x.QT), sum(x.VL) from (select i.FAT_PRODUTO_ID, "
                                    "sum(coalesce(i.QT_ITEM, 0)) as QT, "
                                    "sum(coalesce(i.QT_ITEM, 0) * coalesce(i.VL_ITEM, 0)) as VL from ")
                         + kMovtosFaturamento
                         + QStringLiteral(" fx left join FAT_MOVTO_ITEM i on i.FAT_MOVTO_ID = fx.ID "
                                          "where i.GEN_SITUACAO_ID + 0 = 1 group by i.FAT_PRODUTO_ID) x "
                                          "left join FAT_PRODUTO p on p.ID = x.FAT_PRODUTO_ID "
                                          "where p.ID is not null group by p.NM_PRODUTO order by 1")));
    // The paid stays (POS) and the tolerance stays (no value at all) of each price table, in
    // one pass over the scope's closed casual stays, summed by category before its table is
    // looked up.
    const QString semValor = QStringLiteral(
        "coalesce(v.VL_CP, 0) = 0 and coalesce(v.VL_CCP, 0) = 0 and coalesce(v.VL_AVULSO, 0) = 0");
    // One row per price table: name, paid count, paid amount, tolerance count. Stays of one
    // category with VL_CP 10, 15 and one with no value give 2, 25 and 1. A stay without VL_CP but
    // with VL_CCP or VL_AVULSO matches neither kind and is filtered out. A category without a
    // price table is still counted, under a null name.
    const auto patio = linhas(
        trans, escopo,
        QStringLiteral("select t.DE_TABELAPRECO, sum(x.QT_POS), sum(x.VL_POS), sum(x.QT_TOL) from (select v.FK_CATEGORIA, "
                       "sum(iif(v.VL_CP > 0, 1, 0)) as QT_POS, sum(iif(v.VL_CP > 0, v.VL_CP, 0)) as VL_POS, "
                       "sum(iif(") + semValor + QStringLiteral(", 1, 0)) as QT_TOL "
                       "from FIN_CAIXAOPERADOR co left join VORAN_MOVTO v on v.FIN_CAIXAOPERADOR_ID = co.ID "
                       "where %1 and v.FK_SITUACAO || '' = '") + kMovtoFechado
            + QStringLiteral("' and v.FK_CONTRATO_VEICULO || '' is null and (v.VL_CP > 0 or ") + semValor
            + QStringLiteral(") group by v.FK_CATEGORIA) x left join VORAN_TABELAPRECO t on t.HANDLE25 = x.FK_CATEGORIA "
                             "group by t.DE_TABELAPRECO order by 1"));
    // A table that had only tolerance stays gets no POS line.
    for (const auto& r : patio)
        if (r[1].asInt64() > 0) f.faturamento.push_back({QStringLiteral("POS"), r[0].asString(), dinheiroCampo(r[1]), dinheiroCampo(r[2])});
    // A second pass over the same rows, so that the TOLERANCIA lines come after every POS line.
    // They carry a count and no amount.
    for (const auto& r : patio)
        if (r[3].asInt64() > 0) f.faturamento.push_back({QStringLiteral("TOLERANCIA"), r[0].asString(), dinheiroCampo(r[3]), Currency()});
    // TOLERANCIA lines enter neither total, since their amount is zero by definition.
    for (const auto& l : f.faturamento) {
        if (l.tipo == u"AVULSO") f.totalAvulso += l.vlTotal;
        else if (l.tipo == u"POS") f.totalPos += l.vlTotal;
    }
}

// Walks rows sorted by person with one running record, stored when the person changes. An entry of
// 100 whose billing has two active items of quantity 1 comes as two rows: the amount counts once,
// giving 100, and the quantity gives 2.
std::vector<TPaganteFechamento> pagantes(qv::fb::Transaction& trans, const TEscopoCaixa& escopo)
{
    // One pass over the scope's contract billings, a row per (entry, item); each entry and each
    // active item is counted once per person here. A person shows only with an active item.
    // The billings of a contract are picked inside the derived table, so the casual ones never
    // reach the lookups of contract, items and person.
    const auto rows = linhas(
        trans, escopo,
        QStringLiteral("select c.PES_PESSOA_ID, e.NM_ENTIDADE, x.MOVTO, x.VL_MOVTO, i.ID, coalesce(i.QT_ITEM, 0), "
                       "i.GEN_SITUACAO_ID from (select m.ID as MOVTO, m.VL_MOVTO, fm.ID as FATURA, fm.FAT_CONTRATO_ID "
                       "from FIN_CAIXAOPERADOR co left join FIN_MOVTO m on m.FIN_CAIXAOPERADOR_ID = co.ID "
                       "left join FAT_MOVTO_FIN mf on mf.FIN_MOVTO_ID = m.ID "
                       "left join FAT_MOVTO fm on fm.ID = mf.FAT_MOVTO_ID "
                       "where %1 and m.GEN_SITUACAO_ID + 0 = 1 and mf.GEN_SITUACAO_ID + 0 = 1 "
                       "and fm.GEN_SITUACAO_ID + 0 = 1 and fm.FAT_CONTRATO_ID + 0 is not null) x "
                       "left join FAT_CONTRATO c on c.ID = x.FAT_CONTRATO_ID "
                       "left join FAT_MOVTO_ITEM i on i.FAT_MOVTO_ID = x.FATURA "
                       "left join ENTIDADE e on e.ID = c.PES_PESSOA_ID "
                       "where c.ID is not null and e.ID is not null "
                       "order by e.NM_ENTIDADE, c.PES_PESSOA_ID"));
    std::vector<TPaganteFechamento> out;
    // Empty before the first row, so that row always starts a person and the first call to fechar
    // stores nothing.
    std::optional<std::int64_t> pessoa;
    std::set<std::int64_t> entradas;
    std::set<std::int64_t> itens;
    TPaganteFechamento atual;
    // Only active items enter itens, so a person whose billings have none is dropped here even
    // when vlTotal is not zero.
    const auto fechar = [&] {
        if (pessoa && !itens.empty()) out.push_back(atual);
    };
    for (const auto& r : rows) {
        // Persons are told apart by id, not by name. The query sorts by name and then id, so two
        // persons with the same name come one after the other and not mixed, which would split
        // their records.
        if (pessoa != r[0].asInt64()) {
            fechar();
            pessoa = r[0].asInt64();
            // The record and both sets restart together; a set left filled would make an entry
            // shared with the previous person go uncounted for this one.
            atual = {r[1].asString(), Currency(), Currency()};
            entradas.clear();
            itens.clear();
        }
        // insert answers true only the first time an entry's id is seen, so its amount is not
        // repeated for each item.
        if (entradas.insert(r[2].asInt64()).second) atual.vlTotal += dinheiroCampo(r[3]);
        // A billing without items comes with a null item id from the left join: its entry has
        // counted above, but there is no quantity to add.
        if (!r[4].isNull() && !r[6].isNull() && r[6].asInt64() == 1 && itens.insert(r[4].asInt64()).second)
            atual.qtTotal += dinheiroCampo(r[5]);
    }
    // No further change of person follows the last row, so the last record is stored here.
    fechar();
    return out;
}

// The inner join leaves out registers without notes. NM_LOGIN is the operator of the register,
// reached through co, and not an author read from the note.
std::vector<TAnotacaoFechamento> anotacoes(qv::fb::Transaction& trans, const TEscopoCaixa& escopo)
{
    std::vector<TAnotacaoFechamento> out;
    for (const auto& r : linhas(trans, escopo,
                                QStringLiteral("select o.ID, o.TX_OBSERVACAO, o.DH_OBSERVACAO, o.FL_AUTOMATICO, u.NM_LOGIN "
                                               "from FIN_CAIXAOPERADOR co join FIN_CAIXA_OBS o on o.FIN_CAIXAOPERADOR_ID = co.ID "
                                               "left join SEG_USUARIO u on u.ID = co.SEG_USUARIO_ID "
                                               "where %1 ")
                                    // A general register lists its deleted notes too.
                                    + (escopo.tipo() == TEscopoCaixa::Tipo::CaixaGeral ? QString()
                                                                                        : QStringLiteral("and o.GEN_SITUACAO_ID + 0 = 1 "))
                                    + QStringLiteral("order by o.DH_OBSERVACAO desc, o.ID desc"))) {
        // A null FL_AUTOMATICO counts as a note that is not automatic.
        out.push_back({r[0].asInt64(), r[1].asString(), r[2].asDateTime(), !r[3].isNull() && r[3].asInt64() == 1,
                       r[4].asString()});
    }
    return out;
}

// caixaDaLinha reads these columns by position, so the list and that function must change
// together.
const QString kSelectCaixa = QStringLiteral("select co.ID, co.DH_ABERTURA, co.DH_FECHAMENTO, co.VL_ABERTURA, co.VL_FECHAMENTO, "
                                            "co.TX_ANOTACAO, u.NM_LOGIN from FIN_CAIXAOPERADOR co "
                                            "left join SEG_USUARIO u on u.ID = co.SEG_USUARIO_ID ");

TCaixaOperadorResumo caixaDaLinha(const qv::fb::Statement& st)
{
    TCaixaOperadorResumo c;
    c.id = st.field(0).asInt64();
    c.abertura = st.field(1).asDateTime();
    // A null closing time leaves fechamento empty, which is what aberto() tests.
    if (!st.field(2).isNull()) c.fechamento = st.field(2).asDateTime();
    c.vlAbertura = dinheiroCampo(st.field(3));
    // Kept empty when null, so that a closing value not yet stored differs from a stored zero.
    if (!st.field(4).isNull()) c.vlFechamento = st.field(4).asCurrency();
    c.txAnotacao = st.field(5).asString();
    c.operador = st.field(6).asString();
    return c;
}

std::optional<TCaixaOperadorResumo> lerCaixa(qv::fb::Transaction& trans, std::int64_t id)
{
    qv::fb::Statement st(trans, kSelectCaixa + QStringLiteral("where co.ID = :ID"));
    st.setParam(QStringLiteral("ID"), id);
    st.open();
    if (!st.fetch()) return std::nullopt;
    return caixaDaLinha(st);
}

}  // namespace

// Only the kind and the code are set; condicao and parametros read nothing else for a single
// register.
TEscopoCaixa TEscopoCaixa::caixaOperador(std::int64_t codCaixaOperador)
{
    TEscopoCaixa e;
    e.m_tipo = Tipo::CaixaOperador;
    e.m_codigo = codCaixaOperador;
    return e;
}

TEscopoCaixa TEscopoCaixa::caixaGeral(std::int64_t codCaixaGeral)
{
    TEscopoCaixa e;
    e.m_tipo = Tipo::CaixaGeral;
    e.m_codigo = codCaixaGeral;
    return e;
}

// The bounds are kept as given, without a check: when fim is not after inicio the condition
// matches no register and the figures come out empty. The code keeps its 0 and is not read for
// this kind.
TEscopoCaixa TEscopoCaixa::periodo(const QDateTime& inicio, const QDateTime& fim, std::optional<std::int64_t> operador)
{
    TEscopoCaixa e;
    e.m_tipo = Tipo::Periodo;
    e.m_inicio = inicio;
    e.m_fim = fim;
    e.m_operador = operador;
    return e;
}

// Works in three passes: mark the accounts with an amount and their ancestors, link children to
// parents, then sum depth first. With account 3 under 2 under 1 and sums of 50 for 3 and 20 for 2,
// the totals are 50, 70 and 70, and receitas is 70.
TRollupContas rolarPlanoContas(const std::vector<TContaPlano>& plano, const std::map<std::int64_t, Currency>& somas)
{
    // The map points into plano, so the vector must not change while this function runs.
    std::map<std::int64_t, const TContaPlano*> porId;
    for (const TContaPlano& c : plano) porId[c.id] = &c;

    // The accounts with an amount and their ancestors (a broken plan that loops stops there).
    std::map<std::int64_t, Currency> proprio;
    for (const auto& [id, valor] : somas) {
        auto it = porId.find(id);
        // An amount whose account is not in the plan is left out of every total.
        if (it == porId.end()) continue;
        proprio[id] += valor;
        // Holds the ids met on this climb; meeting one again means the parents form a loop, and
        // the climb ends.
        std::set<std::int64_t> vistos{id};
        while (it->second->pai && vistos.insert(*it->second->pai).second) {
            it = porId.find(*it->second->pai);
            // A parent id missing from the plan ends the climb, and the last account found becomes
            // a top of its own.
            if (it == porId.end()) break;
            // try_emplace gives an ancestor a zero amount only when it has no entry yet, so an own
            // amount already added is kept.
            proprio.try_emplace(it->first);
        }
    }

    std::map<std::int64_t, std::vector<std::int64_t>> filhos;
    for (const auto& [id, valor] : proprio) {
        const auto& pai = porId.at(id)->pai;
        // An account that is its own parent is not made its own child, and a parent outside the
        // marked accounts gets no link.
        if (pai && *pai != id && proprio.count(*pai)) filhos[*pai].push_back(id);
    }
    std::map<std::int64_t, Currency> total;
    std::set<std::int64_t> emCurso;
    // Each total is computed once and kept in total. An account entered but not finished is in
    // emCurso and answers zero, which ends the recursion when parents loop: two accounts that are
    // each other's parent, with 10 and 5, give 15 for the one summed first and 5 for the other.
    const std::function<Currency(std::int64_t)> somar = [&](std::int64_t id) {
        if (const auto it = total.find(id); it != total.end()) return it->second;
        if (!emCurso.insert(id).second) return Currency();
        Currency soma = proprio.at(id);
        for (std::int64_t f : filhos[id]) soma += somar(f);
        total[id] = soma;
        return soma;
    };

    TRollupContas r;
    for (const auto& [id, valor] : proprio) {
        const TContaPlano& c = *porId.at(id);
        r.contas.push_back({id, c.pai, c.numero + QStringLiteral(" - ") + c.descricao, somar(id)});
    }
    // The order is that of text, not of numbers: "1.10 - ..." comes before "1.2 - ...". Accounts
    // with equal texts stay in id order, because the rows were built from a map sorted by id.
    std::stable_sort(r.contas.begin(), r.contas.end(),
                     [](const TContaFechamento& a, const TContaFechamento& b) { return a.descPlConta < b.descPlConta; });
    // A root with no amount below it has no total, and the field then keeps its default amount.
    if (total.count(kContaReceita)) r.receitas = total.at(kContaReceita);
    if (total.count(kContaDespesa)) r.despesas = total.at(kContaDespesa);
    return r;
}

TFechamentoCaixa::TFechamentoCaixa(TDBFuncoesFIB& db) : m_db(db) {}

TFigurasFechamento TFechamentoCaixa::figuras(const TEscopoCaixa& escopo)
{
    const auto trans = qv::novaTransacaoLeitura(m_db);
    return figuras(*trans, escopo);
}

TFigurasFechamento TFechamentoCaixa::contasEAbertura(qv::fb::Transaction& trans, const TEscopoCaixa& escopo)
{
    TFigurasFechamento f;
    f.contas = rollup(trans, escopo);
    // A sum without group by answers one row even when the scope has no register; the sum is then
    // null.
    for (const auto& r : linhas(trans, escopo, QStringLiteral("select sum(co.VL_ABERTURA) from FIN_CAIXAOPERADOR co where %1"))) {
        f.vlAbertura = dinheiroCampo(r[0]);
    }
    return f;
}

// The billing reader fills f directly, since it yields lines and two totals; it finds those fields
// still empty here.
TFigurasFechamento TFechamentoCaixa::figuras(qv::fb::Transaction& trans, const TEscopoCaixa& escopo)
{
    TFigurasFechamento f = contasEAbertura(trans, escopo);
    f.formasPgto = formasPgto(trans, escopo);
    faturamento(trans, escopo, f);
    f.pagantes = pagantes(trans, escopo);
    f.anotacoes = anotacoes(trans, escopo);
    return f;
}

TFigurasFechamento TFechamentoCaixa::parte(const TEscopoCaixa& escopo, Parte parte)
{
    const auto trans = qv::novaTransacaoLeitura(m_db);
    TFigurasFechamento f;
    switch (parte) {
    // The opening amount is not part of this page: vlAbertura keeps its default here, unlike in
    // figuras.
    case Parte::Resumo:
        f.contas = rollup(*trans, escopo);
        f.formasPgto = formasPgto(*trans, escopo);
        break;
    case Parte::Faturamento:
        faturamento(*trans, escopo, f);
        f.pagantes = pagantes(*trans, escopo);
        break;
    case Parte::Anotacoes:
        f.anotacoes = anotacoes(*trans, escopo);
        break;
    }
    return f;
}

std::optional<TCaixaOperadorResumo> TFechamentoCaixa::caixaOperador(std::int64_t codCaixaOperador)
{
    const auto trans = qv::novaTransacaoLeitura(m_db);
    return lerCaixa(*trans, codCaixaOperador);
}

std::vector<TCaixaOperadorResumo> TFechamentoCaixa::caixasDoGeral(std::int64_t codCaixaGeral)
{
    const auto trans = qv::novaTransacaoLeitura(m_db);
    // The ID settles the order of registers opened at the same instant, so the list does not
    // change between two reads.
    qv::fb::Statement st(*trans, kSelectCaixa + QStringLiteral("where co.FIN_CAIXA_ID = :GERAL order by co.DH_ABERTURA desc, co.ID desc"));
    st.setParam(QStringLiteral("GERAL"), codCaixaGeral);
    st.open();
    std::vector<TCaixaOperadorResumo> out;
    while (st.fetch()) out.push_back(caixaDaLinha(st));
    return out;
}

TFechamentoCaixa::Resultado TFechamentoCaixa::fecharNa(qv::fb::Transaction& trans, std::int64_t codCaixaOperador)
{
    // The row lock comes first, so that what is totalled below can no longer change; a
    // settlement holding it is waited for.
    switch (qv::caixa::travarCaixaOperador(trans, codCaixaOperador)) {
    case qv::caixa::TCaixaTravado::Fechado: return Resultado::JaFechado;
    case qv::caixa::TCaixaTravado::EmUso: return Resultado::EmUso;
    case qv::caixa::TCaixaTravado::Aberto: break;
    }
    qv::fb::Statement fecha(trans, QStringLiteral("update FIN_CAIXAOPERADOR set DH_FECHAMENTO = current_timestamp "
                                                  "where ID = :ID and DH_FECHAMENTO is null"));
    fecha.setParam(QStringLiteral("ID"), codCaixaOperador);
    // Any count other than 1 means there was no open register to close, so the value below is not
    // written.
    if (fecha.execute() != 1) return Resultado::JaFechado;
    const TRollupContas contas = rollup(trans, TEscopoCaixa::caixaOperador(codCaixaOperador));
    qv::fb::Statement valor(trans, QStringLiteral("update FIN_CAIXAOPERADOR set VL_FECHAMENTO = :VL where ID = :ID"));
    // The opening amount is not included: opened with 200, with receipts of 500 and expenses of
    // 120, the register stores 380.
    valor.setParam(QStringLiteral("VL"), contas.receitas - contas.despesas);
    valor.setParam(QStringLiteral("ID"), codCaixaOperador);
    valor.execute();
    return Resultado::Fechado;
}

// Starts from Inexistente, the answer kept when no such register is found. Only a result of
// Fechado reaches the commit.
TFechamentoCaixa::TFechamento TFechamentoCaixa::fechar(std::int64_t codCaixaOperador)
{
    TFechamento out;
    try {
        const auto trans = m_db.getNovaTransaction();
        // Read before the lock because fecharNa answers JaFechado for a missing register too; this
        // read tells the two cases apart.
        const auto antes = lerCaixa(*trans, codCaixaOperador);
        if (!antes) return out;
        if (!antes->aberto()) {
            out.resultado = Resultado::JaFechado;
            out.caixa = antes;
            return out;
        }
        out.resultado = fecharNa(*trans, codCaixaOperador);
        if (out.resultado == Resultado::Fechado) {
            // The check given to the commit asks the database whether the register now has a
            // closing time, and decides the answer when the commit's own is lost.
            out.gravadoAposQueda = qv::commitVerificado(*trans, [&] {
                return qv::linhaGravada(*m_db.getDatabase(),
                                        QStringLiteral("select 1 from FIN_CAIXAOPERADOR where ID = :ID and DH_FECHAMENTO is not null"),
                                        {{QStringLiteral("ID"), codCaixaOperador}});
            });
        }
    } catch (const qv::fb::Error& e) {
        // Held past the wait by a statement after the lock (not a closing: that is read above).
        if (!e.isLockConflict()) throw;
        out.resultado = Resultado::EmUso;
    }
    // Read in a new transaction after the closing one has gone out of scope, so the window gets
    // the stored server time and value, also when the result was EmUso or JaFechado.
    out.caixa = caixaOperador(codCaixaOperador);
    return out;
}
