#include "platform/ui/qt/end_on_signal.h"

#include "platform/ui/msgbox.h"
#include "platform/ui/qt/qt_message_presenter.h"
#include "tests/support/test_database.h"
#include "tests/support/widget_app.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

namespace {

using namespace std::chrono_literals;

// What the program had open when the signal came, and what each part answered.
struct Desfecho {
    int resultadoDialogo = -1;
    int respostaCaixa = -1;
    int respostaDepois = -1;
    bool lacoPrincipalTerminou = false;
    qint64 ms = 0;
};

// A program's shape: the main loop, a modal dialog in it, a message box in the dialog, and
// the signal raised once the box shows. A box asked for after the dialog closed must not
// wait either.
Desfecho sinalNaCaixa(qv::ui::EndOnSignal& parada, int sinal)
{
    qv::ui::ScopedPresenter caixas(std::make_shared<qv::ui::QtMessagePresenter>());
    Desfecho d;
    QElapsedTimer relogio;
    QDialog dialogo;
    QTimer::singleShot(0, &dialogo, [&] {
        QTimer::singleShot(0, &dialogo, [&] {
            QTimer::singleShot(50, &dialogo, [sinal] { std::raise(sinal); });
            d.respostaCaixa = qv::ui::showMessage(qv::ui::MsgKind::Confirmation, qv::ui::MsgButtons::YesNo,
                                                  QStringLiteral("Confirma?"));
        });
        relogio.start();
        d.resultadoDialogo = dialogo.exec();
        d.respostaDepois = qv::ui::showMessage(qv::ui::MsgKind::Information, qv::ui::MsgButtons::Ok,
                                               QStringLiteral("Depois"));
        d.ms = relogio.elapsed();
    });
    // A safety net for a failing case: the test must not hang.
    QTimer::singleShot(10s, &dialogo, [] { QCoreApplication::exit(99); });
    d.lacoPrincipalTerminou = QCoreApplication::exec() == 0 && parada.requested();
    return d;
}

TEST(EndOnSignal, EveryLoopReturnsAndNoBoxWaitsAfterTheSignal)
{
    qv::test::widgetApp();
    for (const int sinal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sinal);
        qv::ui::EndOnSignal parada;
        ASSERT_FALSE(parada.requested());
        const Desfecho d = sinalNaCaixa(parada, sinal);
        EXPECT_TRUE(d.lacoPrincipalTerminou);
        EXPECT_EQ(parada.signal(), sinal);
        EXPECT_EQ(d.respostaCaixa, qv::ui::mrCancel) << "closed without a button";
        EXPECT_EQ(d.resultadoDialogo, QDialog::Rejected);
        EXPECT_EQ(d.respostaDepois, qv::ui::mrCancel);
        EXPECT_LT(d.ms, 5000);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// The database client sets its own handlers at its first attachment attempt: they cut the
// attachments off and leave the program running.
TEST(EndOnSignal, HandlesTheSignalAgainOnceReassertedAfterTheFirstAttachment)
{
    qv::test::widgetApp();
    qv::ui::EndOnSignal parada;
    qv::test::TempDatabase banco;
    parada.reassert();
    const Desfecho d = sinalNaCaixa(parada, SIGTERM);
    EXPECT_TRUE(d.lacoPrincipalTerminou);
    EXPECT_EQ(d.respostaCaixa, qv::ui::mrCancel);
    // The attachment still answers: the client's own handler did not run.
    qv::test::execCommitted(banco.database(), QStringLiteral("create table T (N integer)"));
}

}  // namespace
