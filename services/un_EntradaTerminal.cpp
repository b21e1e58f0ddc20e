#include "services/un_EntradaTerminal.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "core/un_parametro.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesVoran.h"
#include "services/un_LeituraCampo.h"
#include "services/un_TransacaoLeitura.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace qv::terminal {

namespace {

using qv::fb::Params;

QString textoOuVazio(const std::optional<qv::fb::Row>& linha)
{
    return linha ? textoCampo((*linha)[0]) : QString();
}

const QString kSqlReciboPlaca = QStringLiteral(
    "select first 1 HANDLE25 from VORAN_MOVTO where DE_PLACA = :DE_PLACA and DH_SAIDA is null "
    "and DH_ENTRADA is not null");

QString sqlReciboSmartCard(bool comEntrada)
{
    return QStringLiteral("select first 1 HANDLE25 from VORAN_MOVTO where NU_SMARTCARD = :NU_SMARTCARD "
                          "and FK_SITUACAO = :ABERTO and DH_SAIDA is null")
           + (comEntrada ? QStringLiteral(" and DH_ENTRADA = :DH_ENTRADA") : QString())
           + QStringLiteral(" order by DH_ENTRADA desc");
}

Params paramsSmartCard(const QString& cartao, const QDateTime& dhEntrada)
{
    Params p{{QStringLiteral("NU_SMARTCARD"), cartao.trimmed()}, {QStringLiteral("ABERTO"), qv::voran::kSituacaoAberto}};
    if (dhEntrada.isValid()) p.emplace_back(QStringLiteral("DH_ENTRADA"), dhEntrada);
    return p;
}

// The passage is already inside: its plate (a real one) or its card has an open movement.
bool jaNoPatio(qv::fb::Transaction& trans, const TDadosEntrada& d)
{
    const QString placa = d.placa.trimmed();
    if (!placa.isEmpty() && placa != kSemPlaca
        && qv::fb::firstRow(trans, kSqlReciboPlaca, {{QStringLiteral("DE_PLACA"), d.placa}}))
        return true;
    if (d.cartao.trimmed().isEmpty()) return false;
    const QDateTime entrada = d.mesmaEntradaDoCartao ? d.dhEntrada : QDateTime();
    return qv::fb::firstRow(trans, sqlReciboSmartCard(entrada.isValid()), paramsSmartCard(d.cartao, entrada)).has_value();
}

// Every terminal registering an entry takes this row first, so the check for a passage
// already inside and the insert of two terminals never interleave.
void bloquearMovtosAbertos(qv::fb::Transaction& trans)
{
    qv::fb::Statement st(trans, QStringLiteral("select HANDLE25 from SITUACAO where HANDLE25 = :ABERTO with lock"));
    st.setParam(QStringLiteral("ABERTO"), qv::voran::kSituacaoAberto);
    st.open();
    while (st.fetch()) {
    }
}

qv::fb::Value opcional(const std::optional<std::int64_t>& v) { return v ? qv::fb::Value(*v) : qv::fb::Value(); }

}  // namespace

qint64 numeroRecibo(const QString& handle25) { return handle25.mid(17, 8).toLongLong(); }

QString codigoTicket(const QString& handle25, bool cartaoPerdido)
{
    return (cartaoPerdido ? QStringLiteral("88") : QStringLiteral("99"))
           + QString::number(numeroRecibo(handle25)).rightJustified(10, QLatin1Char('0'));
}

QString perguntaBloqueio(const QString& motivo)
{
    const QString asteriscos(98, QLatin1Char('*'));
    return QStringLiteral("Veiculo com bloqueio!\r") + asteriscos + QLatin1Char('\r') + motivo + QLatin1Char('\r')
           + asteriscos + QLatin1Char('\r') + QStringLiteral("Deseja liberar o acesso?");
}

TEntradaTerminal::TEntradaTerminal(TDBFuncoesFIB& db, const TParametros& parametros, TFuncoesAcesso& acesso,
                                   PodeAcessarFn podeAcessar)
    : m_db(db), m_parametros(parametros), m_acesso(acesso), m_podeAcessar(std::move(podeAcessar))
{
}

