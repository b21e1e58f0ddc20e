#include "services/un_FuncoesVoran.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "core/un_transacao_operacao.h"
#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_LogFalha.h"
#include "services/un_TypesVORAN.h"

#include <vector>

namespace {

using qv::fb::Params;

// What an active contract link of a card brings to its entry.
struct ContratoDoCartao {
    qv::fb::Value credSmartCardId;  // ACS_CRED_SMARTCARD.ID
    qv::fb::Value fatContratoId;
    std::int64_t credenciadoId = 0;
    std::int64_t formaControle = 0;  // ACS_FCA_ID
    qv::fb::Value tabPrecoProduto;  // price table of the contract's product, when there is one
};

// Undoes the work of one operation inside a caller's transaction when the operation fails,
// so that a half-done entry is never committed with the caller's other work. Its statements
// are run without asking for a row count, which would cost a round trip each.
class TPontoDeRetorno {
public:
    explicit TPontoDeRetorno(qv::fb::Transaction& prTrans) : m_trans(prTrans)
    {
        qv::fb::Statement(m_trans, QStringLiteral("savepoint QV_ENTRADA")).run();
    }
    ~TPontoDeRetorno()
    {
        if (m_concluido) return;
        try {
            qv::fb::Statement(m_trans, QStringLiteral("rollback to savepoint QV_ENTRADA")).run();
        } catch (...) {
            // The transaction itself is gone; the caller's rollback has nothing left to undo.
        }
    }
    TPontoDeRetorno(const TPontoDeRetorno&) = delete;
    TPontoDeRetorno& operator=(const TPontoDeRetorno&) = delete;

    void concluir()
    {
        qv::fb::Statement(m_trans, QStringLiteral("release savepoint QV_ENTRADA only")).run();
        m_concluido = true;
    }

private:
    qv::fb::Transaction& m_trans;
    bool m_concluido = false;
};

std::optional<ContratoDoCartao> contratoDoCartao(qv::fb::Transaction& prTrans, const QString& prNumSmartCard)
{
    const auto linha = qv::fb::firstRow(
        prTrans,
        QStringLiteral("select first 1 acs.ID, scs.FAT_CONTRATO_ID, acs.ACS_CREDENCIADO_ID, ac.ACS_FCA_ID, "
                       "tp.HANDLE25 as FK_TABPRECO "
                       "from ACS_SMARTCARD sc "
                       "inner join ACS_CRED_SMARTCARD acs on acs.ACS_SMARTCARD_ID = sc.ID "
                       "inner join VORAN_CONTRATO_SMARTCARD scs on scs.ACS_CRED_SMARTCARD_ID = acs.ID "
                       "inner join ACS_CREDENCIADO ac on ac.ID = acs.ACS_CREDENCIADO_ID "
                       "inner join FAT_CONTRATO fc on fc.ID = ac.FAT_CONTRATO_ID "
                       "left join VORAN_TABELAPRECO tp on tp.FAT_PRODUTO_ID = fc.FAT_PRODUTO_ID "
                       "where cast(sc.NU_SMARTCARD as varchar(20)) = cast(:NU_SMARTCARD as varchar(100)) "
                       "and sc.GEN_SITUACAO_ID = 1 and acs.GEN_SITUACAO_ID = 1 and ac.GEN_SITUACAO_ID = 1 "
                       "and fc.GEN_SITUACAO_ID = 1 "
                       "order by acs.ID"),
        {{QStringLiteral("NU_SMARTCARD"), prNumSmartCard}});
    if (!linha) return std::nullopt;
    const qv::fb::Row& r = *linha;
    return ContratoDoCartao{r[0], r[1], r[2].asInt64(), r[3].asInt64(), r[4]};
}

QString tabelaRotativa(const TParametros& prParametros, TQVPTipoVeiculo prTipoVeiculo)
{
    switch (prTipoVeiculo) {
    case tpvMoto: return prParametros.getParamTabelaPrecoRotativoMoto();
    case tpvCaminhonete: return prParametros.getParamTabelaPrecoRotativoCaminhonete();
    default: return prParametros.getParamTabelaPrecoRotativo();
    }
}

QString novaChave(TDBFuncoesFIB& prDB, const QString& prTabela)
{
    const QString chave = prDB.getGenerator(prTabela);
    if (chave.trimmed().isEmpty())
        throw std::runtime_error(QStringLiteral("Não foi possível gerar a chave de %1.").arg(prTabela).toStdString());
    return chave;
}

qv::VoranBand faixaDe(const qv::fb::Row& prLinha)
{
    qv::VoranBand faixa;
    faixa.handle25 = prLinha[0].asString();
    faixa.fkCategoria = prLinha[1].asString();
    faixa.hrInicio = prLinha[2].asTime();
    faixa.hrFim = prLinha[3].asTime();
    faixa.vlTabPrecoHorario = prLinha[4].asCurrency();
    faixa.finPlContaId = prLinha[5].asString();
    faixa.flTolerancia = prLinha[6].asBoolean();
    faixa.fkFormaRecConv = prLinha[7].asString();
    return faixa;
}

}  // namespace

