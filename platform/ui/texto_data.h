#pragma once
// Dates as an operator types them: "17/12/2027", "17122027", "1/2/2027", "17/12/27", with a
// time after a blank for a date and time ("17/12/2027 14:30", "17122027 1430"). A two-digit
// year is the one of the hundred years from 49 before to 50 after the reference year (the
// clock's unless given); years outside 1900 to 2099 are refused.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace qv::ui {

// What a typed text holds: nothing (blank), a value, or no valid value.
template <class T>
struct TextoLido {
    bool vazio = false;
    std::optional<T> valor;
    bool valido() const { return vazio || valor.has_value(); }
};

TextoLido<QDate> lerData(QStringView texto);
TextoLido<QDate> lerData(QStringView texto, int anoReferencia);
// The time may be left out (midnight); seconds are taken when typed.
TextoLido<QDateTime> lerDataHora(QStringView texto);
TextoLido<QDateTime> lerDataHora(QStringView texto, int anoReferencia);

// The refusal of a typed date, naming its field: `formato` is the one the field asks for.
QString textoDataInvalida(const QString& campo, const QString& texto, const QString& formato);

// "dd/MM/yyyy" and "dd/MM/yyyy HH:mm".
QString formatarData(const QDate& data);
QString formatarDataHora(const QDateTime& dataHora);

}  // namespace qv::ui
