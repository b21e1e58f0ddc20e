#include "services/un_FaturamentoContrato.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "core/un_transacao_operacao.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_FuncoesFaturamento.h"
#include "services/un_LeituraCampo.h"
#include "services/voran_contrato.h"

#include <QDateTime>

namespace qv::contrato {

namespace {

constexpr int kFormaPeriodo = 3;

}  // namespace

QString mensagem(TResultadoGeracao resultado)
{
    switch (resultado) {
    case TResultadoGeracao::SemDireito: return QStringLiteral("Sem permissão para essa função.");
    case TResultadoGeracao::ValorZerado:
        return QStringLiteral("Para gerar o faturamento o valor do contrato deve ser maior que zero.");
    case TResultadoGeracao::SemDias:
        return QStringLiteral("O início do contrato não deixa dias até o vencimento: nenhum faturamento gerado.");
    case TResultadoGeracao::PendenteExistente:
        return QStringLiteral("O contrato já tem um faturamento pendente.");
    case TResultadoGeracao::GeradoAposQueda: return TFalhaBanco::kMsgOperacaoGravada;
    default: return {};
    }
}

TFaturamentoContrato::TFaturamentoContrato(TDBFuncoesFIB& db, TFuncoesFaturamento& faturamento, PermissaoFn permissao)
    : m_db(db), m_faturamento(faturamento), m_permissao(std::move(permissao))
{
}

TResultadoGeracao TFaturamentoContrato::gerarPeriodo(qv::fb::Transaction* oTrans, std::int64_t codContrato)
{
    if (!m_permissao || !m_permissao(kTelaContrato, kFuncaoAlterarContrato)) return TResultadoGeracao::SemDireito;
    TTransacaoOperacao trans(m_db, oTrans);
    qv::fb::Statement contrato(trans.get(),
                               QStringLiteral("select c.PES_PESSOA_ID, c.DT_INICIO, c.NU_DIA_VENC, c.VL_CONTRATO, "
                                              "c.FAT_PRODUTO_ID, (select first 1 a.ACS_FCA_ID from ACS_CREDENCIADO a "
                                              "where a.FAT_CONTRATO_ID = c.ID and a.GEN_SITUACAO_ID = 1) "
                                              "from FAT_CONTRATO c where c.ID = :C with lock"));
    contrato.setParam(QStringLiteral("C"), codContrato);
    contrato.open();
    if (!contrato.fetch()) throw std::runtime_error("Contrato não localizado.");
    const qv::fb::Row c = contrato.currentRow();
    if (c[5].isNull() || c[5].asInteger() != kFormaPeriodo) return TResultadoGeracao::NaoPeriodo;
    const qv::Currency valor = dinheiroCampo(c[3]);
    if (valor <= qv::Currency()) return TResultadoGeracao::ValorZerado;

    qv::fb::Statement pendente(trans.get(), QStringLiteral("select first 1 ID from FAT_MOVTO where FAT_CONTRATO_ID = :C "
                                                          "and GEN_SIT_FAT = :PENDENTE and GEN_SITUACAO_ID = 1"));
    pendente.setParam(QStringLiteral("C"), codContrato);
    pendente.setParam(QStringLiteral("PENDENTE"), qv::fat::kSitFatPendente);
    pendente.open();
    if (pendente.fetch()) return TResultadoGeracao::PendenteExistente;

    const QDate inicio = c[1].asDate();
    const auto proRata = valorProRata(valor, inicio.day(), c[2].isNull() ? 0 : c[2].asInteger());
    if (!proRata) return TResultadoGeracao::SemDias;
    const QString fatMovto = m_faturamento.addMovto(&trans.get(), QDateTime(inicio, QTime(0, 0)), c[0].asString(),
                                                    QString::number(codContrato), false);
    m_faturamento.addMovtoItem(&trans.get(), fatMovto, c[4].isNull() ? QString() : c[4].asString(), *proRata,
                               qv::Currency::fromInt(1));
    const bool gravadoAposQueda = trans.concluirVerificado([&] {
        return qv::linhaGravada(*m_db.getDatabase(), QStringLiteral("select 1 from FAT_MOVTO where ID = :ID"),
                                {{QStringLiteral("ID"), fatMovto.toLongLong()}});
    });
    return gravadoAposQueda ? TResultadoGeracao::GeradoAposQueda : TResultadoGeracao::Gerado;
}

}  // namespace qv::contrato