TQVP_FuncoesVORAN::TQVP_FuncoesVORAN(TDBFuncoesFIB& prDB, const TFuncoes& prFuncoes, const TParametros& prParametros,
                                     TFuncoesAcesso& prAcesso)
    : m_db(prDB), m_funcoes(prFuncoes), m_parametros(prParametros), m_acesso(prAcesso)
{
}

void TQVP_FuncoesVORAN::logErro(const QString& prTexto) const noexcept
{
    qv::logFalha(m_funcoes, prTexto);
}

QString TQVP_FuncoesVORAN::addEntradaVoranMovto(qv::fb::Transaction* oTrans, const QString& prNumSmartCard,
                                                const QDateTime& prDHEntrada,
                                                const std::optional<QByteArray>& AImage_01,
                                                TQVPTipoVeiculo prTipoVeiculo)
{
    try {
        const QString handle = novaChave(m_db, QStringLiteral("VORAN_MOVTO"));
        TTransacaoOperacao trans(m_db, oTrans);
        qv::fb::Transaction& t = trans.get();
        TPontoDeRetorno retorno(t);

        QString categoria = tabelaRotativa(m_parametros, prTipoVeiculo);
        qv::fb::Value link;
        qv::fb::Value contrato;
        if (const auto cartao = contratoDoCartao(t, prNumSmartCard)) {
            categoria = m_parametros.getParamTabelaPrecoRotativo();
            if (cartao->formaControle == qv::acs::kFormaFaturamentoPos && !cartao->tabPrecoProduto.isNull())
                categoria = cartao->tabPrecoProduto.asString();
            link = cartao->credSmartCardId;
            contrato = cartao->fatContratoId;
            if (cartao->formaControle == qv::acs::kFormaCredito
                && !m_acesso.baixaSaldoAcessoCred(&t, QString::number(cartao->credenciadoId), 1))
                throw std::runtime_error("Não foi possível baixar o crédito de acesso do credenciado.");
        }

        // The free minutes of the tolerance band run from the server's clock, read with the
        // band itself.
        qv::fb::Value liberado;
        qv::fb::Value tolerancia;
        if (const auto faixa = qv::fb::firstRow(t,
                                             QStringLiteral("select first 1 HR_FIM, current_timestamp "
                                                            "from VORAN_TABPRECOHORARIO "
                                                            "where FK_CATEGORIA = :CAT and FL_TOLERANCIA = 1"),
                                             {{QStringLiteral("CAT"), qv::voran::kTabelaPrecoPadrao}})) {
            liberado = (*faixa)[1].asDateTime().addMSecs((*faixa)[0].asTime().msecsSinceStartOfDay());
            tolerancia = 1;
        }

        qv::fb::Statement st(
            t, QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, NU_SMARTCARD, DH_ENTRADA, DH_LIBERADO, "
                              "FL_TOLERANCIA, BL_IMAGE_01, FK_SITUACAO, FL_STATUS, SEG_USUARIO_ID_ENTRADA, FK_CATEGORIA, "
                              "ACS_CRED_SMARTCARD_ID, FAT_CONTRATO_ID, FK_EMPRESA) "
                              "values (:HANDLE25, gen_id(GEN_VORAN_MOVTO_ID, 1), 'SEMPLACA', :NU_SMARTCARD, :DH_ENTRADA, "
                              ":DH_LIBERADO, :FL_TOLERANCIA, :BL_IMAGE_01, :FK_SITUACAO, 0, 1, :FK_CATEGORIA, "
                              ":LINK, :CONTRATO, :EMPRESA)"));
        st.setParam(QStringLiteral("HANDLE25"), handle);
        st.setParam(QStringLiteral("NU_SMARTCARD"), prNumSmartCard);
        st.setParam(QStringLiteral("DH_ENTRADA"), prDHEntrada);
        st.setParam(QStringLiteral("DH_LIBERADO"), liberado);
        st.setParam(QStringLiteral("FL_TOLERANCIA"), tolerancia);
        st.setParam(QStringLiteral("BL_IMAGE_01"), AImage_01 ? qv::fb::Value(*AImage_01) : qv::fb::Value());
        st.setParam(QStringLiteral("FK_SITUACAO"), qv::voran::kSituacaoAberto);
        st.setParam(QStringLiteral("FK_CATEGORIA"), categoria);
        st.setParam(QStringLiteral("LINK"), link);
        st.setParam(QStringLiteral("CONTRATO"), contrato);
        st.setParam(QStringLiteral("EMPRESA"), qv::voran::kEmpresaPadrao);
        st.run();

        retorno.concluir();
        trans.concluir();
        return handle;
    } catch (const std::exception& e) {
        const QString mensagem = QString::fromUtf8(e.what());
        logErro(mensagem);
        throw EFuncoesVoran((QStringLiteral("addEntradaVoranMovto\r") + mensagem).toStdString());
    }
}

