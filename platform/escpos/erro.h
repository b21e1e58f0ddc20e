#pragma once
// The one error of the receipt printer: a port that cannot be opened or written in time,
// an inactive printer asked to print, a print job refused or not confirmed by the printer.
// The text is what the operator reads; the detail keeps the system's own words for the log.

#include "platform/error/error_text.h"

#include <QString>

namespace qv::escpos {

class ErroImpressora : public qv::TextError {
public:
    explicit ErroImpressora(const QString& texto, QString detalhe = {})
        : qv::TextError(texto), m_detalhe(std::move(detalhe)) {}
    const QString& texto() const { return text(); }
    // The system's account of the failure; the text itself when there is none.
    const QString& detalhe() const { return m_detalhe.isEmpty() ? text() : m_detalhe; }

private:
    QString m_detalhe;
};

}  // namespace qv::escpos
