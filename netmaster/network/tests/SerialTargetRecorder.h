#pragma once
// A serial command target that records every call as one text line, with the
// first split's break list given by the test.

#include "netmaster/network/serial/ISerialCommandTarget.h"

#include <QStringList>
#include <functional>
#include <vector>

class SerialTargetRecorder : public ISerialCommandTarget
{
public:
    QStringList Calls;   // "GR 5", "BR", "KI", "TE", "CUE <day> <seconds>", "UID <uid>"
    QStringList ComLog;  // lines for the communication-log file
    QStringList Reports; // what the engine made of each packet
    int32_t Day = 46000;
    std::vector<float> BreakTimes; // the first split's breaks of today, index 1 first; empty: no split
    std::function<void()> OnCommand;

    bool CartGroupPlay(int16_t GroupNo) override { return Record(QStringLiteral("GR %1").arg(GroupNo)); }
    bool BreakPlay() override { return Record(QStringLiteral("BR")); }
    bool KillAllOutput() override { return Record(QStringLiteral("KI")); }
    void TestCommandReceived() override { Record(QStringLiteral("TE")); }
    int32_t Today() const override { return Day; }
    bool HasSplit() const override { return !BreakTimes.empty(); }
    int16_t FirstSplitBreakIndexByTime(float seconds) const override
    {
        for (size_t i = 0; i < BreakTimes.size(); ++i) {
            if (BreakTimes[i] == seconds)
                return static_cast<int16_t>(i + 1);
        }
        return 0;
    }
    float FirstSplitBreakTime(int16_t index) const override
    {
        return index >= 1 && static_cast<size_t>(index) <= BreakTimes.size() ? BreakTimes[index - 1] : 0.0f;
    }
    bool BreakCue(const SerialDate& sdBreak) override
    {
        return Record(QStringLiteral("CUE %1 %2").arg(sdBreak.Date).arg(double(sdBreak.Time)));
    }
    void MasterIdentified(const QString& UID) override { Record(QStringLiteral("UID ") + UID); }
    void WriteToComLogFile(const QString& line) override { ComLog << line; }
    void Report(const QString& text) override { Reports << text; }

private:
    bool Record(const QString& call)
    {
        Calls << call;
        if (OnCommand)
            OnCommand();
        return true;
    }
};
