#include "services/un_RelAcessoPeriodo.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_LeituraCampo.h"
#include "services/un_TransacaoLeitura.h"
#include "services/voran_price.h"

#include <QStringList>

#include <algorithm>
#include <memory>

namespace {

using qv::Currency;
using qv::dinheiroCampo;

// Where a block's rows start: the first table with the outer joins that follow it, and what
// those joins must find (inner joins written as outer ones keep their place in the plan).
struct Origem {
    QString de;
    QString presentes;  // the rows the outer joins must have found; "" when none
};

struct Bloco {
    QString produto;        // FAT_PRODUTO alias shown
    QString produtoFiltro;  // column the product filter compares
    QString entidade;
    QString vlCp;
    QString vlAvulso;
    QString vlTotal;
    Origem porEstadia;      // the stay leads
    Origem porFaturamento;  // the billing date's table leads; empty when the block has no billing date
    QString juncoes;        // the outer joins after the origin
    QString condicao;
    QString dataFaturamento;  // empty: the block has none
    bool credenciado = false;  // person, card and vehicle filters apply
};

const QString kZero = QStringLiteral("cast(0 as numeric(12,2))");
const QString kSemEntidade = QStringLiteral("cast('' as varchar(100))");
const QString kTabela = QStringLiteral("left join VORAN_TABELAPRECO t on t.HANDLE25 = v.FK_CATEGORIA "
                                       "left join FAT_PRODUTO p on p.ID = t.FAT_PRODUTO_ID ");
const QString kContrato = QStringLiteral("left join FAT_CONTRATO c on c.ID = v.FAT_CONTRATO_ID "
                                         "left join ENTIDADE e on e.ID = c.PES_PESSOA_ID ");
const QString kSemValor = QStringLiteral("coalesce(v.VL_CP, 0) = 0 and coalesce(v.VL_CCP, 0) = 0 and coalesce(v.VL_AVULSO, 0) = 0");
const QString kEstadia = QStringLiteral("VORAN_MOVTO v ");
const QString kReceberDaEstadia = QStringLiteral("left join VORAN_CONVENIORECEBER r on r.FK_MOVTO = v.HANDLE25 ");
const QString kEstadiaDoReceber = QStringLiteral("VORAN_CONVENIORECEBER r left join VORAN_MOVTO v on v.HANDLE25 = r.FK_MOVTO ");

// Firebird keeps the order of outer joins, so each block starts from the table whose period
// was asked and reaches the others on their keys, whatever the index statistics say. The null
// tests are written "column + 0": a key that most stays leave empty would otherwise walk every
// such stay of the history through its index.
std::vector<Bloco> blocos(const TFiltroAcessoPeriodo& f)
{
    const bool rotativo = f.grupo != TGrupoAcesso::Credenciado;
    const bool credenciado = f.grupo != TGrupoAcesso::Rotativo;
    const bool semValor = !f.somenteFaturamento && !f.faturamentoDe && !f.faturamentoAte;
    const QString receber = QStringLiteral("cast(coalesce(r.VL_RECEBER, 0) as numeric(12,2))");
    std::vector<Bloco> out;
    if (rotativo) {
        out.push_back({QStringLiteral("p.NM_PRODUTO"), QStringLiteral("i.FAT_PRODUTO_ID"), kSemEntidade, receber,
                       QStringLiteral("cast(coalesce(i.VL_ITEM, 0) as numeric(12,2))"),
                       QStringLiteral("cast(coalesce(r.VL_RECEBER, 0) + coalesce(i.VL_ITEM, 0) as numeric(12,2))"),
                       {kEstadia + QStringLiteral("left join FAT_MOVTO fm on fm.ID = v.FAT_MOVTO_ID "), QStringLiteral("i.ID is not null")},
                       {QStringLiteral("FAT_MOVTO fm left join VORAN_MOVTO v on v.FAT_MOVTO_ID = fm.ID "),
                        QStringLiteral("v.HANDLE25 is not null and i.ID is not null")},
                       QStringLiteral("left join FAT_MOVTO_ITEM i on i.FAT_MOVTO_ID = fm.ID ") + kTabela + kReceberDaEstadia,
                       QStringLiteral("v.FAT_CONTRATO_ID + 0 is null"), QStringLiteral("fm.DH_MOVTO")});
        out.push_back({QStringLiteral("p.NM_PRODUTO"), QStringLiteral("t.FAT_PRODUTO_ID"), kSemEntidade, receber, kZero, receber,
                       {kEstadia + kReceberDaEstadia, QStringLiteral("r.HANDLE25 is not null")},
                       {kEstadiaDoReceber, QStringLiteral("v.HANDLE25 is not null")}, kTabela,
                       QStringLiteral("v.FAT_CONTRATO_ID + 0 is null and v.FAT_MOVTO_ID + 0 is null"), QStringLiteral("r.DH_LANC")});
    }
    if (credenciado) {
        out.push_back({QStringLiteral("p.NM_PRODUTO"), QStringLiteral("t.FAT_PRODUTO_ID"), QStringLiteral("e.NM_ENTIDADE"), receber,
                       kZero, receber, {kEstadia + kReceberDaEstadia, QStringLiteral("r.HANDLE25 is not null and c.ID is not null")},
                       {kEstadiaDoReceber, QStringLiteral("v.HANDLE25 is not null and c.ID is not null")}, kContrato + kTabela,
                       QStringLiteral("v.FAT_MOVTO_ID + 0 is null"), QStringLiteral("r.DH_LANC"), true});
    }
    if (rotativo && semValor) {
        out.push_back({QStringLiteral("p.NM_PRODUTO"), QStringLiteral("t.FAT_PRODUTO_ID"), kSemEntidade, kZero, kZero, kZero,
                       {kEstadia, {}}, {}, kTabela,
                       QStringLiteral("v.FAT_CONTRATO_ID + 0 is null and v.FAT_MOVTO_ID + 0 is null and ") + kSemValor, {}});
    }
    if (credenciado && semValor) {
        out.push_back({QStringLiteral("p.NM_PRODUTO"), QStringLiteral("c.FAT_PRODUTO_ID"), QStringLiteral("e.NM_ENTIDADE"), kZero,
                       kZero, kZero, {kEstadia, QStringLiteral("c.ID is not null")}, {},
                       kContrato + QStringLiteral("left join FAT_PRODUTO p on p.ID = c.FAT_PRODUTO_ID "),
                       QStringLiteral("v.FAT_MOVTO_ID + 0 is null and ") + kSemValor, {}, true});
    }
    return out;
}

// [date, next day) of a "from"/"to" pair of dates on a column.
void intervalo(QStringList& condicoes, qv::fb::Params& params, const QString& coluna, const QString& nome,
               const std::optional<QDate>& de, const std::optional<QDate>& ate)
{
    if (de) {
        condicoes << QStringLiteral("%1 >= :%2inicio").arg(coluna, nome);
        params.emplace_back(nome + QStringLiteral("inicio"), QDateTime(*de, QTime(0, 0)));
    }
    if (ate) {
        condicoes << QStringLiteral("%1 < :%2final").arg(coluna, nome);
        params.emplace_back(nome + QStringLiteral("final"), QDateTime(ate->addDays(1), QTime(0, 0)));
    }
}

struct Consulta {
    QString sql;
    qv::fb::Params params;
};

Consulta montar(const TFiltroAcessoPeriodo& f)
{
    Consulta q;
    QStringList partes;
    // The stay leads through its dates, plate or card; a billing period alone lets the billing
    // date's table lead where the block has one.
    const bool estadiaEscolhida = f.saidaDe || f.saidaAte || f.entradaDe || f.entradaAte || !f.placa.trimmed().isEmpty()
        || !f.numCartao.trimmed().isEmpty();
    const bool periodoFaturamento = f.faturamentoDe || f.faturamentoAte;
    for (const Bloco& b : blocos(f)) {
        const Origem& origem =
            !estadiaEscolhida && periodoFaturamento && !b.porFaturamento.de.isEmpty() ? b.porFaturamento : b.porEstadia;
        QStringList cond;
        if (!origem.presentes.isEmpty()) cond << origem.presentes;
        cond << b.condicao;
        qv::fb::Params p;
        if (f.somenteValidadosCaixa) cond << QStringLiteral("v.FIN_CAIXAOPERADOR_ID + 0 is not null");
        intervalo(cond, p, QStringLiteral("v.DH_SAIDA"), QStringLiteral("dt_saida"), f.saidaDe, f.saidaAte);
        intervalo(cond, p, QStringLiteral("v.DH_ENTRADA"), QStringLiteral("dt_entrada"), f.entradaDe, f.entradaAte);
        if (!b.dataFaturamento.isEmpty())
            intervalo(cond, p, b.dataFaturamento, QStringLiteral("dt_faturamento"), f.faturamentoDe, f.faturamentoAte);
        // "+ 0": the product's index would walk all its items (or stays) of the history.
        if (f.produto) {
            cond << b.produtoFiltro + QStringLiteral(" + 0 = :cod_produto");
            p.emplace_back(QStringLiteral("cod_produto"), *f.produto);
        }
        if (!f.placa.trimmed().isEmpty()) {
            cond << QStringLiteral("v.DE_PLACA = :de_placa");
            p.emplace_back(QStringLiteral("de_placa"), f.placa);
        }
        if (!f.numCartao.trimmed().isEmpty()) {
            cond << QStringLiteral("v.NU_SMARTCARD = :nu_smartcard");
            p.emplace_back(QStringLiteral("nu_smartcard"), f.numCartao);
        }
        if (b.credenciado && f.pessoa) {
            cond << QStringLiteral("c.PES_PESSOA_ID = :PES_PESSOA_ID");
            p.emplace_back(QStringLiteral("PES_PESSOA_ID"), *f.pessoa);
            if (f.cartaoCredenciado) {
                cond << QStringLiteral("v.NU_SMARTCARD = :nu_smartcard_contrato");
                p.emplace_back(QStringLiteral("nu_smartcard_contrato"), *f.cartaoCredenciado);
            }
            if (f.placaCredenciado) {
                cond << QStringLiteral("v.DE_PLACA = :de_placacred");
                p.emplace_back(QStringLiteral("de_placacred"), *f.placaCredenciado);
            }
        }
        partes << QStringLiteral("select %1 as NM_PRODUTO, %2 as NM_ENTIDADE, v.DE_PLACA, v.DH_ENTRADA, v.DH_SAIDA, "
                                 "%3 as VL_CP, %4 as VL_AVULSO, %5 as VL_TOTAL from %6where %7")
                      .arg(b.produto, b.entidade, b.vlCp, b.vlAvulso, b.vlTotal, origem.de + b.juncoes,
                           cond.join(QStringLiteral(" and ")));
        // The same names recur in every block; one value each.
        for (auto& par : p) {
            const bool visto = std::any_of(q.params.begin(), q.params.end(),
                                           [&par](const auto& x) { return x.first == par.first; });
            if (!visto) q.params.push_back(std::move(par));
        }
    }
    q.sql = partes.join(QStringLiteral(" union all "));
    return q;
}

std::int64_t segundos(const QDateTime& entrada, const QDateTime& saida)
{
    const qv::VoranStay s = qv::stayBetween(entrada, saida);
    return ((static_cast<std::int64_t>(s.dias) * 24 + s.horas) * 60 + s.minutos) * 60 + s.segundos;
}

}  // namespace