QString TEntradaTerminal::getReciboPlaca(const QString& placa)
{
    return textoOuVazio(lerPrimeiraLinha(m_db, kSqlReciboPlaca, {{QStringLiteral("DE_PLACA"), placa}}));
}

QString TEntradaTerminal::getReciboSmartCard(const QString& cartao, const QDateTime& dhEntrada)
{
    return textoOuVazio(
        lerPrimeiraLinha(m_db, sqlReciboSmartCard(dhEntrada.isValid()), paramsSmartCard(cartao, dhEntrada)));
}

QString TEntradaTerminal::getReciboSmartCardAberto(const QString& cartao)
{
    return textoOuVazio(lerPrimeiraLinha(m_db,
                                         QStringLiteral("select first 1 HANDLE25 from VORAN_MOVTO "
                                                        "where NU_SMARTCARD = :NU_SMARTCARD and FK_SITUACAO = :ABERTO"),
                                         paramsSmartCard(cartao, {})));
}

bool TEntradaTerminal::movtoAberto(const QString& handle25)
{
    return lerPrimeiraLinha(m_db, QStringLiteral("select 1 from VORAN_MOVTO where HANDLE25 = :H and DH_SAIDA is null"),
                            {{QStringLiteral("H"), handle25}})
        .has_value();
}

std::optional<QString> TEntradaTerminal::getBloqueio(const QString& placa)
{
    const auto linha = lerPrimeiraLinha(m_db,
                                        QStringLiteral("select first 1 TX_MOTIVO, HANDLE25 from VORAN_BLOQUEIO "
                                                       "where DE_PLACA = :PLACA and FL_ATIVO = 0"),
                                        {{QStringLiteral("PLACA"), placa}});
    if (!linha) return std::nullopt;
    return (*linha)[0].isNull() ? QString() : (*linha)[0].asString();
}

std::optional<TContratoVeiculo> TEntradaTerminal::getContrato(const QString& placa)
{
    const auto linha = lerPrimeiraLinha(
        m_db,
        QStringLiteral("select first 1 a.HANDLE25, a.FAT_CONTRATO_ID, a.FK_CATEGORIA as tabprecoveiculo, c.NM_ENTIDADE, "
                       "ac.ID as acs_credenciado_id, st.HANDLE25 as tabprecocontrato, ac.ACS_FCA_ID "
                       "from VORAN_CONTRATO_VEICULO a "
                       "inner join FAT_CONTRATO b on b.ID = a.FAT_CONTRATO_ID "
                       "inner join ENTIDADE c on c.ID = b.PES_PESSOA_ID "
                       "inner join VORAN_CONTRATO e on e.FAT_CONTRATO_ID = b.ID "
                       "inner join ACS_CREDENCIADO ac on ac.FAT_CONTRATO_ID = b.ID "
                       "left join VORAN_TABELAPRECO st on st.FAT_PRODUTO_ID = b.FAT_PRODUTO_ID "
                       "where a.DE_PLACA = :PLACA and a.GEN_SITUACAO_ID = 1 and b.GEN_SITUACAO_ID = 1"),
        {{QStringLiteral("PLACA"), placa}});
    if (!linha) return std::nullopt;
    const qv::fb::Row& r = *linha;
    TContratoVeiculo c;
    c.codContratoVeiculo = r[0].asString().trimmed();
    c.codFatContrato = r[1].asInt64();
    c.nmCliente = r[3].isNull() ? QString() : r[3].asString();
    c.idCredenciado = r[4].asInt64();
    if (!r[6].isNull()) c.tipoControleAcesso = static_cast<int>(r[6].asInt64());
    c.codCategoria = textoCampo(r[c.tipoControleAcesso == qv::acs::kFormaFaturamentoPos ? 5 : 2]);
    return c;
}

bool TEntradaTerminal::podeAcessar(std::int64_t idCredenciado, QString& mensagem)
{
    return m_podeAcessar ? m_podeAcessar(idCredenciado, mensagem) : m_acesso.podeAcessar(idCredenciado, mensagem);
}

