#include "services/classXMLRPS.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <optional>

namespace {

using qv::RpsBatchError;
using qv::RpsMovementKey;
using qv::TXMLRPS;
using qv::TXMLRPSLOTE;

const QString kNamespace = QStringLiteral("http://isscuritiba.example/iss/nfse.xsd");

// Keeps every batch it was asked to mark; can be told to refuse one batch number.
class RecordingMarker final : public qv::RpsBatchMarker {
public:
    struct Call {
        QString batchNumber;
        std::vector<RpsMovementKey> movements;
    };

    void markBatch(const QString& batchNumber, const std::vector<RpsMovementKey>& movements) override
    {
        calls.push_back({batchNumber, movements});
        if (batchNumber == failOn) throw std::runtime_error("deadlock update conflicts");
    }

    std::vector<Call> calls;
    QString failOn;
};

struct Taker {
    QString cpfCnpj;
    QString name;
};

// A receipt as the general cash register fills it from a paid movement.
TXMLRPS receipt(int numero, const QString& valor, const std::optional<Taker>& taker = std::nullopt)
{
    TXMLRPS r;
    r.e_Numero = QString::number(numero);
    r.e_Serie = QStringLiteral("A1");
    r.e_Tipo = QStringLiteral("1");
    r.e_DataEmissao = QStringLiteral("2026-03-05T10:15:00");
    r.e_InfRps_id = QStringLiteral("R") + r.e_Numero;
    r.OptanteSimplesNacional = 2;
    r.e_Servico.e_Valores.e_ValorServicos = valor;
    r.e_Servico.e_Valores.e_BaseCalculo = valor;
    r.e_Servico.e_Valores.o_Aliquota = QStringLiteral("0.05");
    if (taker) {
        r.e_Tomador.o_CpfCnpj = taker->cpfCnpj;
        r.e_Tomador.o_RazaoSocial = taker->name;
        r.e_Tomador.o_Endereco.o_Endereco = QStringLiteral("Rua XV de Novembro");
        r.e_Tomador.o_Endereco.o_Numero = QStringLiteral("100");
        r.e_Tomador.o_Endereco.o_Complemento = QStringLiteral("Sala 2");
        r.e_Tomador.o_Endereco.o_Bairro = QStringLiteral("Centro");
        r.e_Tomador.o_Endereco.o_CodigoMunicipio = QStringLiteral("4106902");
        r.e_Tomador.o_Endereco.o_Uf = QStringLiteral("PR");
        r.e_Tomador.o_Endereco.o_Cep = QStringLiteral("80020310");
    }
    return r;
}

// Document events, one per line, so that two documents compare element by element whatever
// their indentation.
QStringList events(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);   // keeps the xmlns attributes in sight
    QStringList out;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            out << QStringLiteral("<?xml %1 %2?>").arg(reader.documentVersion(), reader.documentEncoding());
            break;
        case QXmlStreamReader::StartElement: {
            QString line = QStringLiteral("<") + reader.qualifiedName().toString();
            for (const auto& a : reader.attributes()) {
                line += QStringLiteral(" %1=\"%2\"").arg(a.qualifiedName(), a.value());
            }
            out << line + QStringLiteral(">");
            break;
        }
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace()) out << reader.text().toString();
            break;
        case QXmlStreamReader::EndElement:
            out << QStringLiteral("</") + reader.qualifiedName().toString() + QStringLiteral(">");
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) out << QStringLiteral("ERROR: ") + reader.errorString();
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Text of every element with this name, in document order.
QStringList texts(const QString& path, const QString& element)
{
    QXmlStreamReader reader(readAll(path));
    QStringList out;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element) {
            out << reader.readElementText();
        }
    }
    return out;
}

class RpsBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        ASSERT_TRUE(m_dir.isValid());
        m_lote.e_Prestador.e_Cnpj = QStringLiteral("12345678000199");
        m_lote.e_Prestador.o_InscricaoMunicipal = QStringLiteral("1234567");
        m_lote.setClock([] { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)); });
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Without xmllint the test runs its other checks and reports itself skipped.
    void expectWellFormed(const QString& file) const
    {
        if (m_xmllint.isEmpty()) GTEST_SKIP() << "xmllint is not installed: " << file.toStdString() << " not checked";
        EXPECT_EQ(QProcess::execute(m_xmllint, {QStringLiteral("--noout"), file}), 0) << file.toStdString();
    }

    QStringList filesInDir() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir m_dir;
    QString m_xmllint;
    RecordingMarker m_marker;
    TXMLRPSLOTE m_lote{kNamespace, m_marker};
};

