#include "services/un_BaixaSaida.h"

#include "core/un_conversao.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes_helpers.h"
#include "core/un_parametro.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/acs_smartcard/un_ACSSMARTCARD.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesCaixa.h"
#include "services/un_FuncoesFaturamento.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_FuncoesVoran.h"
#include "services/un_LeituraCampo.h"
#include "services/un_TransacaoLeitura.h"
#include "services/un_TravaCaixa.h"

#include <stdexcept>
#include <tuple>
#include <utility>

namespace qv::terminal {

namespace {

using qv::Currency;

qv::fb::Value textoOuNulo(const QString& texto)
{
    return texto.trimmed().isEmpty() ? qv::fb::Value() : qv::fb::Value(texto);
}

qv::fb::Value chaveOuNula(const QString& texto)
{
    const auto id = qv::textToKey(texto);
    return id ? qv::fb::Value(*id) : qv::fb::Value();
}

// The movement stands closed by this settlement: by its financial entry when it has one, else by
// the register and the operator that closed it.
bool baixaGravada(TDBFuncoesFIB& db, const TBaixa& b, const QString& codFinMovto)
{
    QString sql = QStringLiteral("select 1 from VORAN_MOVTO where HANDLE25 = :HANDLE25 and FK_SITUACAO = :FECHADO and ");
    qv::fb::Params params{{QStringLiteral("HANDLE25"), b.handle25},
                          {QStringLiteral("FECHADO"), qv::voran::kSituacaoFechado}};
    if (!codFinMovto.isEmpty()) {
        sql += QStringLiteral("FIN_MOVTO_ID = :FIN_MOVTO_ID");
        params.emplace_back(QStringLiteral("FIN_MOVTO_ID"), chaveOuNula(codFinMovto));
    } else {
        sql += QStringLiteral("FIN_MOVTO_ID is null and FIN_CAIXAOPERADOR_ID is not distinct from :CAIXA "
                              "and SEG_USUARIO_ID_SAIDA is not distinct from :USUARIO");
        qv::fb::Value usuario;
        if (b.usuarioId > 0) usuario = qv::fb::Value(b.usuarioId);
        params.emplace_back(QStringLiteral("CAIXA"), chaveOuNula(b.codCaixa));
        params.emplace_back(QStringLiteral("USUARIO"), usuario);
    }
    return qv::linhaGravada(*db.getDatabase(), sql, params);
}

bool emCentavos(Currency valor) { return valor.rounded(2) == valor; }

// The movement as it stands, locked until the transaction ends; none when it is no longer an
// open movement or another terminal is settling it and got there first.
struct MovtoTravado {
    QString placa;
    QString codCategoria;
    QDateTime dhEntrada;
    QString nuSmartCard;
    QString txObservacao;
};

std::optional<MovtoTravado> travarMovto(qv::fb::Transaction& trans, const QString& handle25, bool saidaInformada)
{
    try {
        qv::fb::Statement st(trans, QStringLiteral("select DE_PLACA, FK_CATEGORIA, DH_ENTRADA, NU_SMARTCARD, TX_OBSERVACAO, "
                                                   "DH_SAIDA, FK_SITUACAO from VORAN_MOVTO where HANDLE25 = :H with lock"));
        st.setParam(QStringLiteral("H"), handle25);
        st.open();
        if (!st.fetch()) return std::nullopt;
        const qv::fb::Row r = st.currentRow();
        if ((!r[5].isNull() && !saidaInformada) || r[6].asString().trimmed() != qv::voran::kSituacaoAberto) return std::nullopt;
        return MovtoTravado{r[0].asString().trimmed(), textoCampo(r[1]), r[2].asDateTime(), textoCampo(r[3]),
                            r[4].isNull() ? QString() : r[4].asString()};
    } catch (const qv::fb::Error& e) {
        // The other terminal committed its settlement while this one waited.
        if (e.isLockConflict()) return std::nullopt;
        throw;
    }
}

// The names of a band and of its price table, as the price-table window shows them.
std::pair<QString, QString> nomesDaFaixa(TDBFuncoesFIB& db, const QString& faixa)
{
    const auto linha = qv::lerPrimeiraLinha(
        db,
        QStringLiteral("select h.DE_TABPRECOHORARIO, t.DE_TABELAPRECO from VORAN_TABPRECOHORARIO h "
                       "left join VORAN_TABELAPRECO t on t.HANDLE25 = h.FK_CATEGORIA where h.HANDLE25 = :H"),
        {{QStringLiteral("H"), faixa}});
    if (!linha) return {};
    return {textoCampo((*linha)[0]), textoCampo((*linha)[1])};
}

QString descricaoTabela(qv::fb::Transaction& trans, const QString& codCategoria)
{
    qv::fb::Statement st(trans, QStringLiteral("select DE_TABELAPRECO from VORAN_TABELAPRECO where HANDLE25 = :H"));
    st.setParam(QStringLiteral("H"), codCategoria);
    st.open();
    return st.fetch() && !st.field(0).isNull() ? st.field(0).asString().trimmed() : QString();
}

}  // namespace

std::optional<QString> cpfCnpjValido(const QString& texto)
{
    QString digitos;
    for (const QChar c : texto) {
        if (c.isDigit() && c.unicode() < 128) digitos += c;
        else if (!QStringLiteral(" .-/").contains(c)) return std::nullopt;
    }
    if (texto.trimmed().isEmpty()) return QString();
    if (digitos.size() == 11 && TFuncoesHelpers::validaCPF(digitos)) return digitos;
    if (digitos.size() == 14 && TFuncoesHelpers::confereCNPJ(digitos)) return digitos;
    return std::nullopt;
}

QString TBaixaFeita::mensagem() const
{
    switch (situacao) {
    case TSituacaoBaixa::SemPagamento: return QStringLiteral("Informe a forma de pagamento!");
    case TSituacaoBaixa::SemAnotacao:
        return QStringLiteral("É obrigatorio informar uma observação para baixa no período de tolerância!");
    case TSituacaoBaixa::CartaoAusente:
        return QStringLiteral("Sem cartão sobre a leitora, coloque o cartão e teste novamente.");
    case TSituacaoBaixa::MovtoNaoLocalizado: return QStringLiteral("Recibo não localizado.\rDeseja tentar novamente?");
    case TSituacaoBaixa::CaixaFechado:
        return QStringLiteral("O caixa do operador não está aberto. Abra um caixa para baixar a saída.");
    case TSituacaoBaixa::CaixaEmUso: return qv::caixa::kMsgCaixaEmUso;
    case TSituacaoBaixa::FaixaSemConta:
        return QStringLiteral("A faixa \"%1\" da tabela de preço \"%2\" não tem conta do plano de contas; "
                              "corrija a tabela de preço.")
            .arg(deFaixa, deTabelaPreco);
    default: return {};
    }
}

TBaixaSaida::TBaixaSaida(TDBFuncoesFIB& db, const TParametros& parametros, TFuncoesFinanceiro& financeiro,
                         TFuncoesFaturamento& faturamento, TFuncoesCaixa& caixa, TFuncoesAcesso& acesso,
                         TQVP_FuncoesVORAN& voran)
    : m_db(db), m_parametros(parametros), m_financeiro(financeiro), m_faturamento(faturamento), m_caixa(caixa),
      m_acesso(acesso), m_voran(voran)
{
}

TBaixaFeita TBaixaSaida::baixar(const TBaixa& b, TACSSMARTCARD* leitor, const TentarCartaoFn& tentarCartao)
{
    TBaixaFeita feita;
    const qv::VoranPrice& preco = b.preco;
    if (!emCentavos(preco.valorAvulso) || !emCentavos(preco.valorConvTabPrecoCP)
        || !emCentavos(preco.valorConvTabPrecoCCP))
        throw std::runtime_error("Os valores da saída devem ter no máximo duas casas decimais.");
    const auto cpfCnpj = cpfCnpjValido(b.cliente.cpfCnpj);
    if (!cpfCnpj) throw std::runtime_error("O número do CPNJ/CPF informado não é valido");

    // What the driver owes is paid in full by the payments, with nothing left from a price
    // that has since changed.
    const bool mensalista = b.contrato.has_value();
    const Currency devido = mensalista ? Currency() : preco.valorPedenteBaixa();
    const Currency recebido = mensalista ? Currency() : b.pagamentos.kept();
    if (!mensalista && recebido != devido) {
        feita.situacao = TSituacaoBaixa::SemPagamento;
        return feita;
    }
    // The amount is apportioned to the account of the band the stay ended in; without one the
    // database would refuse the whole settlement in its own words.
    if (recebido > Currency() && preco.codPlanoContaAvulso.trimmed().isEmpty()) {
        feita.situacao = TSituacaoBaixa::FaixaSemConta;
        std::tie(feita.deFaixa, feita.deTabelaPreco) = nomesDaFaixa(m_db, preco.codTabPrecoFaixaHorario());
        return feita;
    }
    const bool tolerancia = preco.endingBand && preco.endingBand->flTolerancia;
    if (tolerancia && m_parametros.getParamExigirAnotacaoBaixaTolerancia() && !m_financeiro.addAnotacaoCaixa()) {
        feita.situacao = TSituacaoBaixa::SemAnotacao;
        return feita;
    }
    // The operator answers before anything is locked or numbered.
    if (leitor) {
        while (leitor->getNumSmartCard().trimmed() != b.cartao.trimmed()) {
            if (!tentarCartao || !tentarCartao()) {
                feita.situacao = TSituacaoBaixa::CartaoCancelado;
                return feita;
            }
        }
    }

    qv::fb::Transaction trans(*m_db.getDatabase(), qv::fb::TransactionOptions::readCommittedWait(kEsperaBloqueioSegundos));
    trans.start();
    const auto movto = travarMovto(trans, b.handle25, b.saidaInformada);
    if (!movto) {
        feita.situacao = TSituacaoBaixa::MovtoNaoLocalizado;
        return feita;
    }
    // The register stays open, and cannot be closed, until the transaction ends.
    switch (qv::caixa::travarCaixaOperador(trans, chaveOuNula(b.codCaixa))) {
    case qv::caixa::TCaixaTravado::Aberto: break;
    case qv::caixa::TCaixaTravado::Fechado: feita.situacao = TSituacaoBaixa::CaixaFechado; return feita;
    case qv::caixa::TCaixaTravado::EmUso: feita.situacao = TSituacaoBaixa::CaixaEmUso; return feita;
    }
    if (leitor && leitor->getNumSmartCard().trimmed() != b.cartao.trimmed()) {
        feita.situacao = TSituacaoBaixa::CartaoAusente;
        return feita;
    }
    feita.deTabelaPreco = b.codCategConvenio.trimmed().isEmpty() ? descricaoTabela(trans, movto->codCategoria)
                                                                 : b.descConvenio;
    feita.dhEntrada = movto->dhEntrada;
    feita.nuSmartCard = movto->nuSmartCard;
    feita.txObservacao = movto->txObservacao;

    const bool usaNFS = m_parametros.getParamUsaNFS();
    if (!mensalista && !devido.isZero()) {
        feita.codFinMovto = m_financeiro.addFinMovto(
            &trans, qv::fin::kLancamentoReceita, b.codCaixa, recebido, b.dhSaida, true,
            QStringLiteral("Movimento de acesso(") + movto->placa + QLatin1Char(')'),
            QStringLiteral("Movimento de Saída(") + feita.deTabelaPreco + QLatin1Char(')'), true);
        if (recebido > Currency())
            m_financeiro.addFinMovtoRateio(&trans, feita.codFinMovto, recebido, preco.codPlanoContaAvulso);
        feita.codFatMovto = m_faturamento.addMovto(&trans, b.dhSaida, QString(), QString(), true);
        m_faturamento.addMovtoItem(&trans, feita.codFatMovto, b.codProduto, recebido, Currency::fromInt(1));
        m_faturamento.addMovtoFin(&trans, feita.codFatMovto, feita.codFinMovto);
        for (const qv::PaymentRow& pagamento : b.pagamentos.rows())
            m_financeiro.addFinMovtoBaixa(&trans, feita.codFinMovto.toLongLong(), pagamento.id, pagamento.valor);
        if (usaNFS) {
            feita.numRPS = m_caixa.getNumRPS();
            feita.serieRPS = m_caixa.getNumRPSSerie();
        }
    }

    const bool registraSaida = b.saidaInformada || m_parametros.getParamRegistraSaidaBaixa();
    const bool comLancamento = !feita.codFinMovto.isEmpty();
    QString sql = QStringLiteral("update VORAN_MOVTO set ");
    if (usaNFS) sql += QStringLiteral("NU_RPS = :NU_RPS, NU_SERIERPS = :NU_SERIERPS, ");
    sql += QStringLiteral("DE_PLACA = :DE_PLACA, ");
    if (!b.manterCliente)
        sql += QStringLiteral(
            "NU_CPF_CNPJ = :NU_CPF_CNPJ, NM_CLIENTE = :NM_CLIENTE, DE_ENDERECO = :DE_ENDERECO, "
            "NU_ENDERECO = :NU_ENDERECO, DE_COMPLEMENTO = :DE_COMPLEMENTO, NM_BAIRRO = :NM_BAIRRO, FK_CIDADE = :FK_CIDADE, "
            "FK_UF = :FK_UF, NU_CEP = :NU_CEP, GEN_MARCA_MODELO_ID = :MODELO, GEN_COR_ID = :COR, ");
    if (registraSaida) sql += QStringLiteral("DH_SAIDA = :DH_SAIDA, ");
    sql += QStringLiteral(
        "DH_LIBERADO = :DH_LIBERADO, FK_CATEGORIA = :FK_CATEGORIA, FK_TABPRECOHORARIO = :FK_TABPRECOHORARIO, "
        "FL_TOLERANCIA = :FL_TOLERANCIA, VL_TABELAPRECO = 0, VL_DESCONTO = 0, VL_TOTAL = :VL_TOTAL, VL_CP = :VL_CP, "
        "VL_CCP = :VL_CCP, VL_AVULSO = :VL_AVULSO, VL_PAGO = :VL_PAGO, FK_SITUACAO = :FECHADO, "
        "SEG_USUARIO_ID_SAIDA = :USUARIO, FIN_CAIXAOPERADOR_ID = :CAIXA, "
        "FL_INTEGRACAO = case when FL_INTEGRACAO = 1 then 1 else 2 end");
    if (comLancamento) sql += QStringLiteral(", FIN_MOVTO_ID = :FIN_MOVTO_ID, FAT_MOVTO_ID = :FAT_MOVTO_ID");
    if (mensalista) sql += QStringLiteral(", FK_CONTRATO_VEICULO = :CONTRATO");
    sql += QStringLiteral(" where HANDLE25 = :HANDLE25");

    const QString categoria = preco.endingBand ? preco.endingBand->fkCategoria : b.codCategoria;
    {
        qv::fb::Statement st(trans, sql);
        if (usaNFS) {
            st.setParam(QStringLiteral("NU_RPS"), feita.numRPS);
            st.setParam(QStringLiteral("NU_SERIERPS"), feita.serieRPS);
        }
        st.setParam(QStringLiteral("DE_PLACA"), b.placa.trimmed().isEmpty() ? movto->placa : b.placa);
        if (!b.manterCliente) {
            st.setParam(QStringLiteral("NU_CPF_CNPJ"), textoOuNulo(*cpfCnpj));
            st.setParam(QStringLiteral("NM_CLIENTE"), textoOuNulo(b.cliente.nome));
            st.setParam(QStringLiteral("DE_ENDERECO"), textoOuNulo(b.cliente.endereco));
            st.setParam(QStringLiteral("NU_ENDERECO"), textoOuNulo(b.cliente.numero));
            st.setParam(QStringLiteral("DE_COMPLEMENTO"), textoOuNulo(b.cliente.complemento));
            st.setParam(QStringLiteral("NM_BAIRRO"), textoOuNulo(b.cliente.bairro));
            st.setParam(QStringLiteral("FK_CIDADE"), textoOuNulo(b.cliente.codCidade));
            st.setParam(QStringLiteral("FK_UF"), textoOuNulo(b.cliente.codUF));
            st.setParam(QStringLiteral("NU_CEP"), textoOuNulo(b.cliente.cep));
            st.setParam(QStringLiteral("MODELO"), chaveOuNula(b.codModelo));
            st.setParam(QStringLiteral("COR"), chaveOuNula(b.codCor));
        }
        if (registraSaida) st.setParam(QStringLiteral("DH_SAIDA"), b.dhSaida);
        st.setParam(QStringLiteral("DH_LIBERADO"), preco.dhLiberado.isValid() ? qv::fb::Value(preco.dhLiberado)
                                                                              : qv::fb::Value(movto->dhEntrada));
        st.setParam(QStringLiteral("FK_CATEGORIA"), textoOuNulo(categoria));
        st.setParam(QStringLiteral("FK_TABPRECOHORARIO"), textoOuNulo(preco.codTabPrecoFaixaHorario()));
        st.setParam(QStringLiteral("FL_TOLERANCIA"), tolerancia ? 1 : 0);
        st.setParam(QStringLiteral("VL_TOTAL"), preco.valorReceber());
        st.setParam(QStringLiteral("VL_CP"), preco.valorConvTabPrecoCP);
        st.setParam(QStringLiteral("VL_CCP"), preco.valorConvTabPrecoCCP);
        st.setParam(QStringLiteral("VL_AVULSO"), preco.valorAvulso);
        st.setParam(QStringLiteral("VL_PAGO"), recebido);
        st.setParam(QStringLiteral("FECHADO"), qv::voran::kSituacaoFechado);
        st.setParam(QStringLiteral("USUARIO"), b.usuarioId > 0 ? qv::fb::Value(b.usuarioId) : qv::fb::Value());
        st.setParam(QStringLiteral("CAIXA"), chaveOuNula(b.codCaixa));
        if (comLancamento) {
            st.setParam(QStringLiteral("FIN_MOVTO_ID"), chaveOuNula(feita.codFinMovto));
            st.setParam(QStringLiteral("FAT_MOVTO_ID"), chaveOuNula(feita.codFatMovto));
        }
        if (mensalista) st.setParam(QStringLiteral("CONTRATO"), textoOuNulo(b.contrato->codContratoVeiculo));
        st.setParam(QStringLiteral("HANDLE25"), b.handle25);
        if (st.execute() != 1) throw std::runtime_error("O movimento não pôde ser baixado.");
    }
    if (preco.valorConvTabPrecoCP > Currency())
        m_voran.registrarConvenioReceber(&trans, b.handle25, b.dhSaida, preco.valorConvTabPrecoCP);

    // A passage without a card leaves the reader alone.
    if (leitor && !b.cartao.trimmed().isEmpty()) {
        const bool gravado = m_parametros.getParamUsaColetorSaida() ? leitor->setDataHoraSaida(m_db.getDataHoraServidor())
                                                                    : leitor->limparSmartCard();
        leitor->finalzarSmartCard();
        if (!gravado) throw std::runtime_error("Não foi possível gravar a saída no cartão. A saída não foi baixada.");
    }
    feita.gravadaAposQueda = qv::commitVerificado(trans, [&] { return baixaGravada(m_db, b, feita.codFinMovto); });
    if (registraSaida) feita.dhSaida = b.dhSaida;

    if (mensalista) m_acesso.setUltimoAcessoCredenciado(b.contrato->idCredenciado, b.dhSaida);
    return feita;
}

}  // namespace qv::terminal
