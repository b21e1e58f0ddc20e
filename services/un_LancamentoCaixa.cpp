#include "services/un_LancamentoCaixa.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_RecusaOcupado.h"
#include "services/un_TravaCaixa.h"

namespace {

using qv::Currency;

constexpr int kEsperaSegundos = 10;

const QString kNaoEncontrado = QStringLiteral("Lançamento não encontrado.");
const QString kOcupado = QStringLiteral("O lançamento está sendo alterado em outro terminal. Tente novamente.");

std::unique_ptr<qv::fb::Transaction> novaTransacao(TDBFuncoesFIB& db)
{
    auto trans = db.getNovaTransaction();
    trans->setOptions(qv::fb::TransactionOptions::readCommittedWait(kEsperaSegundos));
    return trans;
}

QString verbo(TLancamentoCaixa::Acao acao)
{
    return acao == TLancamentoCaixa::Acao::Alterar ? QStringLiteral("alterado") : QStringLiteral("excluido");
}

}  // namespace

// The entry's own refusal: linked, closed register, gone. The register's row stays locked
// until the transaction ends, so that a closing cannot slip in before the commit.
QString TLancamentoCaixa::bloqueio(qv::fb::Transaction& trans, std::int64_t codMovto, Acao acao)
{
    const auto row = qv::fb::firstRow(trans,
                                      QStringLiteral("select FL_VINCULADO, DE_MSG_VINCULADO, FIN_CAIXAOPERADOR_ID "
                                                     "from FIN_MOVTO where ID = :ID and GEN_SITUACAO_ID = 1"),
                                      {{QStringLiteral("ID"), codMovto}});
    if (!row || (*row)[2].isNull()) return kNaoEncontrado;
    if (!(*row)[0].isNull() && (*row)[0].asBoolean()) {
        return QStringLiteral("Este registro está vinculado a outros processo e não pode ser ") + verbo(acao)
               + QStringLiteral(".\r***\r") + (*row)[1].asString() + QStringLiteral("\r***");
    }
    return qv::caixa::recusaDoCaixa(trans, (*row)[2],
                                    QStringLiteral("Este registro está vinculado a um caixa fechado e não pode ser ")
                                        + verbo(acao) + QStringLiteral("."));
}

QString TLancamentoCaixa::validarValorRateio(Currency valor)
{
    if (valor <= Currency()) return QStringLiteral("O valor do rateio deve ser maior que zero.");
    if (valor.rounded(2) != valor) return QStringLiteral("Informe o valor com no máximo duas casas decimais.");
    return {};
}

QString TLancamentoCaixa::validarContaRateio(qv::fb::Transaction& trans, std::int64_t codConta, std::int64_t contaGravada)
{
    const auto conta = qv::fb::firstRow(trans,
                                        QStringLiteral("select FIN_PLCONTA_ID, NU_PLCONTA || ' - ' || DE_PLCONTA "
                                                       "from FIN_PLCONTA where ID = :ID and (GEN_SITUACAO_ID = 1 or ID = :GRAVADA)"),
                                        {{QStringLiteral("ID"), codConta},
                                         {QStringLiteral("GRAVADA"), contaGravada == 0 ? qv::fb::Value() : qv::fb::Value(contaGravada)}});
    if (!conta) return QStringLiteral("Informe a conta do rateio.");
    if ((*conta)[0].isNull()) {
        return QStringLiteral("Não é permitido o fazer lançamentos na conta \"") + (*conta)[1].asString()
               + QStringLiteral("\".");
    }
    return {};
}

QString TLancamentoCaixa::validarRateio(qv::fb::Transaction& trans, std::int64_t codConta, Currency valor)
{
    if (QString erro = validarValorRateio(valor); !erro.isEmpty()) return erro;
    return validarContaRateio(trans, codConta);
}

void TLancamentoCaixa::recalcularTotal(qv::fb::Transaction& trans, std::int64_t codMovto)
{
    qv::fb::Statement st(trans, QStringLiteral("update FIN_MOVTO set VL_MOVTO = (select coalesce(sum(r.VL_RATEIO), 0) "
                                               "from FIN_MOVTO_RATEIO r where r.FIN_MOVTO_ID = :ID and r.GEN_SITUACAO_ID = 1) "
                                               "where ID = :ID"));
    st.setParam(QStringLiteral("ID"), codMovto);
    st.execute();
}

