#include "platform/ui/qt/qt_message_presenter.h"

#include "platform/ui/dialog_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>

#include <utility>
#include <vector>

namespace qv::ui {
namespace {

struct ButtonSpec {
    QMessageBox::StandardButton standard;
    int modalResult;
};

ButtonSpec specOf(DialogText button)
{
    switch (button) {
    case DialogText::Yes: return {QMessageBox::Yes, mrYes};
    case DialogText::No: return {QMessageBox::No, mrNo};
    case DialogText::Ok: return {QMessageBox::Ok, mrOk};
    case DialogText::Cancel: return {QMessageBox::Cancel, mrCancel};
    case DialogText::Abort: return {QMessageBox::Abort, mrAbort};
    case DialogText::Retry: return {QMessageBox::Retry, mrRetry};
    case DialogText::Ignore: return {QMessageBox::Ignore, mrIgnore};
    default: return {QMessageBox::NoButton, mrNone};
    }
}

QMessageBox::Icon iconOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Plain: return QMessageBox::NoIcon;
    case MsgKind::Information: return QMessageBox::Information;
    case MsgKind::Confirmation: return QMessageBox::Question;
    case MsgKind::Error: return QMessageBox::Critical;
    case MsgKind::Warning: return QMessageBox::Warning;
    }
    return QMessageBox::NoIcon;
}

QString captionFor(const MessageRequest& request)
{
    if (!request.caption.isEmpty()) return request.caption;
    if (const auto caption = captionOf(request.kind)) return dialogText(*caption);
    return QGuiApplication::applicationDisplayName();
}

int runBox(const MessageRequest& request)
{
    QMessageBox box(iconOf(request.kind), captionFor(request), request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    std::vector<std::pair<QAbstractButton*, int>> answers;
    for (const DialogText id : buttonsOf(request.buttons)) {
        const ButtonSpec spec = specOf(id);
        QAbstractButton* button = box.addButton(spec.standard);
        button->setText(dialogText(id));
        answers.emplace_back(button, spec.modalResult);
    }
    const int padrao = defaultAnswer(request);
    for (const auto& [button, result] : answers)
        if (result == padrao) box.setDefaultButton(qobject_cast<QPushButton*>(button));
    box.exec();
    for (const auto& [button, result] : answers)
        if (box.clickedButton() == button) return result;
    return mrCancel;  // closed without a button, as a closed window answers
}

}  // namespace

int QtMessagePresenter::show(const MessageRequest& request)
{
    // Without a widget application no box can open: answer as nobody pressed anything.
    QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return defaultAnswer(request);
    if (QThread::currentThread() == app->thread()) return runBox(request);
    int result = mrNone;
    QMetaObject::invokeMethod(app, [&] { result = runBox(request); }, Qt::BlockingQueuedConnection);
    return result;
}

}  // namespace qv::ui
