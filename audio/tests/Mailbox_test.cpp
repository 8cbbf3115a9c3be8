// The per-engine mailboxes: notices reach the engine later, from the event
// loop, in order; they are dropped when the engine is gone, when the handler
// is cleared and when they belong to an earlier opening of the device.
#include "audio/base/Fluvane3_FN.h"
#include "audio/engines/frmFluvPlay.h"
#include "audio/engines/frmFluvRecord.h"
#include "audio/engines/iFluvPlayFrmCallback.h"
#include "audio/engines/iFluvRecordFrmHandler.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {
class RecordingEngine : public iFluvPlayFrmCallback
{
public:
    std::vector<std::string> calls;
    std::function<void()> onBuffer;
    void BufferFinished(intptr_t wParam, intptr_t lParam) override
    {
        calls.push_back("buffer " + std::to_string(wParam) + "/" + std::to_string(lParam));
        if (onBuffer)
            onBuffer();
    }
    void EndOfFile() override { calls.push_back("eof"); }
    void LevelUpdate() override { calls.push_back("level"); }
};

class RecordingRecorder : public iFluvRecordFrmHandler
{
public:
    std::vector<std::string> calls;
    void BufferFilled(intptr_t wParam, intptr_t lParam) override
    {
        calls.push_back("filled " + std::to_string(wParam) + "/" + std::to_string(lParam));
    }
    void LevelReport() override { calls.push_back("level"); }
};

void RunLoop()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

TEST(MailboxTest, NoticesArriveLaterInOrder)
{
    frmFluvPlay box;
    RecordingEngine engine;
    box.clsFVPlay = &engine;
    box.BeginOpening();
    box.fnWindowProc(fnDeviceBufferDone, 1, 10);
    box.Post(fnLevel, 0, 0);
    box.fnWindowProc(fnDeviceBufferDone, 1, 11);
    box.Post(fnEndOfFile, 0, 0);
    box.Post(4711, 0, 0); // not one of the mailbox's notices
    EXPECT_TRUE(engine.calls.empty()) << "nothing is called from inside the posting code";
    RunLoop();
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"buffer 1/10", "level", "buffer 1/11", "eof"}));
}

TEST(MailboxTest, EngineMayPostFromInsideANotice)
{
    frmFluvPlay box;
    RecordingEngine engine;
    box.clsFVPlay = &engine;
    int refills = 0;
    engine.onBuffer = [&] {
        if (++refills < 3)
            box.fnWindowProc(fnDeviceBufferDone, 2, 20 + refills);
    };
    box.Post(fnPlayBuffer, 2, 20);
    RunLoop();
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"buffer 2/20", "buffer 2/21", "buffer 2/22"}));
}

TEST(MailboxTest, NoticesOfAnEarlierOpeningAreDropped)
{
    frmFluvPlay box;
    RecordingEngine engine;
    box.clsFVPlay = &engine;
    EXPECT_EQ(box.BeginOpening(), 1u);
    box.Post(fnPlayBuffer, 1, 1);
    box.fnWindowProc(fnDeviceBufferDone, 1, 2);
    EXPECT_EQ(box.BeginOpening(), 2u); // the device was closed and opened again
    box.Post(fnPlayBuffer, 2, 3);
    RunLoop();
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"buffer 2/3"}));
}

TEST(MailboxTest, NoticesAfterTheHandlerIsClearedOrTheMailboxIsGoneAreDropped)
{
    RecordingEngine engine;
    {
        frmFluvPlay box;
        box.clsFVPlay = &engine;
        box.Post(fnPlayBuffer, 1, 1);
        box.Unload(); // the engine is ending: the handler reference goes
        EXPECT_EQ(box.clsFVPlay, nullptr);
        RunLoop();
    }
    EXPECT_TRUE(engine.calls.empty());

    auto box = std::make_unique<frmFluvPlay>();
    box->clsFVPlay = &engine;
    box->Post(fnPlayBuffer, 1, 1);
    box.reset(); // the engine and its mailbox are gone before the loop runs
    RunLoop();
    EXPECT_TRUE(engine.calls.empty());
}

TEST(MailboxTest, TwoEnginesEachGetTheirOwnNotices)
{
    frmFluvPlay first, second;
    RecordingEngine a, b;
    first.clsFVPlay = &a;
    second.clsFVPlay = &b;
    first.fnWindowProc(fnDeviceBufferDone, 1, 1);
    second.fnWindowProc(fnDeviceBufferDone, 1, 2);
    first.Post(fnLevel, 0, 0);
    RunLoop();
    EXPECT_EQ(a.calls, (std::vector<std::string>{"buffer 1/1", "level"}));
    EXPECT_EQ(b.calls, (std::vector<std::string>{"buffer 1/2"}));
}

TEST(MailboxTest, RecordMailboxHandsFilledBuffersAndLevels)
{
    frmFluvRecord box;
    RecordingRecorder recorder;
    box.clsFvRecord = &recorder;
    box.fnWindowProc(fnDeviceBufferFilled, 3, 1);
    box.Post(fnLevel, 0, 0);
    box.Post(fnPlayBuffer, 3, 9); // a play notice means nothing to a recorder
    RunLoop();
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"filled 3/1", "level"}));
}
} // namespace
