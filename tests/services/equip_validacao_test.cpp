#include "services/equip_validacao.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using qv::TRecusaCampo;

struct Caso {
    const char* nome;
    std::function<TRecusaCampo(const QString&)> validar;
    QString texto;
    bool aceito;
};

const std::vector<int> kOutrasPortas{6000, 6001};

TRecusaCampo endereco(const QString& t) { return qv::validarEnderecoEquipamento(t); }
TRecusaCampo porta(const QString& t) { return qv::validarPortaEquipamento(t); }
TRecusaCampo portaServico(const QString& t) { return qv::validarPortaServico(t, kOutrasPortas); }
TRecusaCampo leitora(const QString& t) { return qv::validarNumeroLeitora(QStringLiteral("Leitora Rotativo:"), t); }
TRecusaCampo url(const QString& t) { return qv::validarUrlSnapShot(t); }
TRecusaCampo textoLivre(const QString& t) { return qv::validarTextoParametro(QStringLiteral("Cartão Carro:"), t); }

TEST(ValidacaoCamposEquipamento, AceitaSoOQueOEquipamentoEOTextoPodemUsar)
{
    const QString longo101 = QStringLiteral("http://cam/") + QString(90, QLatin1Char('a'));
    const QString longo100 = longo101.left(100);
    const Caso casos[] = {
        {"ip", endereco, QStringLiteral("192.168.0.200"), true},
        {"ip zeros", endereco, QStringLiteral("0.0.0.0"), true},
        {"host", endereco, QStringLiteral("cancela-01.patio.local"), true},
        {"host simples", endereco, QStringLiteral("henry8x"), true},
        {"ip octeto acima de 255", endereco, QStringLiteral("192.168.0.256"), false},
        {"ip incompleto", endereco, QStringLiteral("192.168.0"), false},
        {"ip com espaço", endereco, QStringLiteral("192.168.0.1 "), false},
        {"host com espaço", endereco, QStringLiteral("cancela 01"), false},
        {"host hífen na ponta", endereco, QStringLiteral("-cancela"), false},
        {"host ponto duplo", endereco, QStringLiteral("a..b"), false},
        {"vazio", endereco, QString(), false},
        {"porta mínima", porta, QStringLiteral("1"), true},
        {"porta máxima", porta, QStringLiteral("65535"), true},
        {"porta zero", porta, QStringLiteral("0"), false},
        {"porta acima", porta, QStringLiteral("65536"), false},
        {"porta negativa", porta, QStringLiteral("-1"), false},
        {"porta com letra", porta, QStringLiteral("30a0"), false},
        {"porta com espaço", porta, QStringLiteral(" 3000"), false},
        {"porta vazia", porta, QString(), false},
        {"serviço nenhum", portaServico, QStringLiteral("0"), true},
        {"serviço livre", portaServico, QStringLiteral("6002"), true},
        {"serviço máximo", portaServico, QStringLiteral("65535"), true},
        {"serviço de outro equipamento", portaServico, QStringLiteral("6001"), false},
        {"serviço acima", portaServico, QStringLiteral("70000"), false},
        {"serviço decimal", portaServico, QStringLiteral("60.5"), false},
        {"leitora zero", leitora, QStringLiteral("0"), true},
        {"leitora três", leitora, QStringLiteral("3"), true},
        {"leitora negativa", leitora, QStringLiteral("-3"), false},
        {"leitora fracionária", leitora, QStringLiteral("1,5"), false},
        {"leitora vazia", leitora, QString(), false},
        {"url vazia", url, QString(), true},
        {"url http", url, QStringLiteral("http://10.0.0.5/image/jpeg.cgi"), true},
        {"url https", url, QStringLiteral("HTTPS://camera.local:8443/snap"), true},
        {"url de 100", url, longo100, true},
        {"url de 101", url, longo101, false},
        {"url ftp", url, QStringLiteral("ftp://camera/snap"), false},
        {"url sem esquema", url, QStringLiteral("camera/snap"), false},
        {"url com espaço", url, QStringLiteral("http://camera/snap 1"), false},
        {"url com quebra", url, QStringLiteral("http://camera/snap\r\n"), false},
        {"texto comum", textoLivre, QStringLiteral("N"), true},
        {"texto de 100", textoLivre, QString(100, QLatin1Char('x')), true},
        {"texto de 101", textoLivre, QString(101, QLatin1Char('x')), false},
        {"texto com tab", textoLivre, QStringLiteral("A\tB"), false},
        {"texto com LF", textoLivre, QStringLiteral("A\nB"), false},
        {"texto com CR", textoLivre, QStringLiteral("A\rB"), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TRecusaCampo recusa = c.validar(c.texto);
        EXPECT_EQ(!recusa.has_value(), c.aceito);
        if (recusa) {
            EXPECT_FALSE(recusa->isEmpty());
        }
    }
}

TEST(ValidacaoCamposEquipamento, MensagemDizOQueEstaErrado)
{
    EXPECT_EQ(*qv::validarPortaServico(QStringLiteral("6001"), kOutrasPortas),
              QStringLiteral("A porta do serviço 6001 já é usada por outro equipamento ativo."));
    EXPECT_EQ(*qv::validarNumeroLeitora(QStringLiteral("Leitora Credenciado:"), QStringLiteral("x")),
              QStringLiteral("O campo \"Leitora Credenciado:\" deve ser um número inteiro maior ou igual a zero."));
}

}  // namespace
