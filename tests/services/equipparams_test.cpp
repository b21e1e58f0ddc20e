#include "services/un_QVPEquipParams.h"
#include "services/un_QVPEquipParams_GertecBuscaPrecoG2.h"
#include "services/un_QVPEquipParams_Henry8X.h"
#include "tests/support/conversao_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

namespace {

using qv::ConversionError;
using qv::EquipParamsError;
using qv::TQVPEquipParams;
using qv::TQVPEquipParams_GertecBuscaPrecoG2;
using qv::TQVPEquipParams_Henry8X;

using qv::test::orConversionError;
using qv::test::q;

TEST(ParametrosHenry8X, ConjuntoVazioLidoUmaVezGuardaTodosOsPadroesEmOrdem)
{
    TQVPEquipParams_Henry8X params;
    EXPECT_FALSE(params.Modificado());

    EXPECT_EQ(params.IPEquipamento(), q("192.168.0.200"));
    EXPECT_EQ(params.Porta(), 3000);
    EXPECT_EQ(params.ModoTrabalho(), 1);
    EXPECT_EQ(params.TipoComunicacao(), 0);
    EXPECT_EQ(params.NumLeitoraAcesso(), 3);
    EXPECT_EQ(params.NumLeitoraCredenciado(), 3);
    EXPECT_EQ(params.TipoExpedidorAcesso(), 2);
    EXPECT_EQ(params.URLSnapShotDLink(), QString());
    EXPECT_EQ(params.TempoValidade(), 10);
    EXPECT_EQ(params.PortaServico(), 6000);

    EXPECT_TRUE(params.Modificado());
    EXPECT_EQ(params.Params(), q("nm_param\tvl_param\r\n"
                                 "NU_IPEQUIPAMENTO\t192.168.0.200\r\n"
                                 "NU_LEITORAACESSO\t3\r\n"
                                 "NU_LEITORACREDENCIADO\t3\r\n"
                                 "NU_PORTA\t3000\r\n"
                                 "NU_PORTASERVICO\t6000\r\n"
                                 "TP_EXPEDIDORACESSO\t2\r\n"
                                 "TP_MODOTRABALHO\t1\r\n"
                                 "TP_TIPOCOMUNICACAO\t0\r\n"
                                 "TX_URLSNAPSHOTDLINK\t\r\n"));
}

TEST(ParametrosGertecG2, ConjuntoVazioLidoUmaVezGuardaTodosOsPadroesEmOrdem)
{
    TQVPEquipParams_GertecBuscaPrecoG2 params;

    EXPECT_EQ(params.Acao(), 0);
    EXPECT_EQ(params.LayoutCartaoCarro(), q("N"));
    EXPECT_EQ(params.LayoutCartaoMoto(), q("N"));
    EXPECT_EQ(params.LayoutCartaoCaminhonete(), q("N"));
    EXPECT_EQ(params.PortaServico(), 6000);

    EXPECT_TRUE(params.Modificado());
    EXPECT_EQ(params.Params(), q("nm_param\tvl_param\r\n"
                                 "NU_ACAO\t0\r\n"
                                 "NU_PORTASERVICO\t6000\r\n"
                                 "TX_LAYOUTCARTAOCAMINHONETE\tN\r\n"
                                 "TX_LAYOUTCARTAOCARRO\tN\r\n"
                                 "TX_LAYOUTCARTAOMOTO\tN\r\n"));
}

TEST(ParametrosHenry8X, ValoresGravadosVoltamPeloTextoEmOutroConjunto)
{
    TQVPEquipParams_Henry8X original;
    original.setIPEquipamento(q("10.0.0.7"));
    original.setPorta(3001);
    original.setModoTrabalho(0);
    original.setTipoComunicacao(4);
    original.setNumLeitoraAcesso(1);
    original.setNumLeitoraCredenciado(-2);
    original.setTipoExpedidorAcesso(0);
    original.setURLSnapShotDLink(q("http://cam/snap.jpg?user=admin&ção=1"));
    original.setPortaServico(6010);
    original.setTempoValidade(25);

    TQVPEquipParams_Henry8X copia;
    copia.setParams(original.Params());

    EXPECT_EQ(copia.IPEquipamento(), q("10.0.0.7"));
    EXPECT_EQ(copia.Porta(), 3001);
    EXPECT_EQ(copia.ModoTrabalho(), 0);
    EXPECT_EQ(copia.TipoComunicacao(), 4);
    EXPECT_EQ(copia.NumLeitoraAcesso(), 1);
    EXPECT_EQ(copia.NumLeitoraCredenciado(), -2);
    EXPECT_EQ(copia.TipoExpedidorAcesso(), 0);
    EXPECT_EQ(copia.URLSnapShotDLink(), q("http://cam/snap.jpg?user=admin&ção=1"));
    EXPECT_EQ(copia.PortaServico(), 6010);
    EXPECT_EQ(copia.TempoValidade(), 10) << "the stored validity is never consulted";
    EXPECT_EQ(copia.Params(), original.Params());
    EXPECT_FALSE(copia.Modificado()) << "every read found its parameter";
}

TEST(TextoDeParametros, CargasAceitas)
{
    struct Case {
        const char* name;
        const char* text;
        const char* expected;  // Params() after the load
    };
    const Case cases[] = {
        {"columns the other way round", "vl_param\tnm_param\r\n3001\tNU_PORTA\r\n\tTX_URLSNAPSHOTDLINK\r\n",
         "nm_param\tvl_param\r\nNU_PORTA\t3001\r\nTX_URLSNAPSHOTDLINK\t\r\n"},
        {"header in another case", "NM_PARAM\tVl_Param\r\nNU_PORTA\t3001\r\n",
         "nm_param\tvl_param\r\nNU_PORTA\t3001\r\n"},
        {"unknown column skipped", "nm_param\tobs\tvl_param\r\nNU_PORTA\tx\t3001\r\n",
         "nm_param\tvl_param\r\nNU_PORTA\t3001\r\n"},
        {"rows sorted by name", "nm_param\tvl_param\r\nTP_MODOTRABALHO\t0\r\nNU_PORTA\t1\r\nNU_ACAO\t2\r\n",
         "nm_param\tvl_param\r\nNU_ACAO\t2\r\nNU_PORTA\t1\r\nTP_MODOTRABALHO\t0\r\n"},
        {"LF and CR line ends, no final break", "nm_param\tvl_param\nNU_PORTA\t1\rNU_ACAO\t2",
         "nm_param\tvl_param\r\nNU_ACAO\t2\r\nNU_PORTA\t1\r\n"},
        {"header only", "nm_param\tvl_param\r\n", "nm_param\tvl_param\r\n"},
        {"first row of a name wins", "nm_param\tvl_param\r\nNU_PORTA\t1\r\nNU_PORTA\t2\r\n",
         "nm_param\tvl_param\r\nNU_PORTA\t1\r\n"},
        {"value beyond 100 characters cut",
         "nm_param\tvl_param\r\nTX_URLSNAPSHOTDLINK\t"
         "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789XYZ\r\n",
         "nm_param\tvl_param\r\nTX_URLSNAPSHOTDLINK\t"
         "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQVPEquipParams params;
        params.setPortaServico(7000);  // must not survive the load
        params.setParams(q(c.text));
        EXPECT_EQ(params.Params(), q(c.expected));
    }
}

TEST(TextoDeParametros, CabecalhoInvertidoAlimentaAsPropriedades)
{
    TQVPEquipParams_Henry8X params;
    params.setParams(q("vl_param\tnm_param\r\n10.1.1.1\tNU_IPEQUIPAMENTO\r\n3005\tNU_PORTA\r\n"));
    EXPECT_EQ(params.IPEquipamento(), q("10.1.1.1"));
    EXPECT_EQ(params.Porta(), 3005);
    EXPECT_FALSE(params.Modificado());
}

// A set with content and one store behind it, to show that refused loads and stores
// change nothing.
class ConjuntoPreenchido : public ::testing::Test {
protected:
    void SetUp() override
    {
        params.setParams(q("nm_param\tvl_param\r\nNU_IPEQUIPAMENTO\t10.0.0.9\r\nNU_PORTA\t3002\r\n"));
        antes = params.Params();
    }

    void expectUnchanged()
    {
        EXPECT_EQ(params.Params(), antes);
        EXPECT_FALSE(params.Modificado());
    }

    TQVPEquipParams_Henry8X params;
    QString antes;
};

TEST_F(ConjuntoPreenchido, TextoEmBrancoNaoMudaNada)
{
    for (const char* text : {"", " ", "\r\n\r\n", "\t \n", "\x01"}) {
        SCOPED_TRACE(text);
        params.setParams(q(text));
        expectUnchanged();
    }
}

TEST_F(ConjuntoPreenchido, LinhaComOutroNumeroDeCamposDeixaOConjuntoComoEstava)
{
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"line with one field", "nm_param\tvl_param\r\nNU_ACAO\t1\r\nNU_PORTA\r\nTP_MODOTRABALHO\t0\r\n"},
        {"value holding a TAB", "nm_param\tvl_param\r\nTX_URLSNAPSHOTDLINK\thttp://a\tb\r\n"},
        {"blank line between rows", "nm_param\tvl_param\r\nNU_ACAO\t1\r\n\r\nNU_PORTA\t9\r\n"},
        {"bad first row", "nm_param\tvl_param\r\nNU_PORTA 3000\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(params.setParams(q(c.text)), EquipParamsError);
        expectUnchanged();
        EXPECT_EQ(params.Porta(), 3002);
    }
}

TEST_F(ConjuntoPreenchido, ValorQueOTextoNaoCarregariaERecusado)
{
    const QString longa = q("http://camera/") + QString(87, u'x');  // 101 characters
    ASSERT_EQ(longa.size(), 101);
    struct Case {
        const char* name;
        std::function<void(TQVPEquipParams_Henry8X&)> store;
        const char* message;
    };
    const Case cases[] = {
        {"TAB", [](auto& p) { p.setIPEquipamento(q("10.0.0.1\tX")); },
         "O valor do parâmetro \"NU_IPEQUIPAMENTO\" não pode conter tabulação nem quebra de linha."},
        {"CR", [](auto& p) { p.setURLSnapShotDLink(q("http://a\rNU_PORTA\t1")); },
         "O valor do parâmetro \"TX_URLSNAPSHOTDLINK\" não pode conter tabulação nem quebra de linha."},
        {"LF", [](auto& p) { p.setURLSnapShotDLink(q("http://a\n")); },
         "O valor do parâmetro \"TX_URLSNAPSHOTDLINK\" não pode conter tabulação nem quebra de linha."},
        {"101 characters", [&](auto& p) { p.setURLSnapShotDLink(longa); },
         "O valor do parâmetro \"TX_URLSNAPSHOTDLINK\" tem 101 caracteres; o máximo é 100."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.store(params);
            ADD_FAILURE() << "value accepted";
        } catch (const EquipParamsError& e) {
            EXPECT_EQ(e.text(), q(c.message));
        }
        expectUnchanged();
    }
}

TEST(ParametrosGertecG2, ValorComQuebraDeLinhaERecusado)
{
    TQVPEquipParams_GertecBuscaPrecoG2 params;
    EXPECT_THROW(params.setLayoutCartaoMoto(q("N\r\nNU_ACAO\t1")), EquipParamsError);
    EXPECT_EQ(params.Params(), q("nm_param\tvl_param\r\n"));
}

TEST(ParametrosHenry8X, UrlDeCemCaracteresAtravessaOTextoInteira)
{
    const QString url = q("http://camera.local/") + QString(80, u'u');
    ASSERT_EQ(url.size(), TQVPEquipParams::kMaxParamLength);
    TQVPEquipParams_Henry8X origem;
    origem.setURLSnapShotDLink(url);
    TQVPEquipParams_Henry8X destino;
    destino.setParams(origem.Params());
    EXPECT_EQ(destino.URLSnapShotDLink(), url);
}

TEST(ParametrosHenry8X, Modificado)
{
    struct Case {
        const char* name;
        std::function<void(TQVPEquipParams_Henry8X&)> action;
        bool modificado;
    };
    const Case cases[] = {
        {"nothing done", [](auto&) {}, false},
        {"text loaded", [](auto& p) { p.setParams(q("nm_param\tvl_param\r\nNU_PORTA\t1\r\n")); }, false},
        {"present parameter read",
         [](auto& p) {
             p.setParams(q("nm_param\tvl_param\r\nNU_PORTA\t1\r\n"));
             p.Porta();
         },
         false},
        {"missing parameter read", [](auto& p) { p.Porta(); }, true},
        {"missing text parameter read", [](auto& p) { p.URLSnapShotDLink(); }, true},
        {"validity read", [](auto& p) { p.TempoValidade(); }, false},
        {"validity written", [](auto& p) { p.setTempoValidade(10); }, true},
        {"same value stored again",
         [](auto& p) {
             p.setParams(q("nm_param\tvl_param\r\nNU_PORTA\t1\r\n"));
             p.setPorta(1);
         },
         true},
        {"refused store",
         [](auto& p) {
             try {
                 p.setIPEquipamento(q("a\tb"));
             } catch (const EquipParamsError&) {
             }
         },
         false},
        {"store then load",
         [](auto& p) {
             p.setPorta(5);
             p.setParams(q("nm_param\tvl_param\r\n"));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQVPEquipParams_Henry8X params;
        c.action(params);
        EXPECT_EQ(params.Modificado(), c.modificado);
    }
}

TEST(ParametrosComuns, PortaServicoLidaDoTexto)
{
    struct Case {
        const char* name;
        const char* text;
        std::optional<int> portaServico;  // nullopt: conversion error
    };
    const Case cases[] = {
        {"stored port", "nm_param\tvl_param\r\nNU_PORTASERVICO\t6001\r\n", 6001},
        {"zero keeps the port closed", "nm_param\tvl_param\r\nNU_PORTASERVICO\t0\r\n", 0},
        {"missing gives the default", "nm_param\tvl_param\r\nNU_PORTA\t1\r\n", 6000},
        {"empty value", "nm_param\tvl_param\r\nNU_PORTASERVICO\t\r\n", std::nullopt},
        {"not a number", "nm_param\tvl_param\r\nNU_PORTASERVICO\t60OO\r\n", std::nullopt},
        {"name in another case is another parameter", "nm_param\tvl_param\r\nnu_portaservico\tx\r\n", 6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQVPEquipParams params;
        params.setParams(q(c.text));
        EXPECT_EQ(orConversionError([&] { return params.PortaServico(); }), c.portaServico);
    }
}

TEST(ParametrosComuns, PortaServicoGravadaVaiParaOTexto)
{
    TQVPEquipParams params;
    params.setPortaServico(-1);
    EXPECT_EQ(params.Params(), q("nm_param\tvl_param\r\nNU_PORTASERVICO\t-1\r\n"));
    EXPECT_EQ(params.PortaServico(), -1);
}

TEST(ParametrosHenry8X, TempoValidadeIgnoraOValorGuardado)
{
    TQVPEquipParams_Henry8X params;
    params.setParams(q("nm_param\tvl_param\r\nNU_TEMPOVALIDADE\t45\r\n"));
    EXPECT_EQ(params.TempoValidade(), 10);
    params.setTempoValidade(30);
    EXPECT_EQ(params.TempoValidade(), 10);
    EXPECT_EQ(params.Params(), q("nm_param\tvl_param\r\nNU_TEMPOVALIDADE\t30\r\n"));
}

}  // namespace

namespace {

// Lanes are told apart by address: the Gertec set carries it under the Henry 8X name.
TEST(ParametrosGertecG2, EnderecoViajaNoMesmoNomeDoHenry8X)
{
    qv::TQVPEquipParams_Henry8X henry;
    henry.setIPEquipamento(QStringLiteral("10.0.0.7"));
    qv::TQVPEquipParams_GertecBuscaPrecoG2 herdado;
    herdado.setParams(henry.Params());
    EXPECT_EQ(herdado.IPEquipamento(), QStringLiteral("10.0.0.7"));

    qv::TQVPEquipParams_GertecBuscaPrecoG2 novo;
    EXPECT_EQ(novo.IPEquipamento(), QString());
    novo.setIPEquipamento(QStringLiteral("10.0.0.9"));
    EXPECT_TRUE(novo.Params().contains(QStringLiteral("\r\nNU_IPEQUIPAMENTO\t10.0.0.9\r\n")));
    EXPECT_THROW(novo.setIPEquipamento(QStringLiteral("10.0.0.9\n")), qv::EquipParamsError);
}

}  // namespace
