#pragma once
// The window programs' message boxes: a QMessageBox with the icon of the kind, the caption
// and button texts in force (platform/ui/dialog_texts.h), the first button as default.

#include "platform/ui/msgbox.h"

namespace qv::ui {

class QtMessagePresenter final : public MessagePresenter {
public:
    // Runs the box on the GUI thread, waiting for it when called from another thread.
    int show(const MessageRequest& request) override;
};

}  // namespace qv::ui
