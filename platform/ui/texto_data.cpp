#include "platform/ui/texto_data.h"

#include <QRegularExpression>

namespace qv::ui {
namespace {

// Years typed with two digits are of this century.
int anoCompleto(int ano, qsizetype digitos) { return digitos == 2 ? 2000 + ano : ano; }

std::optional<QDate> dataDe(int dia, int mes, int ano)
{
    const QDate data(ano, mes, dia);
    if (!data.isValid() || ano < 1900) return std::nullopt;
    return data;
}

std::optional<QDate> dataTexto(QStringView texto)
{
    static const QRegularExpression comSeparador(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})$"));
    static const QRegularExpression soDigitos(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
    auto m = comSeparador.match(texto.toString());
    if (!m.hasMatch()) m = soDigitos.match(texto.toString());
    if (!m.hasMatch()) return std::nullopt;
    return dataDe(m.capturedView(1).toInt(), m.capturedView(2).toInt(),
                  anoCompleto(m.capturedView(3).toInt(), m.capturedView(3).size()));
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

TextoLido<QDate> lerData(QStringView texto)
{
    const QStringView t = texto.trimmed();
    if (t.isEmpty()) return {true, std::nullopt};
    return {false, dataTexto(t)};
}

TextoLido<QDateTime> lerDataHora(QStringView texto)
{
    const QStringView t = texto.trimmed();
    if (t.isEmpty()) return {true, std::nullopt};
    // The date ends at the first blank; digits only: its first eight digits.
    qsizetype fim = t.indexOf(u' ');
    if (fim < 0) fim = t.size() > 8 && !t.contains(u'/') ? 8 : t.size();
    const auto data = dataTexto(t.left(fim));
    const auto hora = horaTexto(t.mid(fim).trimmed());
    if (!data || !hora) return {false, std::nullopt};
    return {false, QDateTime(*data, *hora)};
}

QString formatarData(const QDate& data) { return data.toString(QStringLiteral("dd/MM/yyyy")); }

QString formatarDataHora(const QDateTime& dataHora) { return dataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm")); }

}  // namespace qv::ui
