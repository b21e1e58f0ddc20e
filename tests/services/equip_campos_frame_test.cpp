#include "services/equip_campos_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using qv::TCamposGertecG2;
using qv::TCamposHenry8X;

const QString kTextoPadraoHenry = QStringLiteral(
    "nm_param\tvl_param\r\n"
    "NU_IPEQUIPAMENTO\t192.168.0.200\r\n"
    "NU_LEITORAACESSO\t3\r\n"
    "NU_LEITORACREDENCIADO\t3\r\n"
    "NU_PORTA\t3000\r\n"
    "NU_PORTASERVICO\t6000\r\n"
    "TP_EXPEDIDORACESSO\t2\r\n"
    "TP_MODOTRABALHO\t1\r\n"
    "TX_URLSNAPSHOTDLINK\t\r\n");

TEST(CamposFrameHenry8X, BlankTextShowsTheDefaultsAndStoresThemAll)
{
    qv::TQVPEquipParams_Henry8X params;
    params.setParams(QStringLiteral(" "));
    const TCamposHenry8X c = qv::lerCamposHenry8X(params);
    EXPECT_EQ(c.ip, QStringLiteral("192.168.0.200"));
    EXPECT_EQ(c.porta, QStringLiteral("3000"));
    EXPECT_EQ(c.modoTrabalho, 1);
    EXPECT_EQ(c.portaServico, QStringLiteral("6000"));
    EXPECT_EQ(c.leitoraAcesso, QStringLiteral("3"));
    EXPECT_EQ(c.leitoraCredenciado, QStringLiteral("3"));
    EXPECT_EQ(c.tipoExpedidor, 2);
    EXPECT_TRUE(c.urlSnapShot.isEmpty());
    EXPECT_FALSE(qv::validarCamposHenry8X(c, {}));
    EXPECT_EQ(qv::gravarCamposHenry8X(c, params), kTextoPadraoHenry);
}

TEST(CamposFrameHenry8X, StoredNumberThatIsNoneDoesNotLoad)
{
    qv::TQVPEquipParams_Henry8X params;
    params.setParams(QStringLiteral("nm_param\tvl_param\r\nNU_PORTA\ttres mil\r\n"));
    EXPECT_THROW(qv::lerCamposHenry8X(params), qv::ConversionError);
}

