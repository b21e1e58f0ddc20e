#pragma once
// Captions and button texts of the standard message boxes, process-wide. They start as the
// platform's own English texts; the programs switch them to Portuguese at start-up, and the
// message-box presenter reads them each time it builds a box.

#include "platform/ui/msgbox.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace qv::ui {

enum class DialogText {
    Yes, No, Warning, Error, Information, Confirm, Ok, Cancel, HelpButton, Help,
    Abort, Retry, Ignore, All, NoToAll, YesToAll, Close,
};

// The platform's own text ("&Yes", "Warning", ...).
QString standardDialogText(DialogText id);

// The text in force.
QString dialogText(DialogText id);
void setDialogText(DialogText id, const QString& text);
// Back to the platform's texts.
void resetDialogTexts();

// The programs' own texts: only these entries change, the others keep the platform's.
const std::vector<std::pair<DialogText, QString>>& portugueseDialogTexts();
void applyPortugueseDialogTexts();

// The caption of a box of that kind; nothing for a plain box, which shows the program title.
std::optional<DialogText> captionOf(MsgKind kind);
// The buttons of a set, in the order shown; the first is the default.
std::vector<DialogText> buttonsOf(MsgButtons buttons);

}  // namespace qv::ui
