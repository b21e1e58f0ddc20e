#pragma once
// The one error of the receipt printer: a port that cannot be opened or written in time,
// an inactive printer asked to print, a print job refused.

#include <QString>

#include <stdexcept>

namespace qv::escpos {

class ErroImpressora : public std::runtime_error {
public:
    explicit ErroImpressora(const QString& texto);
    const QString& texto() const { return m_texto; }

private:
    QString m_texto;
};

}  // namespace qv::escpos