TEST(TrocarVirgulaPorPonto, TurnsEveryComma)
{
    EXPECT_EQ(qv::trocarVirgulaPorPonto(QStringLiteral("1,234,5")), QStringLiteral("1.234.5"));
    EXPECT_EQ(qv::trocarVirgulaPorPonto(QStringLiteral("15")), QStringLiteral("15"));
}

TEST_F(RpsBatchTest, SplitsIntoNumberedFilesOfAtMostTheBatchSize)
{
    struct Case {
        const char* name;
        int receipts;
        int perBatch;
        bool group;
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {"2000 by 950: two full batches and the rest", 2000, 950, false, {950, 950, 100}},
        {"exact multiple leaves no empty batch", 1900, 950, false, {950, 950}},
        {"fewer than a batch", 3, 950, false, {3}},
        {"one per batch", 3, 1, false, {1, 1, 1}},
        {"grouping keeps all in one batch", 2000, 950, true, {2000}},
        {"nothing to write", 0, 950, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        RecordingMarker marker;
        TXMLRPSLOTE lote(kNamespace, marker);
        lote.e_Prestador = m_lote.e_Prestador;
        for (int i = 1; i <= c.receipts; ++i) {
            // Every third one identified, so that grouping has both kinds.
            lote.e_ListaRPS.push_back(i % 3 == 0 ? receipt(i, QStringLiteral("1,00"), Taker{QStringLiteral("12345678909"), QStringLiteral("Ana")})
                                                 : receipt(i, QStringLiteral("1,00")));
        }

        const QStringList files = lote.criaXMLLoteRPS(dir.filePath(QStringLiteral("RPS_KELM_RD_20260301_20260305.xml")),
                                                      c.group, c.perBatch, 8);

        ASSERT_EQ(files.size(), static_cast<qsizetype>(c.sizes.size()));
        ASSERT_EQ(marker.calls.size(), c.sizes.size());
        int next = 1;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            const QString number = QString::number(8 + static_cast<int>(i));
            EXPECT_EQ(files[i], dir.filePath(QStringLiteral("RPS_KELM_RD_20260301_20260305_L") + number + QStringLiteral(".xml")));
            EXPECT_EQ(texts(files[i], QStringLiteral("NumeroLote")), QStringList{number});
            expectWellFormed(files[i]);

            const RecordingMarker::Call& call = marker.calls[i];
            EXPECT_EQ(call.batchNumber, number);
            ASSERT_EQ(call.movements.size(), static_cast<std::size_t>(c.sizes[i]));
            EXPECT_EQ(call.movements.front(), (RpsMovementKey{QString::number(next), QStringLiteral("A1")}));
            next += c.sizes[i];
            EXPECT_EQ(call.movements.back(), (RpsMovementKey{QString::number(next - 1), QStringLiteral("A1")}));
            if (!c.group) {
                EXPECT_EQ(texts(files[i], QStringLiteral("QuantidadeRps")), QStringList{QString::number(c.sizes[i])});
            }
        }
        EXPECT_EQ(next, c.receipts + 1);
    }
}

TEST_F(RpsBatchTest, RefusesABatchSizeBelowOne)
{
    m_lote.e_ListaRPS = {receipt(1, QStringLiteral("5,00"))};
    for (const int size : {0, -1}) {
        SCOPED_TRACE(size);
        try {
            m_lote.criaXMLLoteRPS(path(QStringLiteral("RPS.xml")), false, size, 1);
            ADD_FAILURE() << "accepted";
        } catch (const RpsBatchError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("A quantidade de RPS por lote deve ser maior que zero."));
        }
    }
    EXPECT_TRUE(filesInDir().isEmpty());
    EXPECT_TRUE(m_marker.calls.empty());
}

