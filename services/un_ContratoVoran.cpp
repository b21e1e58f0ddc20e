#include "services/un_ContratoVoran.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_FaturamentoContrato.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesFaturamento.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_LancamentoCaixa.h"
#include "services/un_LeituraCampo.h"
#include "services/un_RecusaOcupado.h"
#include "services/un_TransacaoLeitura.h"
#include "services/voran_contrato.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace qv::contrato {

namespace {

constexpr int kEsperaSegundos = 10;

const QString kMsgOcupado = QStringLiteral("O contrato está sendo alterado em outro terminal. Tente novamente.");

std::unique_ptr<qv::fb::Transaction> novaTransacao(TDBFuncoesFIB& db)
{
    auto trans = db.getNovaTransaction();
    trans->setOptions(qv::fb::TransactionOptions::readCommittedWait(kEsperaSegundos));
    trans->start();
    return trans;
}

// A row another terminal holds becomes a refusal.
template <typename Fn>
QString emConflito(Fn&& fn)
{
    return qv::recusaSeOcupado(kMsgOcupado, std::forward<Fn>(fn));
}

std::int64_t executar(qv::fb::Transaction& trans, const QString& sql, const qv::fb::Params& params)
{
    qv::fb::Statement st(trans, sql);
    for (const auto& [nome, valor] : params) st.setParam(nome, valor);
    return st.execute();
}

// What the settlement reads of a billing and its contract, under a lock of the billing row.
struct FaturamentoLido {
    std::int64_t codContrato = 0;
    QDateTime dhMovto;
    qv::Currency total;
    qv::Currency valorContrato;
    int diaVenc = 0;
    QString codPessoa;        // PES_PESSOA_ID
    QString handlePessoa;     // the customer's HANDLE25
    QString codProduto;
    QString codPlConta;
    QString codCredenciado;
    int forma = 0;
};

const QString kSqlFaturamento = QStringLiteral(
    "select m.FAT_CONTRATO_ID, m.DH_MOVTO, "
    "(select coalesce(sum(i.QT_ITEM * i.VL_ITEM), 0) from FAT_MOVTO_ITEM i where i.FAT_MOVTO_ID = m.ID "
    "and i.GEN_SITUACAO_ID = 1), "
    "c.VL_CONTRATO, c.NU_DIA_VENC, c.PES_PESSOA_ID, e.HANDLE25, c.FAT_PRODUTO_ID, p.FIN_PLCONTA_ID, "
    "(select first 1 a.ID from ACS_CREDENCIADO a where a.FAT_CONTRATO_ID = c.ID and a.GEN_SITUACAO_ID = 1 order by a.ID), "
    "(select first 1 a.ACS_FCA_ID from ACS_CREDENCIADO a where a.FAT_CONTRATO_ID = c.ID and a.GEN_SITUACAO_ID = 1 "
    "order by a.ID) "
    "from FAT_MOVTO m join FAT_CONTRATO c on c.ID = m.FAT_CONTRATO_ID "
    "left join ENTIDADE e on e.ID = c.PES_PESSOA_ID "
    "left join FAT_PRODUTO p on p.ID = c.FAT_PRODUTO_ID "
    "where m.ID = :ID and m.GEN_SIT_FAT = 101 and m.GEN_SITUACAO_ID = 1");

std::optional<FaturamentoLido> lerFaturamento(qv::fb::Transaction& trans, std::int64_t codFaturamento)
{
    const auto r = qv::fb::firstRow(trans, kSqlFaturamento, {{QStringLiteral("ID"), codFaturamento}});
    if (!r) return std::nullopt;
    const qv::fb::Row& l = *r;
    FaturamentoLido f;
    f.codContrato = l[0].asInt64();
    f.dhMovto = l[1].asDateTime();
    f.total = dinheiroCampo(l[2]);
    f.valorContrato = dinheiroCampo(l[3]);
    f.diaVenc = l[4].isNull() ? 0 : static_cast<int>(l[4].asInt64());
    f.codPessoa = textoCampo(l[5]);
    f.handlePessoa = textoCampo(l[6]);
    f.codProduto = textoCampo(l[7]);
    f.codPlConta = textoCampo(l[8]);
    f.codCredenciado = textoCampo(l[9]);
    f.forma = l[10].isNull() ? 0 : static_cast<int>(l[10].asInt64());
    return f;
}

// The row of that table and ID is stored (after a lost commit answer).
bool linhaDe(TDBFuncoesFIB& db, const char* tabela, const QString& id)
{
    return qv::linhaGravada(*db.getDatabase(),
                            QStringLiteral("select 1 from %1 where ID = :ID").arg(QLatin1String(tabela)),
                            {{QStringLiteral("ID"), id.toLongLong()}});
}

}  // namespace

