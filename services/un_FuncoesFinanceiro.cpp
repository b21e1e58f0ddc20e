#include "services/un_FuncoesFinanceiro.h"

#include "core/un_conversao.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "core/un_parametro.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "services/cash_prompts.h"
#include "services/un_CaixaOperador.h"
#include "services/un_LancamentoCaixa.h"
#include "services/un_FechamentoCaixa.h"
#include "services/un_TravaCaixa.h"

#include <stdexcept>

namespace {

// A terminal that finds another deciding on the general register waits this long for it,
// then looks again; a handful of rounds covers any number of terminals at one day change.
constexpr int kEsperaBloqueioSegundos = 10;
constexpr int kTentativasCaixaGeral = 5;

const QString kPerguntaAbertura = QStringLiteral("É necessário fazer a abertura do caixa.\rDeseja fazer agora?");

}  // namespace

// TFuncoesFinanceiro ------------------------------------------------------------------------

TFuncoesFinanceiro::TFuncoesFinanceiro(TDBFuncoesFIB& prDB, const TParametros& prParametros,
                                       TCaixaPrompts& prPrompts, UsuarioLogadoFn prUsuarioLogado)
    : m_db(prDB), m_parametros(prParametros), m_prompts(prPrompts), m_usuarioLogado(std::move(prUsuarioLogado))
{
}

std::optional<TFuncoesFinanceiro::CaixaGeral> TFuncoesFinanceiro::caixaGeralAtual(qv::fb::Transaction& prTrans)
{
    qv::fb::Statement st(prTrans, QStringLiteral("select first 1 ID, DH_ABERTURA from FIN_CAIXA "
                                                 "where DH_FECHAMENTO is null order by DH_ABERTURA desc, ID desc"));
    st.open();
    if (!st.fetch()) return std::nullopt;
    return CaixaGeral{st.field(0).asInt64(), st.field(1).asDateTime()};
}

TFuncoesFinanceiro::Decisao TFuncoesFinanceiro::decidir(const std::optional<CaixaGeral>& prAtual) const
{
    if (!prAtual) return Decisao::Abrir;
    if (prAtual->abertura.date() != m_db.getDataServidor() && m_parametros.getParamEncerrarCaixaAutomaticamente())
        return Decisao::Renovar;
    return Decisao::Manter;
}

// Every terminal that saw the same state locks the same row: the open register it is about
// to close, or, with none open, the newest register of all.
void TFuncoesFinanceiro::bloquearDecisao(qv::fb::Transaction& prTrans, const std::optional<CaixaGeral>& prAtual)
{
    std::optional<qv::fb::Value> linha;
    if (prAtual) {
        linha = prAtual->id;
    } else if (const auto ultimo = qv::fb::firstRow(prTrans, QStringLiteral("select first 1 ID from FIN_CAIXA order by ID desc"))) {
        linha = ultimo->front();
    }
    if (linha) qv::fb::firstRow(prTrans, QStringLiteral("select ID from FIN_CAIXA where ID = :ID with lock"), {{"ID", *linha}});
}

std::optional<std::int64_t> TFuncoesFinanceiro::tentarCaixaGeral()
{
    const auto trans = m_db.getNovaTransaction();
    trans->setOptions(qv::fb::TransactionOptions::readCommittedWait(kEsperaBloqueioSegundos));
    const auto atual = caixaGeralAtual(*trans);
    const Decisao decisao = decidir(atual);
    if (decisao == Decisao::Manter) return atual->id;

    bloquearDecisao(*trans, atual);
    // Another terminal may have decided between the first read and the lock.
    const auto sobBloqueio = caixaGeralAtual(*trans);
    if (sobBloqueio.has_value() != atual.has_value() || (atual && sobBloqueio->id != atual->id)) return std::nullopt;

    if (decisao == Decisao::Renovar) {
        fecharOperadores(*trans, atual->id);
        fecharGeral(*trans, atual->id);
    }
    const std::int64_t novo = inserirCaixaGeral(*trans);
    // Found after a lost answer, the register is simply used: the operation that asked for it
    // goes on.
    qv::commitVerificado(*trans, [&] {
        return qv::linhaGravada(*m_db.getDatabase(), QStringLiteral("select 1 from FIN_CAIXA where ID = :ID"),
                                {{QStringLiteral("ID"), novo}});
    });
    return novo;
}

QString TFuncoesFinanceiro::getCodCaixaGeral()
{
    for (int tentativa = 1; tentativa <= kTentativasCaixaGeral; ++tentativa) {
        try {
            if (const auto id = tentarCaixaGeral()) return QString::number(*id);
        } catch (const qv::fb::Error& e) {
            if (!e.isLockConflict() || tentativa == kTentativasCaixaGeral) throw;
        }
    }
    throw std::runtime_error("O caixa geral foi alterado por outro terminal. Tente novamente.");
}