// The receipts of one cash register: a CPF taker, a CNPJ taker and two drivers without one.
std::vector<TXMLRPS> mixedReceipts()
{
    return {
        receipt(15, QStringLiteral("12,50")),
        receipt(16, QStringLiteral("20,00"), Taker{QStringLiteral("12345678909"), QStringLiteral("Ana Souza")}),
        receipt(17, QStringLiteral("7,25")),
        receipt(18, QStringLiteral("31,5"), Taker{QStringLiteral("11222333000181"), QStringLiteral("Transportes Ltda")}),
    };
}

QString expectedRps(const QString& id, const QString& numero, const QString& serie, const QString& data,
                    const QString& optante, const QString& valor, const QString& discriminacao,
                    const QString& tomador = {})
{
    return QStringLiteral(R"(
<Rps xmlns="http://isscuritiba.example/iss/nfse.xsd"><InfRps id="%1">
  <IdentificacaoRps><Numero>%2</Numero><Serie>%3</Serie><Tipo>1</Tipo></IdentificacaoRps>
  <DataEmissao>%4</DataEmissao><NaturezaOperacao>1</NaturezaOperacao>
  <OptanteSimplesNacional>%5</OptanteSimplesNacional><IncentivadorCultural>2</IncentivadorCultural>
  <Status>1</Status>
  <Servico>
    <Valores><ValorServicos>%6</ValorServicos><IssRetido>2</IssRetido><BaseCalculo>%6</BaseCalculo>
      <Aliquota>0.05</Aliquota></Valores>
    <ItemListaServico>1101</ItemListaServico><Discriminacao>%7</Discriminacao>
    <CodigoMunicipio>4106902</CodigoMunicipio>
  </Servico>
  <Prestador><Cnpj>12345678000199</Cnpj><InscricaoMunicipal>1234567</InscricaoMunicipal></Prestador>
  %8
</InfRps></Rps>)")
        .arg(id, numero, serie, data, optante, valor, discriminacao, tomador);
}

QString expectedTomador(const QString& kind, const QString& document, const QString& name)
{
    return QStringLiteral(R"(
<Tomador><IdentificacaoTomador><CpfCnpj><%1>%2</%1></CpfCnpj></IdentificacaoTomador>
  <RazaoSocial>%3</RazaoSocial>
  <Endereco><Endereco>Rua XV de Novembro</Endereco><Numero>100</Numero><Bairro>Centro</Bairro>
    <CodigoMunicipio>4106902</CodigoMunicipio><Uf>PR</Uf><Cep>80020310</Cep></Endereco>
</Tomador>)")
        .arg(kind, document, name);
}

QByteArray expectedLote(const QString& quantidade, const QString& rpsList)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<EnviarLoteRpsEnvio xmlns="http://isscuritiba.example/iss/nfse.xsd"><LoteRps id="L8">
  <NumeroLote>8</NumeroLote><Cnpj>12345678000199</Cnpj><InscricaoMunicipal>1234567</InscricaoMunicipal>
  <QuantidadeRps>%1</QuantidadeRps>
  <ListaRps>%2</ListaRps>
</LoteRps></EnviarLoteRpsEnvio>)")
        .arg(quantidade, rpsList)
        .toUtf8();
}

const QString kServico = QStringLiteral("Prestacao de Servicos de Estacionamento");
const QString kEmissao = QStringLiteral("2026-03-05T10:15:00");

TEST_F(RpsBatchTest, WritesEveryReceiptWhenNotGrouping)
{
    const std::vector<TXMLRPS> receipts = mixedReceipts();
    const QString file = path(QStringLiteral("lote.xml"));

    EXPECT_TRUE(m_lote.criaXMLLoteRPS2(file, QStringLiteral("8"), false, receipts));

    const QString cpf = expectedTomador(QStringLiteral("Cpf"), QStringLiteral("12345678909"), QStringLiteral("Ana Souza"));
    const QString cnpj = expectedTomador(QStringLiteral("Cnpj"), QStringLiteral("11222333000181"), QStringLiteral("Transportes Ltda"));
    const QByteArray expected = expectedLote(QStringLiteral("4"),
        expectedRps("R15", "15", "A1", kEmissao, "2", "12.50", kServico)
        + expectedRps("R16", "16", "A1", kEmissao, "2", "20.00", kServico, cpf)
        + expectedRps("R17", "17", "A1", kEmissao, "2", "7.25", kServico)
        + expectedRps("R18", "18", "A1", kEmissao, "2", "31.5", kServico, cnpj));
    EXPECT_EQ(events(readAll(file)), events(expected));
    expectWellFormed(file);
}