TOperacoesContrato::TOperacoesContrato(TDBFuncoesFIB& db, TFuncoesFinanceiro& financeiro,
                                       TFuncoesFaturamento& faturamento, TFuncoesAcesso& acesso, PermissaoFn permissao,
                                       std::int64_t usuarioId)
    : m_db(db), m_financeiro(financeiro), m_faturamento(faturamento), m_acesso(acesso),
      m_permissao(std::move(permissao)), m_usuarioId(usuarioId)
{
}

bool TOperacoesContrato::pode(const QString& funcao) const { return m_permissao && m_permissao(kTelaContrato, funcao); }

QString TOperacoesContrato::gerarCredito(std::int64_t codContrato, int quantidade, qv::Currency valorUnitario)
{
    if (!pode(kFuncaoAlterarContrato)) return kMsgSemDireito;
    if (quantidade < 1) return kMsgQuantidadeInvalida;
    return emConflito([&]() -> QString {
        const auto trans = novaTransacao(m_db);
        const auto c = qv::fb::firstRow(
            *trans,
            QStringLiteral("select c.PES_PESSOA_ID, c.FAT_PRODUTO_ID, (select first 1 a.ACS_FCA_ID from ACS_CREDENCIADO a "
                           "where a.FAT_CONTRATO_ID = c.ID and a.GEN_SITUACAO_ID = 1 order by a.ID) "
                           "from FAT_CONTRATO c where c.ID = :C and c.GEN_SITUACAO_ID = 1 with lock"),
            {{QStringLiteral("C"), codContrato}});
        if (!c) throw std::runtime_error("Contrato não localizado.");
        if ((*c)[2].isNull() || (*c)[2].asInt64() != qv::acs::kFormaCredito) return kMsgNaoCredito;
        const QString fat = m_faturamento.addMovto(trans.get(), m_db.getDataHoraServidor(), textoCampo((*c)[0]),
                                                   QString::number(codContrato), false);
        m_faturamento.addMovtoItem(trans.get(), fat, textoCampo((*c)[1]), valorUnitario.rounded(2),
                                   qv::Currency::fromInt(quantidade));
        m_gravadoAposQueda = qv::commitVerificado(*trans, [&] { return linhaDe(m_db, "FAT_MOVTO", fat); });
        return QString();
    });
}

TPreparoBaixaFaturamento TOperacoesContrato::prepararBaixa(std::int64_t codFaturamento)
{
    if (!pode(kFuncaoAlterarContrato)) return {std::nullopt, kMsgSemDireito};
    std::optional<FaturamentoLido> f;
    {
        const auto trans = qv::novaTransacaoLeitura(m_db);
        trans->start();
        f = lerFaturamento(*trans, codFaturamento);
    }
    if (!f) return {std::nullopt, kMsgFaturamentoNaoPendente};
    QString caixa = m_financeiro.getCodCaixaOperador(m_usuarioId);
    if (caixa.trimmed().isEmpty()) caixa = m_financeiro.abrirCaixaOperador(m_usuarioId);
    if (caixa.trimmed().isEmpty()) return {std::nullopt, kMsgSemCaixa};
    return {TFaturamentoABaixar{codFaturamento, f->codContrato, f->total.rounded(2), caixa.trimmed()}, QString()};
}

