#include "services/un_LoteRpsCaixaGeral.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_FuncoesVoran.h"
#include "services/un_LeituraCampo.h"
#include "services/un_TextoFechamentoCaixa.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace {

// A batch of 2,000 receipts takes a few seconds; a second workstation waits for it.
constexpr int kEsperaLoteSegundos = 60;

const QDateTime kDataZero(QDate(1899, 12, 30), QTime(0, 0));

QString somenteDigitos(const QString& s)
{
    QString out;
    for (const QChar c : s)
        if (c.isDigit()) out += c;
    return out;
}

// The company row, locked: every batch run waits here for the one before it.
qv::TXMLRPSPRESTADOR travarPrestador(qv::fb::Transaction& trans)
{
    const auto linha = qv::fb::firstRow(
        trans, QStringLiteral("select NU_CNPJ, NU_INSC_MUNICIPAL from EMPRESA where HANDLE25 = :H with lock"),
        {{QStringLiteral("H"), qv::voran::kEmpresaPadrao}});
    if (!linha) throw qv::RpsBatchError(QStringLiteral("A empresa não está cadastrada."));
    qv::TXMLRPSPRESTADOR prestador;
    prestador.e_Cnpj = somenteDigitos(qv::textoCampo(linha->at(0)));
    prestador.o_InscricaoMunicipal = somenteDigitos(qv::textoCampo(linha->at(1)));
    if (prestador.e_Cnpj.size() != 14)
        throw qv::RpsBatchError(QStringLiteral("Informe o CNPJ da empresa (14 dígitos) no cadastro da empresa."));
    return prestador;
}

int proximoLote(qv::fb::Transaction& trans)
{
    const auto linha = qv::fb::firstRow(trans, QStringLiteral("select coalesce(max(NU_LOTERPS), 0) + 1 from VORAN_MOVTO"));
    return linha->front().asInteger();
}

qv::TXMLRPS rps(const qv::fb::Statement& m)
{
    qv::TXMLRPS r;
    const QDateTime saida = m.field(2).isNull() ? kDataZero : m.field(2).asDateTime();
    r.e_DataEmissao = saida.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T") + saida.toString(QStringLiteral("hh:mm:ss"));
    r.e_Numero = m.field(0).asString();
    r.e_InfRps_id = QStringLiteral("R") + r.e_Numero;
    r.e_Serie = qv::textoCampo(m.field(1));
    r.e_Tipo = QStringLiteral("1");
    r.NaturezaOperacao = 1;
    r.OptanteSimplesNacional = 2;
    r.IncentivadorCultural = 2;
    r.Status = 1;
    auto& valores = r.e_Servico.e_Valores;
    valores.IssRetido = 2;
    valores.e_ValorServicos = m.field(3).isNull() ? QStringLiteral("0") : formatarQuantidade(m.field(3).asCurrency());
    valores.e_BaseCalculo = valores.e_ValorServicos;
    valores.o_Aliquota = QStringLiteral("0.05");
    auto& tomador = r.e_Tomador;
    tomador.o_CpfCnpj = qv::textoCampo(m.field(4));
    tomador.o_RazaoSocial = qv::textoCampo(m.field(5));
    tomador.o_Endereco.o_Endereco = qv::textoCampo(m.field(6));
    tomador.o_Endereco.o_Numero = qv::textoCampo(m.field(7));
    tomador.o_Endereco.o_Complemento = qv::textoCampo(m.field(8));
    tomador.o_Endereco.o_Bairro = qv::textoCampo(m.field(9));
    tomador.o_Endereco.o_Cep = qv::textoCampo(m.field(10));
    tomador.o_Endereco.o_CodigoMunicipio = qv::textoCampo(m.field(11));
    tomador.o_Endereco.o_Uf = qv::textoCampo(m.field(12));
    return r;
}

std::vector<qv::TXMLRPS> movimentos(qv::fb::Transaction& trans, std::int64_t codCaixaGeral)
{
    // Only movements that were given a receipt number are receipts.
    qv::fb::Statement m(trans, QStringLiteral(
        "select m.NU_RPS, m.NU_SERIERPS, m.DH_SAIDA, m.VL_TOTAL, m.NU_CPF_CNPJ, m.NM_CLIENTE, m.DE_ENDERECO, "
        "m.NU_ENDERECO, m.DE_COMPLEMENTO, m.NM_BAIRRO, m.NU_CEP, c.CD_IBGE, u.NM_SIGLA_UF "
        "from VORAN_MOVTO m "
        "join FIN_CAIXAOPERADOR co on co.ID = m.FIN_CAIXAOPERADOR_ID "
        "left join CIDADE c on c.HANDLE25 = m.FK_CIDADE "
        "left join UF u on u.HANDLE25 = m.FK_UF "
        "where co.FIN_CAIXA_ID = :GERAL and m.VL_PAGO > 0 and m.NU_RPS > 0 "
        "order by m.NU_RPS, m.NU_SERIERPS"));
    m.setParam(QStringLiteral("GERAL"), codCaixaGeral);
    m.open();
    std::vector<qv::TXMLRPS> out;
    while (m.fetch()) out.push_back(rps(m));
    return out;
}

}  // namespace

