#pragma once
// An error met again and again (a port taken, a database that cannot be reached) written
// when it begins and when it ends, not at every attempt.

#include <QString>

#include <optional>

class TAvisoRepetido {
public:
    // True when this failure is new: the first one, or one with another text.
    bool falhou(const QString& texto);
    // True when a failure was pending and is now over.
    bool recuperou();
    bool emFalha() const { return m_texto.has_value(); }

private:
    std::optional<QString> m_texto;
};
