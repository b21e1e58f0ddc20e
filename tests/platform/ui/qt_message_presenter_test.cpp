#include "platform/ui/qt/qt_message_presenter.h"

#include "platform/ui/dialog_texts.h"
#include "tests/support/widget_app.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace qv::ui;

struct SeenBox {
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    QString text;
    QThread* thread = nullptr;
};

// Waits for the next message box, records it and hands it to `act`, which must close it.
void onNextBox(SeenBox& seen, std::function<void(QMessageBox&)> act)
{
    auto* poll = new QTimer(&qv::test::widgetApp());  // deleted once it has handled a box
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, act = std::move(act)] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            poll->stop();
            poll->deleteLater();
            seen.caption = box->windowTitle();
            seen.icon = box->icon();
            seen.text = box->text();
            seen.thread = box->thread();
            for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
            seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            act(*box);
            return;
        }
    });
    poll->start(5);
}

// Clicks the button with that text, or the first one so that the box never stays open.
std::function<void(QMessageBox&)> click(const QString& text)
{
    return [text](QMessageBox& box) {
        for (QAbstractButton* b : box.buttons())
            if (b->text() == text) return b->click();
        ADD_FAILURE() << "no button " << text.toStdString();
        box.buttons().front()->click();
    };
}

class QtPresenter : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::test::widgetApp();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Quadrivo"));
        applyPortugueseDialogTexts();
    }
    void TearDown() override { resetDialogTexts(); }
    QtMessagePresenter presenter;
};

TEST_F(QtPresenter, ShowsPortugueseButtonsAndAnswersThePressedOne)
{
    struct Case {
        const char* name;
        MsgKind kind;
        MsgButtons buttons;
        QString caption;
        QMessageBox::Icon icon;
        QStringList texts;
        QString pressed;
        int answer;
    };
    const Case cases[] = {
        {"plain box: program title", MsgKind::Plain, MsgButtons::Ok, "Quadrivo", QMessageBox::NoIcon, {"OK"}, "OK", mrOk},
        {"information", MsgKind::Information, MsgButtons::YesNo, "Information", QMessageBox::Information,
         {"&Sim", "&Não"}, "&Sim", mrYes},
        {"confirmation", MsgKind::Confirmation, MsgButtons::YesNo, "Confirm", QMessageBox::Question,
         {"&Sim", "&Não"}, "&Não", mrNo},
        {"error", MsgKind::Error, MsgButtons::OkCancel, "Erro", QMessageBox::Critical, {"OK", "Cancelar"},
         "Cancelar", mrCancel},
        {"warning", MsgKind::Warning, MsgButtons::AbortRetryIgnore, "Atenção", QMessageBox::Warning,
         {"&Abortar", "&Repetir", "&Ignorar"}, "&Repetir", mrRetry},
        {"ignore", MsgKind::Warning, MsgButtons::AbortRetryIgnore, "Atenção", QMessageBox::Warning,
         {"&Abortar", "&Repetir", "&Ignorar"}, "&Ignorar", mrIgnore},
        {"abort", MsgKind::Error, MsgButtons::AbortRetryIgnore, "Erro", QMessageBox::Critical,
         {"&Abortar", "&Repetir", "&Ignorar"}, "&Abortar", mrAbort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeenBox seen;
        onNextBox(seen, click(c.pressed));
        const QString text = QStringLiteral("Deseja continuar?");
        EXPECT_EQ(presenter.show({c.kind, c.buttons, {}, text}), c.answer);
        EXPECT_EQ(seen.caption, c.caption);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.text, text);
        QStringList shown = seen.buttons;
        QStringList expected = c.texts;
        shown.sort();
        expected.sort();
        EXPECT_EQ(shown, expected);  // the order on screen is the platform's
        EXPECT_EQ(seen.defaultButton, c.texts.front());
    }
}

TEST_F(QtPresenter, ExplicitCaptionAndTextsInForceAtShowTime)
{
    resetDialogTexts();
    SeenBox seen;
    onNextBox(seen, click(QStringLiteral("&Yes")));
    EXPECT_EQ(presenter.show({MsgKind::Error, MsgButtons::YesNo, QStringLiteral("Caixa"), QStringLiteral("x")}), mrYes);
    EXPECT_EQ(seen.caption, QStringLiteral("Caixa"));
    seen.buttons.sort();
    EXPECT_EQ(seen.buttons, (QStringList{"&No", "&Yes"}));
}

TEST_F(QtPresenter, EscapeOnAQuestionAnswersNo)
{
    SeenBox seen;
    onNextBox(seen, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(presenter.show({MsgKind::Confirmation, MsgButtons::YesNo, {}, QStringLiteral("x")}), mrNo);
}

// Enter presses the box's default button: the one asked for, else the first. A scripted
// Enter and a box nobody can answer give the same button.
TEST_F(QtPresenter, EnterAnswersTheDefaultButton)
{
    const struct {
        const char* name;
        MsgButtons buttons;
        int asked;
        QString shown;
        int answer;
    } cases[] = {
        {"question with No as its default", MsgButtons::YesNo, mrNo, "&Não", mrNo},
        {"question without a default", MsgButtons::YesNo, mrNone, "&Sim", mrYes},
        {"Cancel as the default", MsgButtons::OkCancel, mrCancel, "Cancelar", mrCancel},
        {"Ignore as the default", MsgButtons::AbortRetryIgnore, mrIgnore, "&Ignorar", mrIgnore},
        {"a button of another set is no default", MsgButtons::YesNo, mrCancel, "&Sim", mrYes},
        {"OK box", MsgButtons::Ok, mrNo, "OK", mrOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MessageRequest request{MsgKind::Confirmation, c.buttons, {}, QStringLiteral("Gerar?"), c.asked};
        SeenBox seen;
        onNextBox(seen, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
        EXPECT_EQ(presenter.show(request), c.answer);
        EXPECT_EQ(seen.defaultButton, c.shown);

        ScriptedPresenter scripted;
        scripted.queueEnter();
        EXPECT_EQ(scripted.show(request), c.answer);
        EXPECT_EQ(scripted.show(request), c.answer) << "an empty script presses Enter";
        EXPECT_EQ(defaultAnswer(request), c.answer);
    }
}

TEST_F(QtPresenter, BoxAskedFromAWorkerThreadOpensOnTheGuiThread)
{
    SeenBox seen;
    onNextBox(seen, click(QStringLiteral("Cancelar")));
    int answer = mrNone;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        answer = presenter.show({MsgKind::Warning, MsgButtons::OkCancel, {}, QStringLiteral("x")});
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(worker->wait(1000));
    EXPECT_EQ(seen.thread, qv::test::widgetApp().thread());
    EXPECT_EQ(answer, mrCancel);
    EXPECT_EQ(seen.caption, QStringLiteral("Atenção"));
}

}  // namespace
