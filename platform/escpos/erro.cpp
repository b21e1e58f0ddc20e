#include "platform/escpos/erro.h"

namespace qv::escpos {

ErroImpressora::ErroImpressora(const QString& texto) : std::runtime_error(texto.toStdString()), m_texto(texto) {}

}  // namespace qv::escpos
