#include "platform/error/error_text.h"

namespace qv {

TextError::TextError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}

QString errorText(const std::exception& error)
{
    if (const auto* texto = dynamic_cast<const TextError*>(&error)) return texto->text();
    return QString::fromUtf8(error.what());
}

QString errorText(const std::exception_ptr& failure)
{
    if (!failure) return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return errorText(error);
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

}  // namespace qv
