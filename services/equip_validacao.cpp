#include "services/equip_validacao.h"

#include "services/un_QVPEquipParams.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace qv {

namespace {

// A whole decimal number without sign or blanks, within [minimo, maximo].
std::optional<int> inteiroNaFaixa(const QString& texto, int minimo, int maximo)
{
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,9}$"));
    if (!digitos.match(texto).hasMatch()) return std::nullopt;
    const int valor = texto.toInt();
    if (valor < minimo || valor > maximo) return std::nullopt;
    return valor;
}

bool ipv4(const QString& texto)
{
    const QStringList partes = texto.split(QLatin1Char('.'));
    if (partes.size() != 4) return false;
    return std::all_of(partes.cbegin(), partes.cend(), [](const QString& parte) {
        return parte.size() <= 3 && inteiroNaFaixa(parte, 0, 255).has_value();
    });
}

bool nomeHost(const QString& texto)
{
    static const QRegularExpression rotulo(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    if (texto.isEmpty() || texto.size() > 253) return false;
    const QStringList rotulos = texto.split(QLatin1Char('.'));
    // All-numeric names are meant as addresses.
    if (std::all_of(rotulos.cbegin(), rotulos.cend(),
                    [](const QString& r) { return inteiroNaFaixa(r, 0, 999999999).has_value(); }))
        return false;
    return std::all_of(rotulos.cbegin(), rotulos.cend(),
                       [](const QString& r) { return rotulo.match(r).hasMatch(); });
}

}  // namespace

TRecusaCampo validarTextoParametro(const QString& rotulo, const QString& texto)
{
    if (texto.contains(QLatin1Char('\t')) || texto.contains(QLatin1Char('\r')) || texto.contains(QLatin1Char('\n')))
        return QStringLiteral("O campo \"%1\" não pode conter tabulação nem quebra de linha.").arg(rotulo);
    if (texto.size() > TQVPEquipParams::kMaxParamLength)
        return QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres.")
            .arg(rotulo)
            .arg(TQVPEquipParams::kMaxParamLength);
    return std::nullopt;
}

TRecusaCampo validarEnderecoEquipamento(const QString& texto)
{
    if (ipv4(texto) || nomeHost(texto)) return std::nullopt;
    return QStringLiteral("Informe no campo \"IP:\" um endereço IP ou um nome de máquina, sem espaços.");
}

TRecusaCampo validarPortaEquipamento(const QString& texto)
{
    if (inteiroNaFaixa(texto, 1, 65535)) return std::nullopt;
    return QStringLiteral("A porta do equipamento deve ser um número inteiro de 1 a 65535.");
}

TRecusaCampo validarPortaServico(const QString& texto, std::span<const int> portasOutrosEquipamentos)
{
    const std::optional<int> porta = inteiroNaFaixa(texto, 0, 65535);
    if (!porta)
        return QStringLiteral("A porta do serviço deve ser um número inteiro de 0 a 65535 (0 = nenhuma).");
    if (*porta != 0 && std::find(portasOutrosEquipamentos.begin(), portasOutrosEquipamentos.end(), *porta) !=
                           portasOutrosEquipamentos.end())
        return QStringLiteral("A porta do serviço %1 já é usada por outro equipamento ativo.").arg(*porta);
    return std::nullopt;
}

TRecusaCampo validarNumeroLeitora(const QString& rotulo, const QString& texto)
{
    if (inteiroNaFaixa(texto, 0, 999999999)) return std::nullopt;
    return QStringLiteral("O campo \"%1\" deve ser um número inteiro maior ou igual a zero.").arg(rotulo);
}

TRecusaCampo validarUrlSnapShot(const QString& texto)
{
    if (texto.isEmpty()) return std::nullopt;
    if (texto.size() > TQVPEquipParams::kMaxParamLength)
        return QStringLiteral("A URL SnapShot aceita no máximo %1 caracteres.").arg(TQVPEquipParams::kMaxParamLength);
    const QUrl url(texto, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")) ||
        url.host().isEmpty() || texto.contains(QLatin1Char(' ')))
        return QStringLiteral("A URL SnapShot deve ficar vazia ou começar por http:// ou https://.");
    return std::nullopt;
}

}  // namespace qv
