// The serial packet engines and the serial commands: each case feeds a buffer
// and lists the commands carried out, the discarded text and what waits.
#include "netmaster/network/tests/SerialTargetRecorder.h"
#include "netmaster/network/serial/SerialCommand.h"
#include "netmaster/network/serial/SerialPacketEngine.h"

#include <gtest/gtest.h>

namespace {

struct EngineCase
{
    const char* name;
    // 1 uses the code table; 11 reads Y packets and Master elements.
    int32_t mode;
    const char* start;
    const char* end;
    // A fixed packet length; 0 means packets end only at an end code.
    int16_t length;
    const char* control;
    bool ignore;
    const char* input;
    // The target calls expected, the discard lines logged, and the buffer text left waiting.
    QStringList calls;
    QStringList discards;
    const char* waiting;
};

// "code=action" entries separated by spaces. "A=Z=GR9" has a code that holds the separator itself.
const char* const kCodes = "AB1Z=GR5 AB2Z=BR AB3Z=KI AB4Z=TE AB5Z=CA12 AB6Z=ZZ ABC=gr7 A=Z=GR9 ";

// Text before the first start code is discarded and logged, while an open packet stays waiting.
// With length 3, "ABCD" has no later start code and is emptied. "AB9" gets no end code before the
// next start and is discarded. "AB8Z" matches no entry. Mode 2 leaves the buffer alone.
std::vector<EngineCase> CodeCases()
{
    return {
        {"StartAndEndCodeDiscardsTextBeforeAndKeepsAnOpenPacket",
         1,
         "A",
         "Z",
         0,
         kCodes,
         false,
         "XXAB1ZAB2",
         {"GR 5"},
         {"DISCARD : XX : PREVALID START CODE"},
         "AB2"},
        {"FixedLengthTakesThePacketBeforeTheNextStartCode", 1, "A", "", 3, kCodes, false, "ABCAB", {"GR 7"}, {}, "AB"},
        {"FixedLengthLongerThanAPacketWithoutStartCodeIsEmptied", 1, "A", "", 3, kCodes, false, "ABCD", {}, {}, ""},
        {"FixedLengthExactPacketAtTheEnd", 1, "A", "", 3, kCodes, false, "ABC", {"GR 7"}, {}, ""},
        {"FixedLengthShortPacketWaits", 1, "A", "", 3, kCodes, false, "AB", {}, {}, "AB"},
        {"StartCodeTooEarlyIsNotInPacket",
         1,
         "A",
         "",
         3,
         kCodes,
         false,
         "ABABC",
         {"GR 7"},
         {"DISCARD : AB : NOT IN PACKET"},
         ""},
        {"SecondStartCodeBeforeTheEndCode",
         1,
         "A",
         "Z",
         0,
         kCodes,
         false,
         "AB9AB2Z",
         {"BR"},
         {"DISCARD : AB9 : NO END CODE"},
         ""},
        {"CodesAndLookupIgnoreCase", 1, "a", "z", 0, kCodes, false, "ab3zAb4Z", {"KI", "TE"}, {}, ""},
        {"MissingEndCodeWaits", 1, "A", "Z", 0, kCodes, false, "AB1", {}, {}, "AB1"},
        {"EndCodeWithoutStartCode", 1, "", "Z", 0, kCodes, false, "AB2ZAB1Z", {"BR", "GR 5"}, {}, ""},
        {"PacketWithoutEntryChangesNothing", 1, "A", "Z", 0, kCodes, false, "AB8ZAB1Z", {"GR 5"}, {}, ""},
        {"CartActionIsIgnoredAndUnknownActionDoesNothing", 1, "A", "Z", 0, kCodes, false, "AB5ZAB6Z", {}, {}, ""},
        {"IgnoredCommandsChangeNothing", 1, "A", "Z", 0, kCodes, true, "AB1ZAB2Z", {}, {}, ""},
        {"PacketHoldingTheSeparatorFindsItsOwnEntry", 1, "A", "", 3, kCodes, false, "A=Z", {"GR 9"}, {}, ""},
        {"FixedLengthWithoutStartCodeTakesConsecutivePackets",
         1,
         "",
         "",
         4,
         kCodes,
         false,
         "AB1ZAB2ZAB",
         {"GR 5", "BR"},
         {},
         "AB"},
        {"NoFramingWaitsForever", 1, "", "", 0, kCodes, false, "AB1Z", {}, {}, "AB1Z"},
        {"OtherProfileModeDoesNothing", 2, "A", "Z", 0, kCodes, false, "AB1Z", {}, {}, "AB1Z"},
    };
}

// "Y hh:mm:ss nnn" cues that time, or the break nnn places later. 10:00 + 2 gives 39600, 10:30 + 5
// runs past the last break and gives 0, and 10:15 is no break, so 36900 is kept.
std::vector<EngineCase> XmlCases()
{
    // Break times of today on the first split: 10:00, 10:30, 11:00.
    return {
        {"AtSignAndOneCharacterAreDropped", 11, "", "", 0, "", false, "@xY 10:30:00 000", {"CUE 46000 37800"}, {}, ""},
        {"YPacketCuesTodayAtItsTime", 11, "", "", 0, "", false, "Y 10:00:00 000\r", {"CUE 46000 36000"}, {}, ""},
        {"YPacketWithOffsetCuesALaterBreakOfTheFirstSplit",
         11,
         "",
         "",
         0,
         "",
         false,
         "Y 10:00:00 002",
         {"CUE 46000 39600"},
         {},
         ""},
        {"OffsetPastTheLastBreakCuesTimeZero", 11, "", "", 0, "", false, "Y 10:30:00 005", {"CUE 46000 0"}, {}, ""},
        {"OffsetFromATimeWithoutBreakKeepsTheTime",
         11,
         "",
         "",
         0,
         "",
         false,
         "Y 10:15:00 001",
         {"CUE 46000 36900"},
         {},
         ""},
        {"ShortYPacketWaits", 11, "", "", 0, "", false, "Y 10:00", {}, {}, "Y 10:00"},
        {"LoneAtSignWaits", 11, "", "", 0, "", false, "@", {}, {}, "@"},
        {"MasterElementNamesTheSerialMaster",
         11,
         "",
         "",
         0,
         "",
         false,
         "junk<Master UID=\"STUDIO-1\" />",
         {"UID STUDIO-1"},
         {},
         ""},
        {"MasterElementWithoutEndWaits", 11, "", "", 0, "", false, "<Master UID=X", {}, {}, "<Master UID=X"},
        {"OtherElementsChangeNothing", 11, "", "", 0, "", false, "<Status ok/><MASTERS UID=1>", {}, {}, ""},
        {"IgnoredCommandsDropYPackets", 11, "", "", 0, "", true, "Y 10:00:00 000", {}, {}, ""},
    };
}

void RunCase(const EngineCase& c, bool withSplit)
{
    // Every case runs inside one TEST, so the trace names the failing case.
    SCOPED_TRACE(c.name);
    SerialTargetRecorder target;
    if (withSplit)
        target.BreakTimes = {36000.0f, 37800.0f, 39600.0f};
    SerialPacketEngine engine(target);
    SerialEngineSettings settings;
    settings.ProfileMode = c.mode;
    settings.StartCode = QString::fromLatin1(c.start);
    settings.EndCode = QString::fromLatin1(c.end);
    settings.PacketLength = c.length;
    settings.ControlString = QString::fromLatin1(c.control);
    settings.IgnoreCommands = c.ignore;
    engine.SerialDataBuffer = QString::fromLatin1(c.input);
    engine.ProcessSerialBuffer(settings);
    EXPECT_EQ(target.Calls, c.calls);
    EXPECT_EQ(target.ComLog, c.discards);
    EXPECT_EQ(engine.SerialDataBuffer, QString::fromLatin1(c.waiting));
}

} // namespace

