#pragma once
// The one error of the receipt printer: a port that cannot be opened or written in time,
// an inactive printer asked to print, a print job refused.

#include "platform/error/error_text.h"

#include <QString>

namespace qv::escpos {

class ErroImpressora : public qv::TextError {
public:
    using qv::TextError::TextError;
    const QString& texto() const { return text(); }
};

}  // namespace qv::escpos
