#pragma once
// The serial engines' target in the network master: the split collection
// carries out the break and cart-group commands (source reference 0, this
// network master's own master told), the first split gives the break times,
// and the network master's hooks take the rest (the serial master's identity,
// the test-command window, the debug log). Without a split collection the
// commands change nothing.

#include "netmaster/network/serial/ISerialCommandTarget.h"

#include <functional>

class ISplitCollection;

class cSerialCommandTarget : public ISerialCommandTarget
{
public:
    struct Hooks
    {
        std::function<SerialDate()> Now;                      // the network master's clock
        std::function<void(const QString&)> MasterIdentified; // a "<Master" element's UID
        std::function<void()> TestCommand;                    // show and count in the test window
    };

    explicit cSerialCommandTarget(Hooks hooks) : m_Hooks(std::move(hooks)) { }
    void SetSplits(ISplitCollection* splits) { m_Splits = splits; }

    bool CartGroupPlay(int16_t GroupNo) override;
    bool BreakPlay() override;
    bool KillAllOutput() override;
    void TestCommandReceived() override;
    int32_t Today() const override;
    bool HasSplit() const override;
    int16_t FirstSplitBreakIndexByTime(float seconds) const override;
    float FirstSplitBreakTime(int16_t index) const override;
    bool BreakCue(const SerialDate& sdBreak) override;
    void MasterIdentified(const QString& UID) override;
    void WriteToComLogFile(const QString& line) override;
    void Report(const QString& text) override;

private:
    Hooks m_Hooks;
    ISplitCollection* m_Splits = nullptr;
};