namespace {

std::optional<std::int64_t> movtoDoRateio(qv::fb::Transaction& trans, std::int64_t codRateio)
{
    const auto row = qv::fb::firstRow(trans,
                                      QStringLiteral("select FIN_MOVTO_ID from FIN_MOVTO_RATEIO "
                                                     "where ID = :ID and GEN_SITUACAO_ID = 1"),
                                      {{QStringLiteral("ID"), codRateio}});
    if (!row) return std::nullopt;
    return (*row)[0].asInt64();
}

// Takes the entry's row before writing, so that a terminal holding it is waited for once: the
// insert's reference check and the total's update would otherwise wait out the lock time each.
// The register's row is taken before it, in the order a settlement takes both.
void travarMovto(qv::fb::Transaction& trans, std::int64_t codMovto)
{
    qv::fb::firstRow(trans, QStringLiteral("select ID from FIN_MOVTO where ID = :ID with lock"),
                     {{QStringLiteral("ID"), codMovto}});
}

// Runs a writing operation; a row another terminal holds becomes a refusal.
template <typename Fn>
QString emConflito(Fn&& fn)
{
    return qv::recusaSeOcupado(kOcupado, std::forward<Fn>(fn));
}

}  // namespace

QString baixarMovtoPendente(qv::fb::Transaction& trans, std::int64_t codMovto)
{
    const auto movto = qv::fb::firstRow(trans, QStringLiteral("select FIN_CAIXAOPERADOR_ID from FIN_MOVTO where ID = :ID"),
                                        {{QStringLiteral("ID"), codMovto}});
    if (!movto || (*movto)[0].isNull()) return kNaoEncontrado;
    if (QString erro = qv::caixa::recusaDoCaixa(
            trans, (*movto)[0], QStringLiteral("Este registro está vinculado a um caixa fechado e não pode ser baixado."));
        !erro.isEmpty())
        return erro;
    qv::fb::Statement st(trans, QStringLiteral("update FIN_MOVTO set GEN_SIT_LANC = 102 "
                                               "where ID = :ID and GEN_SIT_LANC = 101 and GEN_SITUACAO_ID = 1"));
    st.setParam(QStringLiteral("ID"), codMovto);
    if (st.execute() != 1) return QStringLiteral("O lançamento não está pendente.");
    return {};
}

TLancamentoCaixa::TLancamentoCaixa(TDBFuncoesFIB& db) : m_db(db) {}

QString TLancamentoCaixa::bloqueio(std::int64_t codMovto, Acao acao)
{
    const auto trans = m_db.getNovaTransaction();
    return bloqueio(*trans, codMovto, acao);
}

TLancamentoCaixa::TRateioIncluido TLancamentoCaixa::incluirRateio(std::int64_t codMovto, std::int64_t codConta, Currency valor)
{
    TRateioIncluido out;
    out.erro = emConflito([&]() -> QString {
        const auto trans = novaTransacao(m_db);
        if (QString erro = bloqueio(*trans, codMovto, Acao::Alterar); !erro.isEmpty()) return erro;
        travarMovto(*trans, codMovto);
        if (QString erro = validarRateio(*trans, codConta, valor); !erro.isEmpty()) return erro;
        qv::fb::Statement st(*trans, QStringLiteral("insert into FIN_MOVTO_RATEIO (ID, FIN_MOVTO_ID, FIN_PLCONTA_ID, VL_RATEIO, "
                                                    "GEN_SITUACAO_ID) values (gen_id(GEN_FIN_MOVTO_RATEIO_ID, 1), :MOVTO, "
                                                    ":CONTA, :VALOR, 1) returning ID"));
        st.setParams({{QStringLiteral("MOVTO"), codMovto}, {QStringLiteral("CONTA"), codConta}, {QStringLiteral("VALOR"), valor}});
        st.execute();
        out.id = st.field(0).asInt64();
        recalcularTotal(*trans, codMovto);
        out.gravadoAposQueda = qv::commitVerificado(*trans, [&] {
            return qv::linhaGravada(*m_db.getDatabase(), QStringLiteral("select 1 from FIN_MOVTO_RATEIO where ID = :ID"),
                                    {{QStringLiteral("ID"), out.id}});
        });
        return {};
    });
    if (!out.erro.isEmpty()) out.id = 0;
    return out;
}