TEST(SerialCodeEngine, Cases)
{
    for (const EngineCase& c : CodeCases())
        RunCase(c, false);
}

TEST(SerialXmlEngine, Cases)
{
    for (const EngineCase& c : XmlCases())
        RunCase(c, true);
}

TEST(SerialXmlEngine, OffsetWithoutSplitCuesTheGivenTime)
{
    SerialTargetRecorder target;
    SerialPacketEngine engine(target);
    engine.SerialDataBuffer = QStringLiteral("Y 10:30:00 002");
    // Fields in order: mode 11, no codes, length 0, no control string, commands not ignored. With
    // no break times the offset 2 is not applied, and 10:30 stays 37800.
    engine.ProcessSerialBuffer({11, {}, {}, 0, {}, false});
    EXPECT_EQ(target.Calls, QStringList{QStringLiteral("CUE 46000 37800")});
}

TEST(SerialPacketEngine, ARunStartsNoSecondRunFromInsideACommand)
{
    SerialTargetRecorder target;
    SerialPacketEngine engine(target);
    const SerialEngineSettings settings{1, QStringLiteral("A"),        QStringLiteral("Z"),
                                        0, QStringLiteral("AB1Z=BR "), false};
    // Only the first command appends and reruns; later ones return, so the run ends.
    int commands = 0;
    target.OnCommand = [&] {
        if (++commands > 1)
            return;
        EXPECT_TRUE(engine.Processing());
        // A packet arriving while the command runs is taken by the same run
        // after the command returns, not by a run nested inside it.
        engine.SerialDataBuffer += QStringLiteral("AB1Z");
        // This nested call starts no second run, so there is still one call when it returns. The
        // outer run then takes the appended packet.
        engine.ProcessSerialBuffer(settings);
        EXPECT_EQ(target.Calls.size(), 1);
    };
    engine.SerialDataBuffer = QStringLiteral("AB1Z");
    engine.ProcessSerialBuffer(settings);
    EXPECT_FALSE(engine.Processing());
    EXPECT_EQ(target.Calls, (QStringList{QStringLiteral("BR"), QStringLiteral("BR")}));
    EXPECT_TRUE(engine.SerialDataBuffer.isEmpty());
}

TEST(SerialCommand, ActionCodes)
{
    struct Row
    {
        const char* command;
        const char* result;
        QStringList calls;
    };
    // GR reads only its leading digits: "12abc" gives 12 and "2.5" plays 2, yet the text keeps
    // "2.5". 70000 is described but not played, and CA is always ignored.
    const Row rows[] = {
        {"GR5", "Play Group 5", {"GR 5"}},
        {"gr5", "Play Group 5", {"GR 5"}},
        {"GR12abc", "Play Group 12", {"GR 12"}},
        {"GR2.5", "Play Group 2.5", {"GR 2"}},
        {"GR70000", "Play Group 70000", {}},
        {"CA12", "Ignored Play Cart 12", {}},
        {"TE", "Test Command", {"TE"}},
        {"BR", "Break", {"BR"}},
        {"ki", "Kill Audio", {"KI"}},
        {"XY1", "Unknown Command", {}},
        {"", "Unknown Command", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        SerialTargetRecorder target;
        EXPECT_EQ(PerformSerialCommand(QString::fromLatin1(row.command), target), QString::fromLatin1(row.result));
        EXPECT_EQ(target.Calls, row.calls);
    }
}