std::int64_t TFuncoesFinanceiro::inserirCaixaGeral(qv::fb::Transaction& prTrans)
{
    qv::fb::Statement st(prTrans, QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                                                 "values (gen_id(GEN_FIN_CAIXA_ID, 1), :USUARIO, current_timestamp, 1) "
                                                 "returning ID"));
    st.setParam(QStringLiteral("USUARIO"), m_usuarioLogado());
    st.execute();
    return st.field(0).asInt64();
}

QString TFuncoesFinanceiro::abrirCaixaGeral()
{
    TTransacaoOperacao trans(m_db, nullptr);
    const std::int64_t id = inserirCaixaGeral(trans.get());
    trans.concluir();
    return QString::number(id);
}

void TFuncoesFinanceiro::fecharOperadores(qv::fb::Transaction& prTrans, std::int64_t prCodCaixaGeral)
{
    std::vector<std::int64_t> abertos;
    {
        qv::fb::Statement st(prTrans, QStringLiteral("select ID from FIN_CAIXAOPERADOR "
                                                     "where FIN_CAIXA_ID = :ID and DH_FECHAMENTO is null order by ID"));
        st.setParam(QStringLiteral("ID"), prCodCaixaGeral);
        st.open();
        while (st.fetch()) abertos.push_back(st.field(0).asInt64());
    }
    // Each with its closing figures, as when its operator closes it.
    TFechamentoCaixa fechamento(m_db);
    for (const std::int64_t id : abertos) {
        if (fechamento.fecharNa(prTrans, id) == TFechamentoCaixa::Resultado::EmUso) throw qv::TextError(qv::caixa::kMsgCaixaEmUso);
    }
}

void TFuncoesFinanceiro::fecharGeral(qv::fb::Transaction& prTrans, std::int64_t prCodCaixaGeral)
{
    qv::fb::Statement st(prTrans, QStringLiteral("update FIN_CAIXA set DH_FECHAMENTO = current_timestamp, "
                                                 "SEG_USUARIO_ID_FECHAMENTO = :USUARIO "
                                                 "where ID = :ID and DH_FECHAMENTO is null"));
    st.setParam(QStringLiteral("USUARIO"), m_usuarioLogado());
    st.setParam(QStringLiteral("ID"), prCodCaixaGeral);
    st.run();
}

void TFuncoesFinanceiro::fecharCaixaGeral(const QString& prCodCaixaGeral)
{
    const auto id = qv::textToKey(prCodCaixaGeral);
    if (!id) return;
    TTransacaoOperacao trans(m_db, nullptr);
    fecharOperadores(trans.get(), *id);
    fecharGeral(trans.get(), *id);
    trans.concluir();
}

void TFuncoesFinanceiro::fecharCaixaOperadores(const QString& prCodCaixaGeral)
{
    const auto id = qv::textToKey(prCodCaixaGeral);
    if (!id) return;
    TTransacaoOperacao trans(m_db, nullptr);
    fecharOperadores(trans.get(), *id);
    trans.concluir();
}

QString TFuncoesFinanceiro::getCodCaixaOperador(std::int64_t prCodOperador)
{
    if (getCodCaixaGeral().trimmed().isEmpty()) return {};
    const auto trans = m_db.getNovaTransaction();
    const auto linha = qv::fb::firstRow(*trans, QStringLiteral("select ID from FIN_CAIXAOPERADOR "
                                                               "where SEG_USUARIO_ID = :USUARIO and DH_FECHAMENTO is null order by ID"),
                                        {{"USUARIO", prCodOperador}});
    return linha ? linha->front().asString() : QString();
}

bool TFuncoesFinanceiro::existeCaixaAberto(std::int64_t prCodOperador)
{
    return !getCodCaixaOperador(prCodOperador).trimmed().isEmpty();
}

QString TFuncoesFinanceiro::abrirCaixaOperador(std::int64_t prCodOperador)
{
    if (!m_prompts.confirmar(kPerguntaAbertura)) return {};
    return m_prompts.abrirCaixaOperador(prCodOperador);
}

bool TFuncoesFinanceiro::caixaFechado(const QString& prCodCaixaOperador)
{
    const auto id = qv::textToKey(prCodCaixaOperador);
    if (!id) return false;
    const auto trans = m_db.getNovaTransaction();
    const auto linha = qv::fb::firstRow(*trans, QStringLiteral("select DH_FECHAMENTO from FIN_CAIXAOPERADOR where ID = :ID"),
                                        {{"ID", *id}});
    return linha && !linha->front().isNull();
}

bool TFuncoesFinanceiro::addAnotacaoCaixa()
{
    const QString caixa = getCodCaixaOperador(m_usuarioLogado());
    return !caixa.isEmpty() && m_prompts.novaAnotacao(caixa);
}

bool TFuncoesFinanceiro::addAnotacaoCaixa(const QString& prMensagem, bool prFlagAutomatica)
{
    const QString caixa = getCodCaixaOperador(m_usuarioLogado());
    // Written here, not through a note screen, so that no screen right can drop a system note.
    return !caixa.isEmpty() && TCaixaOperador(m_db, [this] { return getCodCaixaGeral(); }).anotar(caixa, prMensagem, prFlagAutomatica);
}

