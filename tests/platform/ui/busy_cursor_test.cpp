#include "platform/ui/qt/busy_cursor.h"

#include "tests/support/widget_app.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>

#include <gtest/gtest.h>

#include <optional>

namespace {

std::optional<Qt::CursorShape> cursorEmVigor()
{
    const QCursor* c = QApplication::overrideCursor();
    if (!c) return std::nullopt;
    return c->shape();
}

TEST(BusyCursor, ShowsWhileBusyAndGivesWayToAWindowThatWaitsForTheOperator)
{
    qv::test::widgetApp();
    ASSERT_EQ(cursorEmVigor(), std::nullopt);
    {
        const qv::ui::BusyCursor ocupado;
        EXPECT_EQ(cursorEmVigor(), Qt::WaitCursor);
        {
            QDialog pergunta;
            pergunta.show();
            EXPECT_EQ(cursorEmVigor(), Qt::ArrowCursor);
            pergunta.hide();
            EXPECT_EQ(cursorEmVigor(), Qt::WaitCursor);
            pergunta.show();  // closed by going away with its scope
        }
        {
            const qv::ui::BusyCursor dentro;  // an inner wait nests
            EXPECT_EQ(cursorEmVigor(), Qt::WaitCursor);
        }
        EXPECT_EQ(cursorEmVigor(), Qt::WaitCursor);
    }
    EXPECT_EQ(cursorEmVigor(), std::nullopt);
}

}  // namespace
