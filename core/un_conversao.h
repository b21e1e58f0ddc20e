#pragma once
// The platform's text-to-number and text-to-boolean rule, shared by the settings getters
// and the equipment parameter sets so that a value reads the same wherever it is stored.

#include "platform/error/error_text.h"

#include <QString>

#include <cstdint>
#include <optional>


namespace qv {

// A text that is not the number or truth value a caller asked for.
class ConversionError : public TextError {
public:
    using TextError::TextError;
};

// A row key handed over as text: a whole number, blanks around it ignored; none when the
// text is blank or not one.
std::optional<std::int64_t> textToKey(const QString& text);

// A whole decimal number: an optional sign and ASCII digits, nothing else (no blanks, no
// hexadecimal), within 32 bits. Throws ConversionError otherwise.
int textToInteger(const QString& text);

// "TRUE" or "FALSE" in any case, or a whole decimal number (0 false, any other true, of
// any length). Throws ConversionError otherwise.
bool textToBoolean(const QString& text);

}  // namespace qv
