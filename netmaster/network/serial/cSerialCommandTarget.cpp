/*
 * Forwards each engine request either to the split collection or to one of the hooks. When the
 * split collection or the hook is absent, the method returns false, 0 or nothing, so the engines
 * can call it before SetSplits or with empty hooks. Commands sent to the splits pass kLocalSource
 * as their source reference.
 */
#include "netmaster/network/serial/cSerialCommandTarget.h"

#include "netmaster/network/protocol/CommLogLine.h"
#include "netmaster/contracts/ISplitCollection.h"
#include "common/DebugLog.h"

namespace {
constexpr int32_t kLocalSource = 0;
}

bool cSerialCommandTarget::CartGroupPlay(int16_t GroupNo)
{
    return m_Splits && m_Splits->CartGroupPlay(GroupNo, true, kLocalSource);
}

bool cSerialCommandTarget::BreakPlay()
{
    return m_Splits && m_Splits->BreakPlay(true, kLocalSource);
}

bool cSerialCommandTarget::KillAllOutput()
{
    return m_Splits && m_Splits->KillAllOutput(true, kLocalSource);
}

void cSerialCommandTarget::TestCommandReceived()
{
    if (m_Hooks.TestCommand)
        m_Hooks.TestCommand();
}

int32_t cSerialCommandTarget::Today() const
{
    // Today is the Date part of the Now hook's value; with no hook it is 0.
    return m_Hooks.Now ? m_Hooks.Now().Date : 0;
}

bool cSerialCommandTarget::HasSplit() const
{
    return m_Splits && m_Splits->NumberSplits() > 0;
}

int16_t cSerialCommandTarget::FirstSplitBreakIndexByTime(float seconds) const
{
    return m_Splits ? m_Splits->FirstSplitBreakIndexByTime(seconds) : 0;
}

float cSerialCommandTarget::FirstSplitBreakTime(int16_t index) const
{
    return m_Splits ? m_Splits->FirstSplitBreakTime(index) : 0.0f;
}

bool cSerialCommandTarget::BreakCue(const SerialDate& sdBreak)
{
    return m_Splits && m_Splits->BreakCueSD(sdBreak, true, false, false, true, kLocalSource, true);
}

void cSerialCommandTarget::MasterIdentified(const QString& UID)
{
    if (m_Hooks.MasterIdentified)
        m_Hooks.MasterIdentified(UID);
}

void cSerialCommandTarget::WriteToComLogFile(const QString& line)
{
    if (m_Splits)
        m_Splits->WriteToComLogFile(CommLogLine::FileText(line));
}

void cSerialCommandTarget::Report(const QString& text)
{
    WriteDebug(QStringLiteral("Serial packet:") + text, 5);
}
