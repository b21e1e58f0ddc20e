#include "platform/ui/qt/guarded_application.h"

#include "core/un_falha_banco.h"
#include "platform/error/error_text.h"
#include "tests/support/widget_app.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using qv::ui::GuardedApplication;

// Records what reaches the event boundary; the test application's own handler comes back
// at the end.
class GuardedApplicationTest : public ::testing::Test {
protected:
    GuardedApplicationTest()
    {
        app.setFailureHandler([this](const std::exception_ptr& falha) { tratadas.append(qv::errorText(falha)); });
    }
    ~GuardedApplicationTest() override { app.setFailureHandler(qv::relatarFalhaEscapada); }

    GuardedApplication& app = dynamic_cast<GuardedApplication&>(qv::test::widgetApp());
    QStringList tratadas;
};

TEST_F(GuardedApplicationTest, FailureOfAButtonInsideAModalDialogIsHandledAndTheDialogKeepsItsValues)
{
    QDialog dialogo;
    auto* placa = new QLineEdit(&dialogo);
    auto* gravar = new QPushButton(QStringLiteral("Gravar"), &dialogo);
    gravar->move(0, 40);
    placa->setText(QStringLiteral("ABC1234"));
    int cliques = 0;
    QObject::connect(gravar, &QPushButton::clicked, &dialogo, [&cliques] {
        ++cliques;
        throw std::runtime_error("falha ao gravar");
    });
    bool abertoDepois = false;
    QTimer::singleShot(0, &dialogo, [&] {
        QTest::mouseClick(gravar, Qt::LeftButton);
        QTest::mouseClick(gravar, Qt::LeftButton);  // the button still answers
        abertoDepois = dialogo.isVisible();
        dialogo.accept();
    });
    EXPECT_EQ(dialogo.exec(), QDialog::Accepted);
    EXPECT_EQ(cliques, 2);
    EXPECT_TRUE(abertoDepois);
    EXPECT_EQ(placa->text(), QStringLiteral("ABC1234"));
    EXPECT_EQ(tratadas, QStringList({QStringLiteral("falha ao gravar"), QStringLiteral("falha ao gravar")}));
}

TEST_F(GuardedApplicationTest, FailureOfATimerIsHandledAndTheLoopGoesOn)
{
    QTimer::singleShot(0, &app, [] { throw 7; });
    bool seguiu = false;
    QTimer::singleShot(20, &app, [&seguiu] { seguiu = true; });
    for (int i = 0; i < 200 && !seguiu; ++i) QTest::qWait(10);
    EXPECT_TRUE(seguiu);
    EXPECT_EQ(tratadas, QStringList({QStringLiteral("Erro desconhecido")}));
}

}  // namespace