void TQVP_FuncoesVORAN::calcularValorSaida(qv::TQVP_ACESSOVORAN& prAcesso)
{
    const bool convenio = prAcesso.NumConvenio() > 0;
    const auto faixas = getFaixas(convenio ? prAcesso.CodCategConvenio() : prAcesso.CodTabPreco(), prAcesso.NumConvenio());
    qv::priceExit(prAcesso, faixas);
}

std::vector<qv::VoranBand> TQVP_FuncoesVORAN::getFaixas(const QString& prCodCategoria, int prNumConvenio)
{
    QString sql = QStringLiteral(
        "select a.HANDLE25, a.FK_CATEGORIA, a.HR_INICIO, a.HR_FIM, a.VL_TABPRECOHORARIO, a.FIN_PLCONTA_ID, "
        "a.FL_TOLERANCIA, a.FK_FORMARECCONV from VORAN_TABPRECOHORARIO a "
        "inner join VORAN_TABELAPRECO b on b.HANDLE25 = a.FK_CATEGORIA "
        "where a.FK_CATEGORIA = :fk_categoria and a.FL_STATUS = 0");
    Params params{{QStringLiteral("fk_categoria"), prCodCategoria}};
    if (prNumConvenio > 0) {
        sql += QStringLiteral(" and b.NU_CONVENIO = :nu_convenio");
        params.emplace_back(QStringLiteral("nu_convenio"), prNumConvenio);
    }
    sql += QStringLiteral(" order by a.HR_INICIO");

    std::vector<qv::VoranBand> faixas;
    const auto trans = m_db.getNovaTransaction();
    qv::fb::Statement st(*trans, sql);
    st.setParams(params);
    st.open();
    while (st.fetch()) faixas.push_back(faixaDe(st.currentRow()));
    return faixas;
}

bool TQVP_FuncoesVORAN::bloquearCartaoEntrada(qv::fb::Transaction& trans, const QString& prNumSmartCard)
{
    qv::fb::Statement st(trans, QStringLiteral("select ID from ACS_SMARTCARD where NU_SMARTCARD = "
                                               "cast(:NUM as varchar(100)) and GEN_SITUACAO_ID = 1 with lock"));
    st.setParam(QStringLiteral("NUM"), prNumSmartCard.trimmed());
    st.open();
    bool algum = false;
    while (st.fetch()) algum = true;
    return algum;
}

bool TQVP_FuncoesVORAN::liberarSaida(qv::fb::Transaction* oTrans, const QString& prNumSmartCard, int prMinutosValidade)
{
    try {
        TTransacaoOperacao trans(m_db, oTrans);
        const auto movto = qv::fb::firstRow(trans.get(),
                                         QStringLiteral("select first 1 HANDLE25, current_timestamp from VORAN_MOVTO "
                                                        "where NU_SMARTCARD = :NUM and DH_SAIDA is null "
                                                        "order by DH_ENTRADA desc"),
                                         {{QStringLiteral("NUM"), prNumSmartCard}});
        if (!movto) return false;
        const QDateTime liberado = (*movto)[1].asDateTime().addSecs(static_cast<qint64>(prMinutosValidade) * 60);
        trans.executar(QStringLiteral("update VORAN_MOVTO set FL_TOLERANCIA = 0, DH_LIBERADO = :DH where HANDLE25 = :COD"),
                       {{QStringLiteral("DH"), liberado}, {QStringLiteral("COD"), (*movto)[0]}});
        trans.concluir();
        return true;
    } catch (const std::exception& e) {
        logErro(QString::fromUtf8(e.what()));
        return false;
    }
}

void TQVP_FuncoesVORAN::registrarConvenioReceber(qv::fb::Transaction* oTrans, const QString& prCodMovto,
                                                 const QDateTime& prDHLanc, qv::Currency prValReceber)
{
    const QString handle = novaChave(m_db, QStringLiteral("VORAN_CONVENIORECEBER"));
    TTransacaoOperacao trans(m_db, oTrans);
    trans.executar(QStringLiteral("insert into VORAN_CONVENIORECEBER (ID, HANDLE25, FK_MOVTO, VL_RECEBER, DH_LANC, "
                                  "FK_SITUACAO, FL_STATUS) values (gen_id(GEN_VORAN_CONVRECEBER_ID, 1), :HANDLE25, "
                                  ":FK_MOVTO, :VL_RECEBER, :DH_LANC, :FK_SITUACAO, 0)"),
                   {{QStringLiteral("HANDLE25"), handle},
                    {QStringLiteral("FK_MOVTO"), prCodMovto},
                    {QStringLiteral("VL_RECEBER"), prValReceber},
                    {QStringLiteral("DH_LANC"), prDHLanc},
                    {QStringLiteral("FK_SITUACAO"), qv::voran::kSituacaoAberto}});
    trans.concluir();
}
