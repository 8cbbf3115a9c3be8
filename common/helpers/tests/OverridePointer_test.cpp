// The pointer shape over the whole program: set for the object's life on the
// GUI thread, restored after (nested ones in order), left alone elsewhere.
#include "common/helpers/OverridePointer.h"
#include <QCursor>
#include <QGuiApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

namespace {

// This returns the shape of the application-wide override cursor, or nullopt when none is set. Qt
// stacks overrides, so this is the topmost one.
std::optional<Qt::CursorShape> CurrentOverride()
{
    const QCursor* pCursor = QGuiApplication::overrideCursor();
    if (!pCursor)
        return std::nullopt;
    return pCursor->shape();
}

// Each row first asserts that no override is left over. A row that failed to restore the pointer
// would therefore stop the test instead of hiding in the next row.
TEST(OverridePointer, ShapeForTheObjectsLifeOnTheGuiThread)
{
    const struct
    {
        const char* name;
        OverridePointer::Shape shape;
        Qt::CursorShape expected;
    } cases[] = {
        {"arrow over a report box", OverridePointer::Shape::Arrow, Qt::ArrowCursor},
        {"busy during a long write", OverridePointer::Shape::Busy, Qt::WaitCursor},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(CurrentOverride(), std::nullopt) << c.name;
        {
            const OverridePointer pointer(c.shape);
            EXPECT_TRUE(pointer.Active()) << c.name;
            EXPECT_EQ(CurrentOverride(), c.expected) << c.name;
        }
        EXPECT_EQ(CurrentOverride(), std::nullopt) << c.name;
    }
}

// The inner object's destructor removes only its own shape, which shows the outer busy shape
// again. The last destructor leaves no override at all.
TEST(OverridePointer, NestedPointersRestoreInOrder)
{
    {
        const OverridePointer busy(OverridePointer::Shape::Busy);
        {
            // A report during the write shows the arrow, then the busy pointer again.
            const OverridePointer arrow(OverridePointer::Shape::Arrow);
            EXPECT_EQ(CurrentOverride(), Qt::ArrowCursor);
        }
        EXPECT_EQ(CurrentOverride(), Qt::WaitCursor);
    }
    EXPECT_EQ(CurrentOverride(), std::nullopt);
}

// An object made on another thread reports itself inactive and leaves the pointer unchanged, so
// the worker still sees the busy shape. The thread is joined with a 10-second limit before it is
// deleted, so a hang fails the test instead of blocking it.
TEST(OverridePointer, OtherThreadsLeaveThePointerAlone)
{
    const OverridePointer busy(OverridePointer::Shape::Busy);
    bool bActive = true;
    std::optional<Qt::CursorShape> during;
    QThread* pThread = QThread::create([&] {
        const OverridePointer arrow(OverridePointer::Shape::Arrow);
        bActive = arrow.Active();
        during = CurrentOverride();
    });
    pThread->start();
    ASSERT_TRUE(pThread->wait(10000));
    delete pThread;
    EXPECT_FALSE(bActive);
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(CurrentOverride(), Qt::WaitCursor);
}

} // namespace