QString TLancamentoCaixa::alterarRateio(std::int64_t codRateio, std::int64_t codConta, Currency valor)
{
    return emConflito([&]() -> QString {
        const auto trans = novaTransacao(m_db);
        const auto movto = movtoDoRateio(*trans, codRateio);
        if (!movto) return QStringLiteral("Rateio não encontrado.");
        if (QString erro = bloqueio(*trans, *movto, Acao::Alterar); !erro.isEmpty()) return erro;
        travarMovto(*trans, *movto);
        if (QString erro = validarRateio(*trans, codConta, valor); !erro.isEmpty()) return erro;
        qv::fb::Statement st(*trans, QStringLiteral("update FIN_MOVTO_RATEIO set FIN_PLCONTA_ID = :CONTA, VL_RATEIO = :VALOR "
                                                    "where ID = :ID"));
        st.setParams({{QStringLiteral("CONTA"), codConta}, {QStringLiteral("VALOR"), valor}, {QStringLiteral("ID"), codRateio}});
        st.execute();
        recalcularTotal(*trans, *movto);
        trans->commit();
        return {};
    });
}

QString TLancamentoCaixa::excluirRateio(std::int64_t codRateio)
{
    return emConflito([&]() -> QString {
        const auto trans = novaTransacao(m_db);
        const auto movto = movtoDoRateio(*trans, codRateio);
        if (!movto) return QStringLiteral("Rateio não encontrado.");
        if (QString erro = bloqueio(*trans, *movto, Acao::Alterar); !erro.isEmpty()) return erro;
        travarMovto(*trans, *movto);
        qv::fb::Statement st(*trans, QStringLiteral("update FIN_MOVTO_RATEIO set GEN_SITUACAO_ID = 2 where ID = :ID"));
        st.setParam(QStringLiteral("ID"), codRateio);
        st.execute();
        recalcularTotal(*trans, *movto);
        trans->commit();
        return {};
    });
}

QString TLancamentoCaixa::baixar(std::int64_t codMovto, const qv::PaymentGrid& pagamentos)
{
    if (pagamentos.rows().empty() || !pagamentos.pending().isZero())
        return QStringLiteral("o Valor recebido é menor que o a receber.");
    return emConflito([&]() -> QString {
        const auto trans = novaTransacao(m_db);
        if (QString erro = baixarMovtoPendente(*trans, codMovto); !erro.isEmpty()) return erro;
        const auto valor = qv::fb::firstRow(*trans, QStringLiteral("select VL_MOVTO from FIN_MOVTO where ID = :ID"),
                                            {{QStringLiteral("ID"), codMovto}});
        if (!valor || (*valor)[0].asCurrency() != pagamentos.kept())
            return QStringLiteral("O valor do lançamento mudou. Abra a baixa novamente.");
        for (const qv::PaymentRow& p : pagamentos.rows()) {
            qv::fb::Statement st(*trans, QStringLiteral("insert into FIN_MOVTO_BAIXA (ID, FIN_FORMA_PGTO_ID, FIN_MOVTO_ID, "
                                                        "VL_BAIXA, GEN_SITUACAO_ID) values (gen_id(GEN_FIN_MOVTO_BAIXA_ID, 1), "
                                                        ":FORMA, :MOVTO, :VALOR, 1)"));
            st.setParams({{QStringLiteral("FORMA"), p.id}, {QStringLiteral("MOVTO"), codMovto}, {QStringLiteral("VALOR"), p.valor}});
            st.execute();
        }
        // The entry was pending: settlement rows of it are this settlement's.
        m_gravadoAposQueda = qv::commitVerificado(*trans, [&] {
            return qv::linhaGravada(*m_db.getDatabase(),
                                    QStringLiteral("select first 1 1 from FIN_MOVTO_BAIXA where FIN_MOVTO_ID = :MOVTO "
                                                   "and GEN_SITUACAO_ID = 1"),
                                    {{QStringLiteral("MOVTO"), codMovto}});
        });
        return {};
    });
}