QString TOperacoesContrato::baixar(const TFaturamentoABaixar& a, const qv::PaymentGrid& pagamentos)
{
    if (!pode(kFuncaoAlterarContrato)) return kMsgSemDireito;
    if (pagamentos.due() != a.total || !pagamentos.pending().isZero()) return kMsgPagamentoIncompleto;
    return emConflito([&]() -> QString {
        const auto trans = novaTransacao(m_db);
        // The first write locks the billing while it is still pending: a second settlement,
        // here or elsewhere, finds nothing to settle.
        if (executar(*trans,
                     QStringLiteral("update FAT_MOVTO set GEN_SIT_FAT = GEN_SIT_FAT where ID = :ID and GEN_SIT_FAT = 101 "
                                    "and GEN_SITUACAO_ID = 1"),
                     {{QStringLiteral("ID"), a.codFaturamento}})
            != 1)
            return kMsgFaturamentoNaoPendente;
        const auto f = lerFaturamento(*trans, a.codFaturamento);
        if (!f) return kMsgFaturamentoNaoPendente;
        if (f->total.rounded(2) != a.total) return kMsgPagamentoIncompleto;

        const QDateTime agora = m_db.getDataHoraServidor();
        const QString contrato = QString::number(f->codContrato);
        const QString fin = m_financeiro.addFinMovto(
            trans.get(), qv::fin::kLancamentoReceita, a.codCaixa, f->handlePessoa, a.total, agora, true,
            QStringLiteral("Lançamento financeiro vinculado ao faturamento nº ") + QString::number(a.codFaturamento)
                + QStringLiteral(" do contrato nº ") + contrato,
            QStringLiteral("Lançamento do Contrato nº ") + contrato, false);
        m_faturamento.addMovtoFin(trans.get(), QString::number(a.codFaturamento), fin);
        m_financeiro.addFinMovtoRateio(trans.get(), fin, a.total, f->codPlConta);
        if (QString erro = baixarMovtoPendente(*trans, fin.toLongLong()); !erro.isEmpty()) return erro;
        for (const qv::PaymentRow& p : pagamentos.rows())
            m_financeiro.addFinMovtoBaixa(trans.get(), fin.toLongLong(), p.id, p.valor);

        std::optional<QDate> validade;
        if (f->forma == qv::acs::kFormaPeriodo) validade = proximaValidade(f->dhMovto.date(), f->diaVenc);
        m_faturamento.baixarMovto(trans.get(), QString::number(a.codFaturamento), agora);

        if (f->forma == qv::acs::kFormaCredito) {
            // "ID + 0" sorts the billing's own items instead of walking every item's key.
            const auto item = qv::fb::firstRow(*trans,
                                               QStringLiteral("select first 1 QT_ITEM from FAT_MOVTO_ITEM "
                                                              "where FAT_MOVTO_ID = :ID order by ID + 0"),
                                               {{QStringLiteral("ID"), a.codFaturamento}});
            const int creditos = item && !(*item)[0].isNull() ? static_cast<int>((*item)[0].asCurrency().whole()) : 0;
            if (!m_acesso.addCreditoAcesso(trans.get(), f->codCredenciado, creditos))
                throw std::runtime_error("Não foi possível somar os créditos ao saldo do mensalista.");
        } else if (validade) {
            if (!m_acesso.setNovaValdiadeo(trans.get(), f->codCredenciado, QDateTime(*validade, QTime(0, 0))))
                throw std::runtime_error("Não foi possível gravar a nova validade do mensalista.");
            const QString proximo =
                m_faturamento.addMovto(trans.get(), QDateTime(*validade, QTime(0, 0)), f->codPessoa, contrato, false);
            m_faturamento.addMovtoItem(trans.get(), proximo, f->codProduto, f->valorContrato, qv::Currency::fromInt(1));
        }
        m_gravadoAposQueda = qv::commitVerificado(*trans, [&] { return linhaDe(m_db, "FIN_MOVTO", fin); });
        return QString();
    });
}

QString TOperacoesContrato::excluirFaturamento(std::int64_t codFaturamento)
{
    if (!pode(kFuncaoAlterarContrato)) return kMsgSemDireito;
    return emConflito([&]() -> QString {
        const auto trans = novaTransacao(m_db);
        if (executar(*trans,
                     QStringLiteral("update FAT_MOVTO set GEN_SIT_FAT = GEN_SIT_FAT where ID = :ID and GEN_SIT_FAT = 101 "
                                    "and GEN_SITUACAO_ID = 1"),
                     {{QStringLiteral("ID"), codFaturamento}})
            != 1)
            return kMsgFaturamentoNaoPendente;
        m_faturamento.excluirMovto(trans.get(), QString::number(codFaturamento));
        trans->commit();
        return QString();
    });
}

