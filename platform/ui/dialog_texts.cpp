#include "platform/ui/dialog_texts.h"

#include <array>
#include <mutex>

namespace qv::ui {
namespace {

constexpr std::size_t kCount = static_cast<std::size_t>(DialogText::Close) + 1;

const std::array<const char*, kCount> kStandard = {
    "&Yes", "&No", "Warning", "Error", "Information", "Confirm", "OK", "Cancel", "&Help", "Help",
    "&Abort", "&Retry", "&Ignore", "&All", "N&o to All", "Yes to &All", "&Close",
};

struct Texts {
    std::mutex mutex;
    std::array<QString, kCount> current;
    Texts() { reset(); }
    void reset()
    {
        for (std::size_t i = 0; i < kCount; ++i) current[i] = QString::fromUtf8(kStandard[i]);
    }
};

Texts& texts()
{
    static Texts t;
    return t;
}

std::size_t index(DialogText id)
{
    return static_cast<std::size_t>(id);
}

}  // namespace

QString standardDialogText(DialogText id)
{
    return QString::fromUtf8(kStandard[index(id)]);
}

QString dialogText(DialogText id)
{
    std::lock_guard lock(texts().mutex);
    return texts().current[index(id)];
}

void setDialogText(DialogText id, const QString& text)
{
    std::lock_guard lock(texts().mutex);
    texts().current[index(id)] = text;
}

void resetDialogTexts()
{
    std::lock_guard lock(texts().mutex);
    texts().reset();
}

const std::vector<std::pair<DialogText, QString>>& portugueseDialogTexts()
{
    static const std::vector<std::pair<DialogText, QString>> table = {
        {DialogText::Yes, QStringLiteral("&Sim")},
        {DialogText::No, QStringLiteral("&Não")},
        {DialogText::Warning, QStringLiteral("Atenção")},
        {DialogText::Error, QStringLiteral("Erro")},
        {DialogText::Information, QStringLiteral("Information")},
        {DialogText::Confirm, QStringLiteral("Confirm")},
        {DialogText::Ok, QStringLiteral("OK")},
        {DialogText::Cancel, QStringLiteral("Cancelar")},
        {DialogText::HelpButton, QStringLiteral("&Ajuda")},
        {DialogText::Help, QStringLiteral("Ajuda")},
        {DialogText::Abort, QStringLiteral("&Abortar")},
        {DialogText::Retry, QStringLiteral("&Repetir")},
        {DialogText::Ignore, QStringLiteral("&Ignorar")},
        {DialogText::All, QStringLiteral("&Tudo")},
        {DialogText::NoToAll, QStringLiteral("N&ao para Tudo")},
        {DialogText::YesToAll, QStringLiteral("Sim para &Tudo")},
        {DialogText::Close, QStringLiteral("&Fechar")},
    };
    return table;
}

void applyPortugueseDialogTexts()
{
    for (const auto& [id, text] : portugueseDialogTexts()) setDialogText(id, text);
}

std::optional<DialogText> captionOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Plain: return std::nullopt;
    case MsgKind::Information: return DialogText::Information;
    case MsgKind::Confirmation: return DialogText::Confirm;
    case MsgKind::Error: return DialogText::Error;
    case MsgKind::Warning: return DialogText::Warning;
    }
    return std::nullopt;
}

std::vector<DialogText> buttonsOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return {DialogText::Ok};
    case MsgButtons::YesNo: return {DialogText::Yes, DialogText::No};
    case MsgButtons::OkCancel: return {DialogText::Ok, DialogText::Cancel};
    case MsgButtons::AbortRetryIgnore: return {DialogText::Abort, DialogText::Retry, DialogText::Ignore};
    }
    return {};
}

}  // namespace qv::ui
