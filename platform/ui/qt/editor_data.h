#pragma once
// The one date (or date and time) field of the programs: a line the operator types into
// with or without separators, blank meaning "no date", Tab leaving it like any other field,
// and a calendar (button or F4) that opens on the field's date, or on today.

#include "platform/ui/texto_data.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPointer>

#include <optional>
#include <utility>
#include <vector>

namespace qv::ui {

class EditorData : public QLineEdit {
    Q_OBJECT

public:
    enum class Tipo { Data, DataHora };

    explicit EditorData(QWidget* parent = nullptr, Tipo tipo = Tipo::Data);

    Tipo tipo() const { return m_tipo; }
    // Whether the text is blank or a valid value.
    bool valido() const;
    // The refusal of the text typed, naming the field by `rotulo`.
    QString textoInvalido(const QString& rotulo) const;
    // The value typed; none when blank or invalid.
    std::optional<QDate> data() const;
    std::optional<QDateTime> dataHora() const;
    // None blanks the field.
    void setData(const std::optional<QDate>& data);
    void setDataHora(const std::optional<QDateTime>& dataHora);

    // The calendar, while it is open.
    QCalendarWidget* calendario() const { return m_calendario.data(); }
    void abrirCalendario();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void normalizar();
    void escolher(const QDate& data);

    Tipo m_tipo;
    QPointer<QCalendarWidget> m_calendario;
};

// Checked before the fields' values are used: the first field whose text is no valid date is
// refused in a box that names it by its label, and takes the focus. True when every field is
// blank or valid.
bool datasValidas(const std::vector<std::pair<EditorData*, QString>>& campos);

}  // namespace qv::ui