QString TOperacoesContrato::definirValidade(std::int64_t codCredenciado, const QDate& validade)
{
    if (!pode(kFuncaoAlterarContrato)) return kMsgSemDireito;
    if (!validade.isValid()) return kMsgValidadeInvalida;
    return emConflito([&]() -> QString {
        const auto trans = novaTransacao(m_db);
        if (executar(*trans, QStringLiteral("update ACS_CREDENCIADO set DT_VALIDADE = :V where ID = :ID"),
                     {{QStringLiteral("V"), validade}, {QStringLiteral("ID"), codCredenciado}})
            != 1)
            return kMsgCredenciadoNaoLocalizado;
        trans->commit();
        return QString();
    });
}

QString TOperacoesContrato::bloquearCartao(std::int64_t codCredSmartCard, bool bloquear)
{
    if (!pode(kFuncaoAlterarCartao)) return kMsgSemDireito;
    const QString link = QString::number(codCredSmartCard);
    const bool feito = bloquear ? m_acesso.bloquearSmartcard(link) : m_acesso.desbloquearSmartcard(link);
    return feito ? QString() : kMsgCartaoNaoLocalizado;
}

TCartaoParaVinculo verificarCartaoParaVinculo(TDBFuncoesFIB& db, TFuncoesAcesso& acesso, const QString& numero)
{
    const QString n = numero.trimmed();
    if (n.isEmpty() || !acesso.consultas().EhSmartCardAtivo(n)) return {0, kMsgCartaoNaoCadastrado};
    const std::int64_t cartao = acesso.consultas().getSmartCardCod(n);
    if (cartao <= 0) return {0, kMsgCartaoNaoCadastrado};
    // A blocked link still ties the card to its contract.
    const auto trans = qv::novaTransacaoLeitura(db);
    trans->start();
    const auto vinculo = qv::fb::firstRow(*trans,
                                          QStringLiteral("select first 1 l.ID from ACS_CRED_SMARTCARD l "
                                                         "join ACS_CREDENCIADO a on a.ID = l.ACS_CREDENCIADO_ID "
                                                         "where l.ACS_SMARTCARD_ID = :ID and l.GEN_SITUACAO_ID <> 2 "
                                                         "and a.GEN_SITUACAO_ID = 1"),
                                          {{QStringLiteral("ID"), cartao}});
    if (vinculo) return {0, kMsgCartaoJaVinculado};
    return {cartao, QString()};
}

void inativarDependentesContrato(qv::fb::Transaction& trans, std::int64_t codContrato)
{
    const qv::fb::Params p{{QStringLiteral("C"), codContrato}};
    executar(trans,
             QStringLiteral("update ACS_CRED_SMARTCARD set GEN_SITUACAO_ID = 2, DH_ALTERADO = current_timestamp "
                            "where GEN_SITUACAO_ID <> 2 and ACS_CREDENCIADO_ID in "
                            "(select a.ID from ACS_CREDENCIADO a where a.FAT_CONTRATO_ID = :C)"),
             p);
    executar(trans,
             QStringLiteral("update VORAN_CONTRATO_SMARTCARD set FL_STATUS = 1 where FAT_CONTRATO_ID = :C "
                            "and coalesce(FL_STATUS, 0) = 0"),
             p);
    executar(trans,
             QStringLiteral("update ACS_CREDENCIADO set GEN_SITUACAO_ID = 2, DH_ALTERADO = current_timestamp "
                            "where FAT_CONTRATO_ID = :C and GEN_SITUACAO_ID <> 2"),
             p);
    executar(trans,
             QStringLiteral("update VORAN_CONTRATO set FL_STATUS = 1 where FAT_CONTRATO_ID = :C "
                            "and coalesce(FL_STATUS, 0) = 0"),
             p);
}

qv::Currency totalDoItem(int quantidade, qv::Currency unitario)
{
    return unitario.rounded(2) * static_cast<std::int64_t>(std::max(quantidade, 0));
}

std::optional<qv::Currency> unitarioDoTotal(int quantidade, qv::Currency total)
{
    if (quantidade < 1) return std::nullopt;
    return total.dividedBy(quantidade).rounded(2);
}

TCorValidade corValidade(const std::optional<QDate>& validade, const QDate& hoje)
{
    if (!validade || !validade->isValid()) return TCorValidade::Normal;
    if (*validade < hoje) return TCorValidade::Vencida;
    const qint64 dias = std::abs(hoje.daysTo(*validade));
    if (dias <= 5) return TCorValidade::Ate5Dias;
    if (dias <= 10) return TCorValidade::Ate10Dias;
    return TCorValidade::Normal;
}

}  // namespace qv::contrato
