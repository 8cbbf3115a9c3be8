// A termination signal becomes a Qt signal on the event loop, so the main
// window can shut down in order.

#include "netmaster/windows/TerminationSignal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <gtest/gtest.h>

TEST(TerminationSignalPipe, SigtermIsDeliveredOnTheEventLoop)
{
    TerminationSignal termination;
    ASSERT_TRUE(termination.IsInstalled());
    int lTerminations = 0;
    QObject::connect(&termination, &TerminationSignal::Terminate, [&]() { ++lTerminations; });

    ASSERT_EQ(::raise(SIGTERM), 0);
    // Nothing runs inside the handler itself.
    EXPECT_EQ(lTerminations, 0);
    QElapsedTimer timer;
    timer.start();
    while (lTerminations == 0 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(lTerminations, 1);

    // Two signals before the loop runs give at least one shut-down request;
    // the main window's shut-down runs once however often it is asked.
    ::raise(SIGTERM);
    ::raise(SIGTERM);
    timer.restart();
    while (lTerminations < 2 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GE(lTerminations, 2);
}
