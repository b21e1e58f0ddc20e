#pragma once
// The text of a failure as the programs log and show it, whatever was thrown.

#include <QString>

#include <exception>
#include <stdexcept>

namespace qv {

// A failure that carries its text as the user reads it; what() holds the same text in UTF-8.
class TextError : public std::runtime_error {
public:
    explicit TextError(const QString& text);
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// TextError::text(), else what() read as UTF-8.
QString errorText(const std::exception& error);
// The same for a caught failure; "Erro desconhecido" when it is not a std::exception, and
// empty when there is none.
QString errorText(const std::exception_ptr& failure);

}  // namespace qv
