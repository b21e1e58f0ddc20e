#pragma once
// Message boxes of a program without a screen (the equipment daemon): the box's text goes to
// the text log and the box answers its first button, as if the operator had pressed it.

#include "platform/ui/msgbox.h"

#include <QString>

class TFuncoes;

class LogPresenter final : public qv::ui::MessagePresenter {
public:
    // The utility object must outlive the presenter.
    explicit LogPresenter(const TFuncoes& funcoes);
    int show(const qv::ui::MessageRequest& request) override;

private:
    void write(const QString& text) const;

    const TFuncoes& m_funcoes;
};
