// The hourglass: shown while the object lives, restored whatever happens.
#include "platform/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Checks a scope-bound wait cursor against Qt's application-wide stack of override cursors: each
// object puts the hourglass on top, and its end uncovers what lay beneath. The helper reads the
// top of that stack.
Qt::CursorShape overrideShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::BitmapCursor; // BitmapCursor: none set
}

TEST(WaitCursorTest, NestsAndRestoresTheCursorUnderAnException) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        platform::WaitCursor outer;
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
        {
            platform::WaitCursor inner;
            EXPECT_EQ(overrideShape(), Qt::WaitCursor);
        }
        // The inner object's end removes its own entry only.
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
        throw std::runtime_error("query failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WaitCursorTest, RestoresACursorSetBeforeIt) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
    {
        platform::WaitCursor wait;
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
    }
    EXPECT_EQ(overrideShape(), Qt::PointingHandCursor);
    // Takes off the test's own cursor, since the stack outlives the test and the other one asserts
    // it is empty.
    QGuiApplication::restoreOverrideCursor();
}

} // namespace