std::optional<TMovtoEntrada> TEntradaTerminal::gravarMovtoEntrada(TDadosEntrada d)
{
    TMovtoEntrada m;
    if (!d.cartao.isEmpty() && d.placa.trimmed().isEmpty()) d.placa = kSemPlaca;
    m.placa = d.placa;

    const QString categoria = d.cartaoPerdido ? m_parametros.getParamTabelaPrecoCartaoPerdido() : d.codTabelaPreco;
    const QString tipoCodBar = m_parametros.getParamTipoCodBar();
    const bool geraTicket = d.cartao.isEmpty() && m_parametros.getParamUsaCodBar()
                            && (tipoCodBar == QLatin1String("EAN13") || tipoCodBar == QLatin1String("CODE25"));

    qv::fb::Transaction trans(*m_db.getDatabase(), qv::fb::TransactionOptions::readCommittedWait(kEsperaBloqueioSegundos));
    trans.start();
    if (!d.cartao.trimmed().isEmpty()) TQVP_FuncoesVORAN::bloquearCartaoEntrada(trans, d.cartao);
    bloquearMovtosAbertos(trans);
    if (jaNoPatio(trans, d)) return std::nullopt;

    m.handle25 = m_db.getGenerator(QStringLiteral("VORAN_MOVTO"));
    if (m.handle25.trimmed().isEmpty()) throw std::runtime_error("Não foi possível gerar a chave do movimento.");
    m.numRecibo = numeroRecibo(m.handle25);
    m.codBarras = m.handle25.mid(13, 12);
    m.nuSmartCard = geraTicket ? codigoTicket(m.handle25, d.cartaoPerdido) : d.cartao;

    qv::fb::Statement st(
        trans,
        QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, NU_SMARTCARD, DH_ENTRADA, FK_SITUACAO, FL_STATUS, "
                       "FL_INTEGRACAO, SEG_USUARIO_ID_ENTRADA, FK_CONTRATO_VEICULO, FAT_CONTRATO_ID, FK_CATEGORIA, "
                       "FK_EMPRESA, GEN_MARCA_MODELO_ID, GEN_COR_ID) "
                       "values (:HANDLE25, gen_id(GEN_VORAN_MOVTO_ID, 1), :DE_PLACA, :NU_SMARTCARD, :DH_ENTRADA, "
                       ":FK_SITUACAO, 0, 1, :USUARIO, :CONTRATO_VEICULO, :FAT_CONTRATO, :FK_CATEGORIA, :FK_EMPRESA, "
                       ":MODELO, :COR)"));
    st.setParam(QStringLiteral("HANDLE25"), m.handle25);
    st.setParam(QStringLiteral("DE_PLACA"), m.placa);
    st.setParam(QStringLiteral("NU_SMARTCARD"), m.nuSmartCard.isEmpty() ? qv::fb::Value() : qv::fb::Value(m.nuSmartCard));
    st.setParam(QStringLiteral("DH_ENTRADA"), d.dhEntrada);
    st.setParam(QStringLiteral("FK_SITUACAO"), qv::voran::kSituacaoAberto);
    st.setParam(QStringLiteral("USUARIO"), d.usuarioId > 0 ? qv::fb::Value(d.usuarioId) : qv::fb::Value());
    st.setParam(QStringLiteral("CONTRATO_VEICULO"),
                d.contrato ? qv::fb::Value(d.contrato->codContratoVeiculo) : qv::fb::Value());
    st.setParam(QStringLiteral("FAT_CONTRATO"), d.contrato ? qv::fb::Value(d.contrato->codFatContrato) : qv::fb::Value());
    st.setParam(QStringLiteral("FK_CATEGORIA"), categoria.isEmpty() ? qv::fb::Value() : qv::fb::Value(categoria));
    st.setParam(QStringLiteral("FK_EMPRESA"), d.codEmpresa);
    st.setParam(QStringLiteral("MODELO"), opcional(d.modeloId));
    st.setParam(QStringLiteral("COR"), opcional(d.corId));
    st.run();
    m.gravadoAposQueda = qv::commitVerificado(trans, [&] {
        return qv::linhaGravada(*m_db.getDatabase(), QStringLiteral("select 1 from VORAN_MOVTO where HANDLE25 = :H"),
                                {{QStringLiteral("H"), m.handle25}});
    });

    if (d.contrato) m_acesso.setUltimoAcessoCredenciado(d.contrato->idCredenciado, d.dhEntrada);
    return m;
}

}  // namespace qv::terminal
