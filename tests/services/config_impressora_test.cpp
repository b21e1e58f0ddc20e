// The receipt printer's set-up from CONFIG.INI PRINT, shared by both window programs.

#include "services/un_ConfigImpressora.h"

#include "core/un_conversao.h"
#include "platform/escpos/erro.h"
#include "platform/escpos/impressora.h"
#include "tests/services/acesso_fixture.h"
#include "tests/support/impressora_buffer.h"
#include "tests/support/receptor_tcp.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using qv::escpos::Modelo;

namespace {

// Writes settings with definir() before the set-up runs and reads back with lido() what it left in
// the file. The settings outlive a single call, so a test that sets up several printers has to
// overwrite each key it depends on.
class ConfigImpressoraTest : public qv::test::InstalacaoTest {
protected:
    void definir(const QString& chave, const QString& valor) const
    {
        funcoes->setINIParam(funcoes->getFileNameConfApplication(), u"PRINT"_s, chave, valor);
    }
    QString lido(const QString& secao, const QString& chave) const
    {
        // The fallback "?" matches no value the tests expect, so a key that was never written
        // cannot pass for a default.
        return funcoes->getINIParam(secao, chave, u"?"_s);
    }
};

TEST_F(ConfigImpressoraTest, NoModelLeavesThePrinterInactiveAndWritesTheDefaults)
{
    qv::test::ImpressoraBuffer buffer;
    const TConfigImpressora c = configurarImpressora(*funcoes, buffer.impressora());
    EXPECT_EQ(c.modeloImpressora, QString());
    EXPECT_EQ(c.portaImpressora, u"COM1"_s);
    EXPECT_FALSE(c.usaGavetaImpressora);
    EXPECT_FALSE(buffer.impressora().ativo());
    // Without a model no port is opened, although PORT still receives its default COM1.
    EXPECT_TRUE(buffer.portasAbertas().isEmpty());
    EXPECT_EQ(lido(u"PRINT"_s, u"PORT"_s), u"COM1"_s);
    EXPECT_EQ(lido(u"PRINT"_s, u"GAVETA"_s), u"FALSE"_s);
}

TEST_F(ConfigImpressoraTest, ModelPortAndColumnsOfTheSettings)
{
    const struct {
        const char* modelo;
        const char* porta;
        const char* colunas;  // nullptr: the default
        Modelo esperado;
        int colunasEsperadas;
    } casos[] = {
        {"EPSON", "tcp:10.0.0.5:9100", "40", Modelo::Epson, 40},
        {"BEMATECH", "/dev/usb/lp0", nullptr, Modelo::Bematech, 48},
        {"DARUMA", "COM2", "42", Modelo::Daruma, 42},
        {"ELGIN", "/dev/ttyUSB0", "48", Modelo::Elgin, 48},
        {"DIEBOLD", "Caixa01", "32", Modelo::Diebold, 32},
        // Another name keeps the model the printer had.
        {"ZEBRA", "tcp:10.0.0.5:9100", "48", Modelo::Daruma, 48},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        definir(u"MODELNAME"_s, QString::fromLatin1(c.modelo));
        definir(u"PORT"_s, QString::fromLatin1(c.porta));
        // An empty value is written for the default instead of skipping the key, because the EPSON
        // case has just stored 40 and BEMATECH would inherit it instead of getting 48.
        definir(u"COLUMNS"_s, c.colunas ? QString::fromLatin1(c.colunas) : QString());
        definir(u"GAVETA"_s, u"TRUE"_s);
        qv::test::ImpressoraBuffer buffer;
        // The ZEBRA case expects this starting model to survive. For EPSON, BEMATECH, ELGIN and
        // DIEBOLD it differs from the expected model, so those cases prove that the set-up really
        // changes it.
        buffer.impressora().setModelo(Modelo::Daruma);
        const TConfigImpressora config = configurarImpressora(*funcoes, buffer.impressora());
        EXPECT_EQ(config.modeloImpressora, QString::fromLatin1(c.modelo));
        EXPECT_TRUE(config.usaGavetaImpressora);
        EXPECT_EQ(buffer.impressora().modelo(), c.esperado);
        EXPECT_EQ(buffer.impressora().colunas(), c.colunasEsperadas);
        EXPECT_EQ(buffer.portasAbertas(), QStringList{QString::fromLatin1(c.porta)});
        EXPECT_TRUE(buffer.impressora().ativo());
    }
}

// STATUS FALSE: a printer that cannot answer is never asked and prints unconfirmed.
TEST_F(ConfigImpressoraTest, StatusAnswerIsAwaitedUnlessTurnedOff)
{
    definir(u"MODELNAME"_s, u"EPSON"_s);
    definir(u"PORT"_s, u"tcp:10.0.0.5:9100"_s);
    qv::test::ImpressoraBuffer buffer;
    // One printer is set up three times. STATUS is read on each call, so the wait goes from 2000ms
    // to 0ms and back; the first call finds no STATUS and stores TRUE.
    configurarImpressora(*funcoes, buffer.impressora());
    EXPECT_EQ(buffer.impressora().limites().resposta, 2000ms);
    EXPECT_EQ(lido(u"PRINT"_s, u"STATUS"_s), u"TRUE"_s);
    definir(u"STATUS"_s, u"FALSE"_s);
    configurarImpressora(*funcoes, buffer.impressora());
    EXPECT_EQ(buffer.impressora().limites().resposta, 0ms);
    definir(u"STATUS"_s, u"TRUE"_s);
    configurarImpressora(*funcoes, buffer.impressora());
    EXPECT_EQ(buffer.impressora().limites().resposta, 2000ms);
}

TEST_F(ConfigImpressoraTest, TextModelWritesToTheLogFolder)
{
    definir(u"MODELNAME"_s, u"TEXTO"_s);
    definir(u"PORT"_s, u"COM1"_s);
    definir(u"COLUMNS"_s, u"20"_s);
    qv::escpos::Impressora impressora;
    const TConfigImpressora c = configurarImpressora(*funcoes, impressora);
    // The configuration still reports the PORT setting, while the printer itself is opened on the
    // log file.
    EXPECT_EQ(c.portaImpressora, u"COM1"_s);
    const QString arquivo = funcoes->getPathLogApplication() + u"log_impressora.txt"_s;
    EXPECT_EQ(impressora.porta(), arquivo);
    ASSERT_TRUE(impressora.ativo());
    impressora.imprimir(u"</zera></ce>Olá</lf></ae>Placa: ABC</lf></corte_parcial>"_s);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // With 20 columns the 3 characters of "Olá" are centred behind (20 - 3) / 2 = 8 spaces, and
    // "á" becomes the single byte E1. The cut command leaves nothing in the file. The file is read
    // while the printer is still active, so the text has to be written out by then.
    EXPECT_EQ(f.readAll(), QByteArray("        Ol\xe1\r\nPlaca: ABC\r\n"));
}

TEST_F(ConfigImpressoraTest, FailuresOfTheSetUp)
{
    // The receiver lives only in the inner block: it supplies a port number, then goes away, so
    // the connection below finds nobody listening.
    quint16 fechada = 0;
    {
        qv::test::ReceptorTcp temporario;
        fechada = temporario.porta();
    }
    definir(u"MODELNAME"_s, u"EPSON"_s);
    definir(u"PORT"_s, u"tcp:127.0.0.1:%1"_s.arg(fechada));
    qv::escpos::Impressora impressora;
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_THROW(configurarImpressora(*funcoes, impressora), qv::escpos::ErroImpressora);
    // A generous upper bound: the failure has to come back promptly and not hang the program's
    // start.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 5s);
    EXPECT_FALSE(impressora.ativo());
    EXPECT_EQ(msgErroAtivacaoImpressora(),
              u"Ocorreu algum erro durante a ativação da impressora.\r"_s + TFuncoes::getMsgContateSuporte());

    // PORT still names the closed port, yet the conversion error is the one expected, so the
    // column count has to be converted before the port is opened.
    definir(u"COLUMNS"_s, u"quarenta"_s);
    EXPECT_THROW(configurarImpressora(*funcoes, impressora), qv::ConversionError);
    EXPECT_FALSE(impressora.ativo());
}

TEST_F(ConfigImpressoraTest, CopiesOfTheMonthlyCustomerDocuments)
{
    EXPECT_EQ(getQtdeViasReciboEntrada(*funcoes), 1);
    EXPECT_EQ(getQtdeViasReciboSaida(*funcoes), 1);
    // Reading a missing key also stores its default of 1.
    EXPECT_EQ(lido(u"USER"_s, u"QTDEVIASRECIBOENTRADA"_s), u"1"_s);
    funcoes->setINIParam(funcoes->getFileNameConfApplication(), u"USER"_s, u"QTDEVIASRECIBOSAIDA"_s, u"3"_s);
    EXPECT_EQ(getQtdeViasReciboSaida(*funcoes), 3);
}

}  // namespace
