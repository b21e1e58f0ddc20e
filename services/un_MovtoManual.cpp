#include "services/un_MovtoManual.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_FuncoesVoran.h"
#include "services/un_LeituraCampo.h"
#include "services/un_TransacaoLeitura.h"

namespace qv::voran {

namespace {

constexpr int kControleCredito = 2;

struct MovtoLido {
    QString placa;
    QString nuSmartCard;
    QDateTime dhEntrada;
    QString codCategoria;
    QString codProduto;
    QString situacao;
    QString codContratoVeiculo;
    std::int64_t codContrato = 0;
};

std::optional<MovtoLido> lerMovto(TDBFuncoesFIB& db, const QString& handle25)
{
    qv::fb::Transaction trans(*db.getDatabase(), qv::opcoesLeitura());
    qv::fb::Statement st(trans, QStringLiteral("select m.DE_PLACA, m.NU_SMARTCARD, m.DH_ENTRADA, m.FK_CATEGORIA, "
                                               "m.FK_SITUACAO, m.FK_CONTRATO_VEICULO, m.FAT_CONTRATO_ID, "
                                               "tp.FAT_PRODUTO_ID from VORAN_MOVTO m "
                                               "left join VORAN_TABELAPRECO tp on tp.HANDLE25 = m.FK_CATEGORIA "
                                               "where m.HANDLE25 = :H"));
    st.setParam(QStringLiteral("H"), handle25);
    st.open();
    if (!st.fetch()) return std::nullopt;
    MovtoLido m;
    m.placa = textoCampo(st, "DE_PLACA");
    m.nuSmartCard = textoCampo(st, "NU_SMARTCARD");
    m.dhEntrada = st.fieldByName(QStringLiteral("DH_ENTRADA")).asDateTime();
    m.codCategoria = textoCampo(st, "FK_CATEGORIA");
    m.codProduto = textoCampo(st, "FAT_PRODUTO_ID");
    m.situacao = textoCampo(st, "FK_SITUACAO");
    m.codContratoVeiculo = textoCampo(st, "FK_CONTRATO_VEICULO");
    const qv::fb::Value& contrato = st.fieldByName(QStringLiteral("FAT_CONTRATO_ID"));
    m.codContrato = contrato.isNull() ? 0 : contrato.asInt64();
    return m;
}

TPreparoBaixa recusa(const QString& mensagem) { return TPreparoBaixa{std::nullopt, mensagem}; }

}  // namespace

qv::Currency TBaixaPreparada::aReceber() const
{
    return baixa.contrato ? qv::Currency() : baixa.preco.valorPedenteBaixa();
}

TMovtoManual::TMovtoManual(TDBFuncoesFIB& db, TFuncoesFinanceiro& financeiro, TFuncoesAcesso& acesso,
                           TQVP_FuncoesVORAN& voran, qv::terminal::TBaixaSaida& baixa, PermissaoFn permissao,
                           std::int64_t usuarioId)
    : m_db(db), m_financeiro(financeiro), m_acesso(acesso), m_voran(voran), m_baixa(baixa),
      m_permissao(std::move(permissao)), m_usuarioId(usuarioId)
{
}

bool TMovtoManual::podeAlterar() const { return m_permissao && m_permissao(kTelaMovto, kFuncaoAlterarMovto); }

TPreparoBaixa TMovtoManual::preparar(const QString& handle25, const QDateTime& dhSaida)
{
    if (!podeAlterar()) return recusa(kMsgSemDireitoMovto);
    if (!dhSaida.isValid()) return recusa(kMsgSemSaida);
    const auto movto = lerMovto(m_db, handle25);
    if (!movto || movto->situacao != kSituacaoAberto) return recusa(kMsgMovtoNaoAberto);
    if (dhSaida < movto->dhEntrada) return recusa(kMsgSaidaAntesEntrada);

    QString caixa = m_financeiro.getCodCaixaOperador(m_usuarioId);
    if (caixa.trimmed().isEmpty()) caixa = m_financeiro.abrirCaixaOperador(m_usuarioId);
    if (caixa.trimmed().isEmpty()) return recusa(kMsgSemCaixa);

    qv::terminal::TBaixa b;
    b.handle25 = handle25;
    b.placa = movto->placa;
    b.cartao = movto->nuSmartCard;
    b.dhSaida = dhSaida;
    b.codCategoria = movto->codCategoria;
    b.codProduto = movto->codProduto;
    b.codCaixa = caixa;
    b.usuarioId = m_usuarioId;
    b.saidaInformada = true;
    b.manterCliente = true;
    if (movto->codContrato > 0) {
        qv::terminal::TContratoVeiculo c;
        const QString credenciado = m_acesso.getCodCredenciadoContrato(movto->codContrato);
        c.idCredenciado = credenciado.toLongLong();
        c.tipoControleAcesso = m_acesso.getTipoControleAcessoCred(credenciado);
        c.codFatContrato = movto->codContrato;
        c.codContratoVeiculo = movto->codContratoVeiculo;
        c.codCategoria = movto->codCategoria;
        b.contrato = c;
    }
    qv::VoranPriceInput in;
    in.dhEntrada = movto->dhEntrada;
    in.dhSaida = dhSaida;
    in.ehMensalista = b.contrato.has_value();
    in.codTipoControleAcessoCred = b.contrato ? b.contrato->codTipoControleAcessoCred() : QString();
    b.preco = qv::priceOverBands(m_voran.getFaixas(movto->codCategoria, 0), in);
    return TPreparoBaixa{TBaixaPreparada{std::move(b)}, {}};
}

qv::terminal::TBaixaFeita TMovtoManual::baixar(const TBaixaPreparada& preparada, const qv::PaymentGrid& pagamentos)
{
    qv::terminal::TBaixa b = preparada.baixa;
    b.pagamentos = preparada.aReceber().isZero() ? qv::PaymentGrid() : pagamentos;
    return m_baixa.baixar(b);
}

TResultadoConversao TMovtoManual::converterParaMensalista(const QString& handle25, std::int64_t codContrato)
{
    if (!podeAlterar()) return TResultadoConversao::SemDireito;
    qv::fb::Transaction trans(*m_db.getDatabase());
    trans.start();
    {
        qv::fb::Statement st(trans, QStringLiteral("update VORAN_MOVTO set FK_CONVENIO = null, FK_CONVENIOTABPRECO = null, "
                                                   "FAT_CONTRATO_ID = :C where HANDLE25 = :H and FAT_CONTRATO_ID is null"));
        st.setParam(QStringLiteral("C"), codContrato);
        st.setParam(QStringLiteral("H"), handle25);
        if (st.execute() != 1) {
            trans.rollback();
            return TResultadoConversao::JaTemContrato;
        }
    }
    const QString credenciado = m_acesso.getCodCredenciadoContrato(codContrato);
    if (!credenciado.isEmpty() && m_acesso.getTipoControleAcessoCred(credenciado) == kControleCredito
        && !m_acesso.baixaSaldoAcessoCred(&trans, credenciado, 1))
        throw std::runtime_error("Não foi possível baixar o acesso do saldo do mensalista.");
    trans.commit();
    return TResultadoConversao::Convertido;
}

}  // namespace qv::voran