QString textoPermanencia(const QDateTime& entrada, const std::optional<QDateTime>& saida)
{
    if (!saida || !entrada.isValid() || !saida->isValid()) return {};
    return qv::stayText(qv::stayBetween(entrada, *saida));
}

QString textoPermanenciaTotal(const std::vector<TLinhaAcesso>& linhas)
{
    std::int64_t total = 0;
    for (const TLinhaAcesso& l : linhas) {
        if (l.dhSaida && l.dhEntrada.isValid() && l.dhSaida->isValid()) total += segundos(l.dhEntrada, *l.dhSaida);
    }
    qv::VoranStay s;
    s.horas = static_cast<int>(total / 3600);
    s.minutos = static_cast<int>(total / 60 % 60);
    s.segundos = static_cast<int>(total % 60);
    return qv::stayText(s);
}

TRelAcessoPeriodo::TRelAcessoPeriodo(TDBFuncoesFIB& db) : m_db(db) {}

std::vector<TLinhaAcesso> TRelAcessoPeriodo::linhas(const TFiltroAcessoPeriodo& filtro)
{
    const Consulta q = montar(filtro);
    std::vector<TLinhaAcesso> out;
    if (q.sql.isEmpty()) return out;
    for (const auto& r : qv::lerLinhas(m_db, q.sql, q.params)) {
        TLinhaAcesso l;
        l.nmProduto = r[0].asString();
        l.nmEntidade = r[1].asString();
        l.dePlaca = r[2].asString();
        l.dhEntrada = r[3].asDateTime();
        if (!r[4].isNull()) l.dhSaida = r[4].asDateTime();
        l.vlCp = dinheiroCampo(r[5]);
        l.vlAvulso = dinheiroCampo(r[6]);
        l.vlTotal = dinheiroCampo(r[7]);
        l.tmPermanencia = textoPermanencia(l.dhEntrada, l.dhSaida);
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<TOpcaoLista> TRelAcessoPeriodo::credenciados()
{
    std::vector<TOpcaoLista> out;
    for (const auto& r : qv::lerLinhas(m_db, QStringLiteral("select e.HANDLE25, e.NM_ENTIDADE, fc.PES_PESSOA_ID from ACS_CREDENCIADO ac "
                                                            "join VORAN_CONTRATO vc on vc.ACS_CREDENCIADO_ID = ac.ID "
                                                            "join FAT_CONTRATO fc on fc.ID = vc.FAT_CONTRATO_ID "
                                                            "join ENTIDADE e on e.ID = fc.PES_PESSOA_ID order by e.NM_ENTIDADE"))) {
        out.push_back({r[0].asString().trimmed(), r[1].asString(), r[2].asInt64()});
    }
    return out;
}

std::vector<TOpcaoLista> TRelAcessoPeriodo::veiculos(std::int64_t pessoa)
{
    std::vector<TOpcaoLista> out;
    for (const auto& r : qv::lerLinhas(m_db, QStringLiteral("select cv.HANDLE25, cv.DE_PLACA from VORAN_CONTRATO_VEICULO cv "
                                                            "join FAT_CONTRATO fc on fc.ID = cv.FAT_CONTRATO_ID "
                                                            "where fc.PES_PESSOA_ID = :PESSOA order by cv.DE_PLACA"),
                                       {{QStringLiteral("PESSOA"), pessoa}})) {
        out.push_back({r[0].asString().trimmed(), r[1].asString(), pessoa});
    }
    return out;
}

std::vector<TOpcaoLista> TRelAcessoPeriodo::cartoes(std::int64_t pessoa)
{
    std::vector<TOpcaoLista> out;
    for (const auto& r : qv::lerLinhas(m_db, QStringLiteral("select cs.ACS_SMARTCARD_ID, s.NU_SMARTCARD from ACS_CRED_SMARTCARD cs "
                                                            "join VORAN_CONTRATO_SMARTCARD vs on vs.ACS_CRED_SMARTCARD_ID = cs.ID "
                                                            "join ACS_SMARTCARD s on s.ID = cs.ACS_SMARTCARD_ID "
                                                            "join FAT_CONTRATO fc on fc.ID = vs.FAT_CONTRATO_ID "
                                                            "where fc.PES_PESSOA_ID = :PESSOA order by s.NU_SMARTCARD"),
                                       {{QStringLiteral("PESSOA"), pessoa}})) {
        out.push_back({r[0].asString(), r[1].asString(), pessoa});
    }
    return out;
}