bool TFuncoesFinanceiro::addAnotacaoCaixaAutomatica(const QString& prMensagem)
{
    return addAnotacaoCaixa(prMensagem, true);
}

QString TFuncoesFinanceiro::addFinMovto(qv::fb::Transaction* prTrans, int prTipoLancamento, const QString& prCodCaixa,
                                        const QString& prCodPessoa, qv::Currency prValor, const QDateTime& prDataMovto,
                                        bool prVinculado, const QString& prMsgVinculado, const QString& prHistorico,
                                        bool prBaixado)
{
    TTransacaoOperacao trans(m_db, prTrans);
    const std::int64_t id = trans.inserir(
        QStringLiteral("insert into FIN_MOVTO (ID, FIN_CAIXAOPERADOR_ID, FK_ENTIDADE, VL_MOVTO, DH_MOVTO, DE_HISTORICO, "
                       "TP_LANCAMENTO, FL_VINCULADO, DE_MSG_VINCULADO, GEN_SIT_LANC, GEN_SITUACAO_ID) "
                       "values (gen_id(GEN_FIN_MOVTO_ID, 1), :CAIXA, :PESSOA, :VALOR, :DH_MOVTO, :HISTORICO, "
                       ":TIPO, :VINCULADO, :MSG_VINCULADO, :SIT_LANC, 1) returning ID"),
        {{"CAIXA", prCodCaixa},
         {"PESSOA", prCodPessoa.trimmed().isEmpty() ? qv::fb::Value() : qv::fb::Value(prCodPessoa)},
         {"VALOR", prValor},
         {"DH_MOVTO", prDataMovto},
         {"HISTORICO", prHistorico},
         {"TIPO", prTipoLancamento},
         {"VINCULADO", prVinculado},
         {"MSG_VINCULADO", prMsgVinculado},
         {"SIT_LANC", prBaixado ? qv::fin::kSitLancBaixado : qv::fin::kSitLancPendente}});
    trans.concluir();
    return QString::number(id);
}

QString TFuncoesFinanceiro::addFinMovto(qv::fb::Transaction* prTrans, int prTipoLancamento, const QString& prCodCaixa,
                                        qv::Currency prValor, const QDateTime& prDataMovto, bool prVinculado,
                                        const QString& prMsgVinculado, const QString& prHistorico, bool prBaixado)
{
    return addFinMovto(prTrans, prTipoLancamento, prCodCaixa, QString(), prValor, prDataMovto, prVinculado,
                       prMsgVinculado, prHistorico, prBaixado);
}

QString TFuncoesFinanceiro::addFinMovtoRateio(qv::fb::Transaction* prTrans, const QString& prCodFinMovto,
                                              qv::Currency prValor, const QString& prCodPlanoConta)
{
    TTransacaoOperacao trans(m_db, prTrans);
    const std::int64_t id = trans.inserir(
        QStringLiteral("insert into FIN_MOVTO_RATEIO (ID, FIN_MOVTO_ID, FIN_PLCONTA_ID, VL_RATEIO, GEN_SITUACAO_ID) "
                       "values (gen_id(GEN_FIN_MOVTO_RATEIO_ID, 1), :MOVTO, :PLCONTA, :VALOR, 1) returning ID"),
        {{"MOVTO", prCodFinMovto}, {"PLCONTA", prCodPlanoConta}, {"VALOR", prValor}});
    trans.concluir();
    return QString::number(id);
}

std::int64_t TFuncoesFinanceiro::addFinMovtoBaixa(qv::fb::Transaction* prTrans, std::int64_t prCodFinMovto,
                                                  std::int64_t prCodFinFormaPGTO, qv::Currency prValor)
{
    TTransacaoOperacao trans(m_db, prTrans);
    const std::int64_t id = trans.inserir(
        QStringLiteral("insert into FIN_MOVTO_BAIXA (ID, FIN_FORMA_PGTO_ID, FIN_MOVTO_ID, VL_BAIXA, GEN_SITUACAO_ID) "
                       "values (gen_id(GEN_FIN_MOVTO_BAIXA_ID, 1), :FORMA, :MOVTO, :VALOR, 1) returning ID"),
        {{"FORMA", prCodFinFormaPGTO}, {"MOVTO", prCodFinMovto}, {"VALOR", prValor}});
    trans.concluir();
    return id;
}

bool TFuncoesFinanceiro::baixarMovto(qv::fb::Transaction* prTrans, const QString& prCodMovto)
{
    const auto id = qv::textToKey(prCodMovto);
    if (!id) return false;
    try {
        TTransacaoOperacao trans(m_db, prTrans);
        if (!baixarMovtoPendente(trans.get(), *id).isEmpty()) return false;
        trans.concluir();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::int64_t TFuncoesFinanceiro::getMaiorOrdemFormaPGTO()
{
    const auto trans = m_db.getNovaTransaction();
    const auto maior =
        qv::fb::firstRow(*trans, QStringLiteral("select max(NU_ORDEM) from FIN_FORMA_PGTO where GEN_SITUACAO_ID = 1"));
    return maior ? maior->front().asInt64() : 0;
}