TEST_F(RpsBatchTest, GroupsReceiptsWithoutTakerIntoOneAtTheEnd)
{
    const std::vector<TXMLRPS> receipts = mixedReceipts();
    const QString file = path(QStringLiteral("lote.xml"));

    EXPECT_TRUE(m_lote.criaXMLLoteRPS2(file, QStringLiteral("8"), true, receipts));

    const QString cpf = expectedTomador(QStringLiteral("Cpf"), QStringLiteral("12345678909"), QStringLiteral("Ana Souza"));
    const QString cnpj = expectedTomador(QStringLiteral("Cnpj"), QStringLiteral("11222333000181"), QStringLiteral("Transportes Ltda"));
    const QByteArray expected = expectedLote(QStringLiteral("3"),
        expectedRps("R16", "16", "A1", kEmissao, "2", "20.00", kServico, cpf)
        + expectedRps("R18", "18", "A1", kEmissao, "2", "31.5", kServico, cnpj)
        + expectedRps("R15", "15", "U0001", "2026-03-05T14:07:09", "2", "19.75", kServico + QStringLiteral(". ")));
    EXPECT_EQ(events(readAll(file)), events(expected));
    expectWellFormed(file);

    // Every receipt's movement carries the batch, the grouped ones included.
    ASSERT_EQ(m_marker.calls.size(), 1u);
    EXPECT_EQ(m_marker.calls[0].batchNumber, QStringLiteral("8"));
    const std::vector<RpsMovementKey> all = {{"15", "A1"}, {"16", "A1"}, {"17", "A1"}, {"18", "A1"}};
    EXPECT_EQ(m_marker.calls[0].movements, all);
}

