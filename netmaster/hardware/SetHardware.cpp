// Setting lines by number or by action, with the owner's callbacks.

#include "netmaster/hardware/Hardware3_FN.h"
#include "netmaster/hardware/HardwareClock.h"

#include "common/DebugLog.h"

// Returns false for an invalid number, when PreSetHardware cancels, or when the card is disabled.
// Otherwise it returns true, even for an unknown value.
bool SetHardware(int32_t HardwareNo, int32_t NewValue)
{
    WriteDebug(QStringLiteral("Start SetHardware: %1,%2").arg(HardwareNo).arg(NewValue), dbmStandard, qdIndent);
    // Card 0 is how HardwareCardOf marks a number that names no line.
    const int card = HardwareCardOf(HardwareNo);
    if (card == 0) {
        WriteDebug(QStringLiteral("Exit SetHardware : Invalid HardwareNo"), dbmStandard, qdOutdent);
        return false;
    }
    const int lineNo = HardwareLineOf(HardwareNo);

    if (gHWCallback) {
        WriteDebug(QStringLiteral("HWCallBack - PreSetHardware"));
        // The callback cancels by setting this flag to true.
        bool cancel = false;
        gHWCallback->PreSetHardware(static_cast<int16_t>(card), static_cast<int16_t>(lineNo), NewValue, cancel);
        if (cancel) {
            WriteDebug(QStringLiteral("Exit SetHardware : Cancelled by HWCallback"), dbmStandard, qdOutdent);
            return false;
        }
    }
    // This check comes after PreSetHardware, so the owner hears of an attempt on a disabled card,
    // but no Post or Process call follows it.
    if (gHWCards[card].Type == hctDisabled) {
        WriteDebug(QStringLiteral("Finish SetHardware"), dbmStandard, qdOutdent);
        return false;
    }

    // Any line of a card in use can be set, an input as well as an output.
    HWLine& line = gHWCards[card].Lines[lineNo];
    switch (NewValue) {
    case hlvOff:
        line.State = 0;
        line.Flash = 0;
        line.PulseEnd = 0;
        break;
    case hlvOn:
        line.State = kHardwareTrue;
        line.Flash = 0;
        line.PulseEnd = 0;
        break;
    case hlvFlash:
        line.State = kHardwareTrue;
        line.Flash = kHardwareTrue;
        line.PulseEnd = 0;
        break;
    case hlvPulse:
        line.State = kHardwareTrue;
        line.Flash = 0;
        // The pulse end is an absolute time on the hardware clock. With a clock at 1000000, it is
        // 1000000 + kHardwarePulseMs.
        line.PulseEnd = HardwareMonotonicMs() + kHardwarePulseMs;
        break;
    default: break; // an unknown value changes nothing, but the owner still hears of it
    }

    // gHWCallback is checked again here, so Post and Process run only if a callback is still
    // installed after the table change.
    if (gHWCallback) {
        WriteDebug(QStringLiteral("HWCallBack - PostSetHardware"));
        gHWCallback->PostSetHardware(static_cast<int16_t>(card), static_cast<int16_t>(lineNo), NewValue);
        WriteDebug(QStringLiteral("HWCallBack - ProcessHardware"));
        gHWCallback->ProcessHardware(static_cast<int16_t>(card), static_cast<int16_t>(lineNo));
    }
    WriteDebug(QStringLiteral("Finish SetHardware"), dbmStandard, qdOutdent);
    return true;
}

// Sets every line of a card in use whose Action matches and whose ActionData 1 to 4 each equal the
// wanted value or kHardwareAny. With OutputsOnly set, input lines are skipped.
void SetHardwareItem(int32_t Action, int32_t NewValue, int32_t ActionData1, int32_t ActionData2, int32_t ActionData3,
                     int32_t ActionData4, bool OutputsOnly)
{
    // Index 0 is unused, so wanted[k] lines up with line.ActionData[k] for k from 1 to 4.
    const int32_t wanted[5] = {0, ActionData1, ActionData2, ActionData3, ActionData4};
    for (int c = 1; c <= kHardwareCards; ++c) {
        for (int n = 1; n <= kHardwareLinesPerCard; ++n) {
            // Read afresh for every line: a callback of an earlier set may
            // have changed the table or disabled the card.
            if (gHWCards[c].Type == hctDisabled)
                break;
            const HWLine& line = gHWCards[c].Lines[n];
            if (line.Action != Action)
                continue;
            WriteDebug(QStringLiteral("SetHardwareItem:Found Line (Check Params): %1-%2")
                           .arg(c)
                           .arg(n, 3, 10, QLatin1Char('0')),
                       dbmDetail);
            // An input line under OutputsOnly starts as a mismatch, so the data loop never runs
            // for it.
            bool matches = !(OutputsOnly && line.Type == hltInput);
            // The loop stops at the first mismatch. For example, wanted {_, 5, Any, Any, Any}
            // matches any line whose ActionData[1] is 5.
            for (int k = 1; k <= 4 && matches; ++k)
                matches = wanted[k] == kHardwareAny || wanted[k] == line.ActionData[k];
            if (!matches)
                continue;
            WriteDebug(QStringLiteral("Found Line: OK"));
            // SetHardware's result is ignored, and its callbacks may change gHWCards before the
            // next line is read.
            SetHardware(HardwareLineNumber(c, n), NewValue);
        }
    }
}
