#pragma once
// A split collection with all its recorders, and a break list to give splits.

#include "netmaster/splits/tests/SplitsFakes.h"
#include "netmaster/splits/cSplit.h"
#include "netmaster/splits/cSplits.h"

inline const char* const kBreak = "2026-03-02T10:30:00";
inline const QStringList kFullList = {QStringLiteral("BLSR"), QStringLiteral("2026-03-02T10:00:00|30|45"),
                                      QStringLiteral("2026-03-02T10:30:00|20|25"),
                                      QStringLiteral("2026-03-02T11:00:00|60|90")};

// A collection with all its recorders.
struct Network
{
    RecordingSender Sender;
    RecordingHardware Hardware;
    RecordingView View;
    FixedSettings Settings;
    cSplits Splits{SplitsServices{&Sender, &Hardware, &View, &Settings}};

    // Adds a split whose break list then arrives.
    cSplit* Add(int32_t lRef, const QStringList& breakList, const QString& strAddress = QString())
    {
        const int16_t iNumber = Splits.AddSplit(lRef, QStringLiteral("Split %1").arg(lRef), strAddress);
        cSplit* pSplit = Splits.Split(iNumber);
        pSplit->SetBreaksRange(breakList);
        return pSplit;
    }
    // Three splits on connections 3, 4 and 5, each cued to the network's
    // current break (10:30) and reporting its log as cued.
    void ThreeCuedSplits()
    {
        Splits.BreakCueSD(Date(kBreak), false, false, false, true, crAll, false);
        for (int32_t lRef : {3, 4, 5}) {
            cSplit* pSplit = Add(lRef, kFullList);
            pSplit->SetLogStatus({"STATUS", "11", kBreak, "0", "0", "0"});
        }
        Clear();
    }
    void Clear()
    {
        Sender.Clear();
        Hardware.Calls.clear();
    }
};

inline const HardwareCall kAudioRunEndedPulse{
    151, 3, 2, ISplitsHardware::AnyActionData, ISplitsHardware::AnyActionData, ISplitsHardware::AnyActionData, false};
