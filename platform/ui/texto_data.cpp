#include "platform/ui/texto_data.h"

#include <QRegularExpression>

namespace qv::ui {
namespace {

constexpr int kPrimeiroAno = 1900;
constexpr int kUltimoAno = 2099;

// A two-digit year in the hundred years that start 49 years before the reference year.
int anoCompleto(int ano, qsizetype digitos, int anoReferencia)
{
    if (digitos != 2) return ano;
    const int primeiro = anoReferencia - 49;
    const int seculo = primeiro - primeiro % 100;
    return seculo + ano < primeiro ? seculo + 100 + ano : seculo + ano;
}

std::optional<QDate> dataDe(int dia, int mes, int ano)
{
    const QDate data(ano, mes, dia);
    if (!data.isValid() || ano < kPrimeiroAno || ano > kUltimoAno) return std::nullopt;
    return data;
}

std::optional<QDate> dataTexto(QStringView texto, int anoReferencia)
{
    static const QRegularExpression comSeparador(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})$"));
    static const QRegularExpression soDigitos(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
    auto m = comSeparador.match(texto.toString());
    if (!m.hasMatch()) m = soDigitos.match(texto.toString());
    if (!m.hasMatch()) return std::nullopt;
    return dataDe(m.capturedView(1).toInt(), m.capturedView(2).toInt(),
                  anoCompleto(m.capturedView(3).toInt(), m.capturedView(3).size(), anoReferencia));
}

std::optional<QTime> horaTexto(QStringView texto)
{
    if (texto.isEmpty()) return QTime(0, 0);
    static const QRegularExpression comSeparador(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    static const QRegularExpression soDigitos(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2})?$"));
    auto m = comSeparador.match(texto.toString());
    if (!m.hasMatch()) m = soDigitos.match(texto.toString());
    if (!m.hasMatch()) return std::nullopt;
    const QTime hora(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    if (!hora.isValid()) return std::nullopt;
    return hora;
}

}  // namespace

TextoLido<QDate> lerData(QStringView texto) { return lerData(texto, QDate::currentDate().year()); }

TextoLido<QDate> lerData(QStringView texto, int anoReferencia)
{
    const QStringView t = texto.trimmed();
    if (t.isEmpty()) return {true, std::nullopt};
    return {false, dataTexto(t, anoReferencia)};
}

TextoLido<QDateTime> lerDataHora(QStringView texto) { return lerDataHora(texto, QDate::currentDate().year()); }

TextoLido<QDateTime> lerDataHora(QStringView texto, int anoReferencia)
{
    const QStringView t = texto.trimmed();
    if (t.isEmpty()) return {true, std::nullopt};
    // The date ends at the first blank; digits only: its first eight digits.
    qsizetype fim = t.indexOf(u' ');
    if (fim < 0) fim = t.size() > 8 && !t.contains(u'/') ? 8 : t.size();
    const auto data = dataTexto(t.left(fim), anoReferencia);
    const auto hora = horaTexto(t.mid(fim).trimmed());
    if (!data || !hora) return {false, std::nullopt};
    return {false, QDateTime(*data, *hora)};
}

QString textoDataInvalida(const QString& campo, const QString& texto, const QString& formato)
{
    return QStringLiteral("Data inválida no campo \"%1\": %2 (use o formato %3).").arg(campo, texto.trimmed(), formato);
}

QString formatarData(const QDate& data) { return data.toString(QStringLiteral("dd/MM/yyyy")); }

QString formatarDataHora(const QDateTime& dataHora) { return dataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm")); }

}  // namespace qv::ui
