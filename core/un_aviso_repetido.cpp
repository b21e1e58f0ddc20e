#include "core/un_aviso_repetido.h"

#include <utility>

bool TAvisoRepetido::falhou(const QString& texto)
{
    const bool novo = !m_texto || *m_texto != texto;
    m_texto = texto;
    return novo;
}

bool TAvisoRepetido::recuperou()
{
    return std::exchange(m_texto, std::nullopt).has_value();
}