TEST(CamposFrameHenry8X, FirstRefusedFieldIsNamedAndNothingStored)
{
    const std::vector<int> outras{6001};
    const TCamposHenry8X bom{QStringLiteral("10.0.0.5"), QStringLiteral("3000"), 0, QStringLiteral("6000"),
                             QStringLiteral("1"), QStringLiteral("2"), 2, QStringLiteral("http://cam/snap.jpg")};
    struct Caso {
        const char* nome;
        std::function<void(TCamposHenry8X&)> mudar;
        const char* objeto;  // null: accepted
    };
    const Caso casos[] = {
        {"all valid", [](TCamposHenry8X&) {}, nullptr},
        {"service port 0 is none", [](TCamposHenry8X& c) { c.portaServico = QStringLiteral("0"); }, nullptr},
        {"host name", [](TCamposHenry8X& c) { c.ip = QStringLiteral("cancela-01"); }, nullptr},
        {"empty url", [](TCamposHenry8X& c) { c.urlSnapShot.clear(); }, nullptr},
        {"address with blank", [](TCamposHenry8X& c) { c.ip = QStringLiteral("10.0.0 .5"); }, "edtIP"},
        {"address with tab", [](TCamposHenry8X& c) { c.ip = QStringLiteral("10.0.0.5\t"); }, "edtIP"},
        {"port not a number", [](TCamposHenry8X& c) { c.porta = QStringLiteral("30a0"); }, "edtPorta"},
        {"port 0", [](TCamposHenry8X& c) { c.porta = QStringLiteral("0"); }, "edtPorta"},
        {"port above 65535", [](TCamposHenry8X& c) { c.porta = QStringLiteral("65536"); }, "edtPorta"},
        {"service port of another equipment", [](TCamposHenry8X& c) { c.portaServico = QStringLiteral("6001"); },
         "edtPortaServico"},
        {"negative reader", [](TCamposHenry8X& c) { c.leitoraAcesso = QStringLiteral("-1"); }, "edtLeitoraRotativo"},
        {"fractional reader", [](TCamposHenry8X& c) { c.leitoraCredenciado = QStringLiteral("1,5"); },
         "edtLeitoraCredenciado"},
        {"ftp url", [](TCamposHenry8X& c) { c.urlSnapShot = QStringLiteral("ftp://cam/x"); }, "edtURLSnapShot"},
        {"url with line break", [](TCamposHenry8X& c) { c.urlSnapShot = QStringLiteral("http://cam/\nx"); },
         "edtURLSnapShot"},
        {"url over 100", [](TCamposHenry8X& c) { c.urlSnapShot = QStringLiteral("http://cam/") + QString(90, u'a'); },
         "edtURLSnapShot"},
        {"first of two refusals", [](TCamposHenry8X& c) {
             c.porta = QStringLiteral("x");
             c.leitoraAcesso = QStringLiteral("x");
         }, "edtPorta"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TCamposHenry8X c = bom;
        caso.mudar(c);
        const auto recusa = qv::validarCamposHenry8X(c, outras);
        if (!caso.objeto) {
            EXPECT_FALSE(recusa) << recusa->mensagem.toStdString();
            continue;
        }
        ASSERT_TRUE(recusa);
        EXPECT_EQ(recusa->objeto, QLatin1String(caso.objeto));
        EXPECT_FALSE(recusa->mensagem.isEmpty());
    }
}

TEST(CamposFrameGertecG2, HenryTextKeepsItsNamesAndTheAddressCarriesOver)
{
    qv::TQVPEquipParams_GertecBuscaPrecoG2 params;
    params.setParams(kTextoPadraoHenry);
    TCamposGertecG2 c = qv::lerCamposGertecG2(params);
    EXPECT_EQ(c.acao, 0);
    EXPECT_EQ(c.ip, QStringLiteral("192.168.0.200"));
    EXPECT_EQ(c.layoutCarro, QStringLiteral("N"));
    c.acao = 2;
    const QString texto = qv::gravarCamposGertecG2(c, params);
    for (const char* linha : {"NU_ACAO\t2\r\n", "NU_PORTA\t3000\r\n", "TP_MODOTRABALHO\t1\r\n", "TX_LAYOUTCARTAOMOTO\tN\r\n",
                              "NU_IPEQUIPAMENTO\t192.168.0.200\r\n"})
        EXPECT_TRUE(texto.contains(QLatin1String(linha))) << linha;
}

TEST(CamposFrameGertecG2, AddressMayBeEmptyButNotMalformed)
{
    const struct {
        const char* nome;
        TCamposGertecG2 campos;
        const char* objeto;
    } casos[] = {
        {"no address", {0, {}, QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N")}, nullptr},
        {"address", {1, QStringLiteral("10.1.1.20"), QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("N")}, nullptr},
        {"bad address", {1, QStringLiteral("10.1.1"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N")}, "edtIP"},
        {"layout with tab", {2, {}, QStringLiteral("N\t"), QStringLiteral("N"), QStringLiteral("N")}, "edtCartaoCarro"},
        {"layout over 100", {2, {}, QStringLiteral("N"), QStringLiteral("N"), QString(101, u'N')}, "edtCartaoCaminhonete"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const auto recusa = qv::validarCamposGertecG2(caso.campos);
        EXPECT_EQ(recusa ? recusa->objeto : QString(), caso.objeto ? QLatin1String(caso.objeto) : QString());
    }
}

TEST(PortaServicoDoTexto, WhatTheDaemonOpens)
{
    EXPECT_EQ(qv::portaServicoDoTexto(QString()), 6000);
    EXPECT_EQ(qv::portaServicoDoTexto(QStringLiteral(" ")), 6000);
    EXPECT_EQ(qv::portaServicoDoTexto(kTextoPadraoHenry), 6000);
    EXPECT_EQ(qv::portaServicoDoTexto(QStringLiteral("nm_param\tvl_param\r\nNU_PORTASERVICO\t0\r\n")), 0);
    EXPECT_EQ(qv::portaServicoDoTexto(QStringLiteral("nm_param\tvl_param\r\nNU_PORTASERVICO\t7001\r\n")), 7001);
    EXPECT_FALSE(qv::portaServicoDoTexto(QStringLiteral("nm_param\tvl_param\r\nNU_PORTASERVICO\tx\r\n")));
    EXPECT_FALSE(qv::portaServicoDoTexto(QStringLiteral("nm_param\tvl_param\r\na\tb\tc\r\n")));
}

}  // namespace