TLoteRpsCaixaGeral::TLoteRpsCaixaGeral(TDBFuncoesFIB& db, QString namespaceNfse)
    : m_db(db), m_namespace(std::move(namespaceNfse)), m_markerProprio(std::in_place, db), m_marker(*m_markerProprio)
{
}

TLoteRpsCaixaGeral::TLoteRpsCaixaGeral(TDBFuncoesFIB& db, QString namespaceNfse, qv::RpsBatchMarker& marker)
    : m_db(db), m_namespace(std::move(namespaceNfse)), m_marker(marker)
{
}

QString TLoteRpsCaixaGeral::textoPeriodo(const QDateTime& abertura, const std::optional<QDateTime>& fechamento)
{
    const QString formato = QStringLiteral("yyyyMMdd");
    return abertura.toString(formato) + QStringLiteral("_") + fechamento.value_or(kDataZero).toString(formato);
}

QString TLoteRpsCaixaGeral::nomeArquivo(const QString& pastaDados, const QString& periodo)
{
    return QDir(pastaDados).filePath(QStringLiteral("ArquivosXML/RPS_KELM_RD_") + periodo + QStringLiteral(".xml"));
}

std::optional<TLoteRpsGerado> TLoteRpsCaixaGeral::gerar(std::int64_t codCaixaGeral, const QString& pastaDados,
                                                        bool agruparSemTomador, int rpsPorLote, const Progresso& progresso)
{
    try {
        const auto trans = m_db.getNovaTransaction();
        trans->setOptions(qv::fb::TransactionOptions::readCommittedWait(kEsperaLoteSegundos));
        const auto caixa = qv::fb::firstRow(*trans, QStringLiteral("select DH_ABERTURA, DH_FECHAMENTO from FIN_CAIXA where ID = :ID"),
                                            {{QStringLiteral("ID"), codCaixaGeral}});
        if (!caixa) throw qv::RpsBatchError(QStringLiteral("Caixa geral não encontrado."));
        const QString periodo = textoPeriodo(caixa->at(0).asDateTime(), caixa->at(1).isNull()
                                                                              ? std::nullopt
                                                                              : std::optional(caixa->at(1).asDateTime()));
        const QString arquivo = nomeArquivo(pastaDados, periodo);
        if (!QDir().mkpath(QFileInfo(arquivo).path()))
            throw qv::RpsBatchError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(QFileInfo(arquivo).path()));

        // Held from the draw of the number until the movements carry it.
        qv::TXMLRPSLOTE lote(m_namespace, m_marker);
        if (progresso) lote.setProgresso(progresso);
        lote.e_Prestador = travarPrestador(*trans);
        const int numero = proximoLote(*trans);
        lote.e_ListaRPS = movimentos(*trans, codCaixaGeral);
        if (lote.e_ListaRPS.empty()) return std::nullopt;
        lote.e_NumeroLote = QString::number(numero);
        lote.e_QuantidadeRps = QString::number(lote.e_ListaRPS.size());

        TLoteRpsGerado out;
        out.numeroLote = numero;
        out.quantidadeRps = static_cast<int>(lote.e_ListaRPS.size());
        out.arquivos = lote.criaXMLLoteRPS(arquivo, agruparSemTomador, rpsPorLote, numero);

        qv::fb::Statement marca(*trans, QStringLiteral("update FIN_CAIXA set NU_LOTERPS = :LOTE where ID = :ID"));
        marca.setParam(QStringLiteral("LOTE"), numero);
        marca.setParam(QStringLiteral("ID"), codCaixaGeral);
        marca.execute();
        trans->commit();
        return out;
    } catch (const qv::RpsBatchError&) {
        throw;
    } catch (const qv::fb::Error& e) {
        if (e.isLockConflict())
            throw qv::RpsBatchError(QStringLiteral("Outro lote de RPS está sendo gerado. Tente novamente em instantes."));
        throw qv::RpsBatchError(QString::fromUtf8(e.what()));
    }
}