TEST_F(RpsBatchTest, GroupedAmountIsTheExactDecimalSum)
{
    struct Case {
        const char* name;
        QStringList amounts;
        QString sum;
    };
    const Case cases[] = {
        {"cents", {"12,50", "7,25"}, "19.75"},
        {"whole result has no decimals", {"10,00", "5,00"}, "15"},
        {"no binary rounding noise", {"0,10", "0,20"}, "0.3"},
        {"many small amounts", QStringList(100, QStringLiteral("0,01")), "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TXMLRPS> receipts;
        for (const QString& amount : c.amounts) receipts.push_back(receipt(static_cast<int>(receipts.size()) + 1, amount));
        const QString file = path(QStringLiteral("soma.xml"));

        m_lote.criaXMLLoteRPS2(file, QStringLiteral("3"), true, receipts);

        EXPECT_EQ(texts(file, QStringLiteral("ValorServicos")), QStringList{c.sum});
        EXPECT_EQ(texts(file, QStringLiteral("BaseCalculo")), QStringList{c.sum});
        EXPECT_EQ(texts(file, QStringLiteral("QuantidadeRps")), QStringList{QStringLiteral("1")});
    }
}

TEST_F(RpsBatchTest, GroupingWithEveryReceiptIdentifiedAddsNoEmptyReceipt)
{
    const std::vector<TXMLRPS> receipts = {
        receipt(16, QStringLiteral("20,00"), Taker{QStringLiteral("12345678909"), QStringLiteral("Ana Souza")}),
    };
    const QString file = path(QStringLiteral("lote.xml"));

    m_lote.criaXMLLoteRPS2(file, QStringLiteral("8"), true, receipts);

    EXPECT_EQ(texts(file, QStringLiteral("QuantidadeRps")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(texts(file, QStringLiteral("Numero")).first(), QStringLiteral("16"));
    EXPECT_EQ(texts(file, QStringLiteral("Serie")), QStringList{QStringLiteral("A1")});
}

TEST_F(RpsBatchTest, DatabaseTextIsEscaped)
{
    struct Case {
        const char* name;
        QString written;
        QString readBack;
    };
    const Case cases[] = {
        {"markup characters", "Bar & Lanches <Ltda> \"Centro\"", "Bar & Lanches <Ltda> \"Centro\""},
        {"closing tag inside", "Ana</RazaoSocial><Cpf>1</Cpf>", "Ana</RazaoSocial><Cpf>1</Cpf>"},
        {"control characters dropped", QStringLiteral("Jo\x01\x1F\u00E3o"), QStringLiteral("Jo\u00E3o")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TXMLRPS> receipts = {receipt(16, QStringLiteral("20,00"), Taker{QStringLiteral("12345678909"), c.written})};
        const QString file = path(QStringLiteral("nome.xml"));

        m_lote.criaXMLLoteRPS2(file, QStringLiteral("8"), false, receipts);

        expectWellFormed(file);
        EXPECT_EQ(texts(file, QStringLiteral("RazaoSocial")), QStringList{c.readBack});
        EXPECT_EQ(texts(file, QStringLiteral("Cpf")), QStringList{QStringLiteral("12345678909")});
    }
}

TEST_F(RpsBatchTest, ReplacesAnExistingFileWithoutLeavingTemporaries)
{
    const QString file = path(QStringLiteral("lote.xml"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }

    m_lote.criaXMLLoteRPS2(file, QStringLiteral("8"), false, mixedReceipts());

    expectWellFormed(file);
    EXPECT_EQ(texts(file, QStringLiteral("QuantidadeRps")), QStringList{QStringLiteral("4")});
    EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("lote.xml")});
}

TEST_F(RpsBatchTest, FailedMarkingRemovesTheFileAndStopsTheBatches)
{
    for (int i = 1; i <= 5; ++i) m_lote.e_ListaRPS.push_back(receipt(i, QStringLiteral("2,00")));
    m_marker.failOn = QStringLiteral("9");

    EXPECT_THROW(m_lote.criaXMLLoteRPS(path(QStringLiteral("RPS.xml")), false, 2, 8), RpsBatchError);

    // Batch 8 stands, written and marked; batch 9 was tried and undone; batch 10 never began.
    EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("RPS_L8.xml")});
    ASSERT_EQ(m_marker.calls.size(), 2u);
    EXPECT_EQ(m_marker.calls[1].batchNumber, QStringLiteral("9"));
    const std::vector<RpsMovementKey> second = {{"3", "A1"}, {"4", "A1"}};
    EXPECT_EQ(m_marker.calls[1].movements, second);
}

TEST_F(RpsBatchTest, FailedMarkingAlsoRemovesAReplacedFile)
{
    const QString file = path(QStringLiteral("lote.xml"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old batch");
    }
    m_marker.failOn = QStringLiteral("8");

    try {
        m_lote.criaXMLLoteRPS2(file, QStringLiteral("8"), false, mixedReceipts());
        ADD_FAILURE() << "reported success";
    } catch (const RpsBatchError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("deadlock update conflicts")));
    }
    EXPECT_TRUE(filesInDir().isEmpty());
}

TEST_F(RpsBatchTest, AnAmountThatIsNoNumberWritesAndMarksNothing)
{
    for (const char* amount : {"12,5x", "", "1.234,56", "R$ 3"}) {
        SCOPED_TRACE(amount);
        const std::vector<TXMLRPS> receipts = {receipt(15, QStringLiteral("1,00")), receipt(16, QString::fromLatin1(amount))};

        EXPECT_THROW(m_lote.criaXMLLoteRPS2(path(QStringLiteral("lote.xml")), QStringLiteral("8"), false, receipts),
                     RpsBatchError);
    }
    EXPECT_TRUE(filesInDir().isEmpty());
    EXPECT_TRUE(m_marker.calls.empty());
}

TEST_F(RpsBatchTest, AFolderThatCannotBeWrittenIsReportedAndNothingMarked)
{
    const QString file = path(QStringLiteral("missing/lote.xml"));

    EXPECT_THROW(m_lote.criaXMLLoteRPS2(file, QStringLiteral("8"), false, mixedReceipts()), RpsBatchError);
    EXPECT_TRUE(m_marker.calls.empty());
}

}  // namespace
