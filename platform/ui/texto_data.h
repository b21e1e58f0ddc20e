#pragma once
// Dates as an operator types them: "17/12/2027", "17122027", "1/2/2027", "17/12/27", with a
// time after a blank for a date and time ("17/12/2027 14:30", "17122027 1430").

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
// The time may be left out (midnight); seconds are taken when typed.
TextoLido<QDateTime> lerDataHora(QStringView texto);

// "dd/MM/yyyy" and "dd/MM/yyyy HH:mm".
QString formatarData(const QDate& data);
QString formatarDataHora(const QDateTime& dataHora);

}  // namespace qv::ui
