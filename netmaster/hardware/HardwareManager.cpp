/*
 * Runs the hardware cards described in gHWCards: it opens each card's device, polls inputs and
 * writes outputs on a timer, and reports changed input lines through gHWCallback. LoadSettings or
 * Reload must run before polling does anything. They close what was open, clear line states,
 * reopen each card by its type (serial line controller, digital I/O card or joystick), and start
 * the timer when any device opened. Reload also lets lines whose set-up is unchanged keep their
 * states. The m_bCheckingEnabled and m_bInPoll flags keep a poll from running while settings
 * change, and keep polls from nesting.
 */
#include "netmaster/hardware/HardwareManager.h"
#include "netmaster/hardware/DioDriver.h"
#include "netmaster/hardware/FlashPhase.h"
#include "netmaster/hardware/Hardware3_FN.h"
#include "netmaster/hardware/HardwareClock.h"
#include "netmaster/hardware/HardwareReports.h"
#include "netmaster/hardware/IHardware3Callback.h"
#include "netmaster/hardware/JoystickDriver.h"
#include "netmaster/hardware/RS232LineController.h"

#include "common/DebugLog.h"

#include <QTime>

namespace {

// Point-of-view values of the direction lines 1 to 4: forward, backward, left, right.
constexpr uint32_t kPovDirections[5] = {0, 0, 18000, 27000, 9000};

// The description is not compared, so a line whose description alone was edited keeps its state
// across Reload.
bool SameSetUp(const HWLine& a, const HWLine& b)
{
    return a.Type == b.Type && a.ActiveLow == b.ActiveLow && a.Action == b.Action && a.ActionData == b.ActionData &&
        a.StringData == b.StringData;
}

QString CardText(int c)
{
    return QString::number(c);
}

} // namespace

HardwareManager::HardwareManager(SerialLineFactory OpenSerial, QObject* pParent)
    : QObject(pParent), m_OpenSerial(std::move(OpenSerial))
{
    m_Timer.setInterval(kPollIntervalMs);
    // Each tick asks for both reading (bit 1) and writing (bit 2) of the lines.
    connect(&m_Timer, &QTimer::timeout, this, [this] { UpdateHardware(3); });
}

HardwareManager::~HardwareManager()
{
    // Stops the timer and closes any serial ports and device handles still open.
    Unload();
}

void HardwareManager::LoadSettings(bool EnableChecking)
{
    LoadSettingsKeeping(EnableChecking, nullptr);
}

void HardwareManager::Reload(const std::function<void()>& ReplaceSettings)
{
    WriteDebug(QStringLiteral("Hardware manager: reloading the settings"));
    // A copy of the whole card table taken before the settings change; it decides which lines may
    // keep their states.
    const auto before = std::make_unique<std::array<HWCard, kHardwareCards + 1>>(gHWCards);
    // Checking is off while ReplaceSettings changes gHWCards, so a poll in that window returns at
    // once.
    m_bCheckingEnabled = false;
    if (ReplaceSettings)
        ReplaceSettings();
    LoadSettingsKeeping(true, before.get());
    SetHardwareItem(haMiscOutput, hlvFlash, 1, kHardwareAny, kHardwareAny, kHardwareAny, false);
}

void HardwareManager::LoadSettingsKeeping(bool EnableChecking, const std::array<HWCard, kHardwareCards + 1>* pBefore)
{
    WriteDebug(QStringLiteral("Start HardwareManager.LoadSettings"), dbmStandard, qdIndent);
    // Polling is held off for the whole load, and turned on at the end only when EnableChecking is
    // set.
    m_bCheckingEnabled = false;
    bool needPoll = false;
    for (int c = 1; c <= kHardwareCards; ++c) {
        HWCard& card = gHWCards[c];
        CardRuntime& runtime = m_Cards[c];
        for (int n = 1; n <= card.TotalLines; ++n) {
            card.Lines[n].State = 0;
            card.Lines[n].PrevState = 0;
        }
        // -1 never equals a written byte, so the first write after a load always goes out.
        runtime.LastOutput.fill(-1);
        if (runtime.Serial)
            runtime.Serial->Close();
        runtime.Serial.reset();
        runtime.JoystickPresent = false;
        // Closes the handle of a card that is no longer a digital I/O card; a card that still is
        // one is closed and reopened inside OpenAdvantech.
        if (card.Type != hctAdvantech && card.DeviceHandle != 0)
            CloseAdvantech(c);

        switch (card.Type) {
        case hctRS232Controller:
            runtime.Serial = std::make_unique<RS232LineController>(c, *this, m_OpenSerial);
            // The open call sits left of ||, so it runs for every card even after needPoll is
            // already true.
            needPoll = runtime.Serial->Open() || needPoll;
            break;
        case hctAdvantech: needPoll = OpenAdvantech(c) || needPoll; break;
        case hctJoystick:
            runtime.JoystickPresent = CurrentJoystickDriver().GetNumDevs() > 0;
            needPoll = runtime.JoystickPresent || needPoll;
            break;
        default: break;
        }

        // Without a before-copy, as in LoadSettings, every line starts off.
        if (!pBefore)
            continue;
        // Lines whose card and set-up are as before keep what they had.
        const HWCard& old = (*pBefore)[c];
        // Lines are compared only on a card of the same type and reference, and only up to the
        // smaller of the two line counts.
        if (old.Type != card.Type || old.Reference != card.Reference)
            continue;
        for (int n = 1; n <= std::min(card.TotalLines, old.TotalLines); ++n) {
            const HWLine& was = old.Lines[n];
            HWLine& line = card.Lines[n];
            if (!SameSetUp(was, line))
                continue;
            // State, flash and pulse end carry over, and so does PrevState, so a line kept as it
            // was raises no callback.
            line.State = was.State;
            line.PrevState = was.PrevState;
            line.Flash = was.Flash;
            line.PulseEnd = was.PulseEnd;
        }
    }
    m_bCheckingEnabled = EnableChecking;
    // A running timer is left running; only Unload stops it.
    if (needPoll && !m_Timer.isActive()) {
        WriteDebug(QStringLiteral("Hardware manager: poll started"));
        m_Timer.start();
    }
    WriteDebug(QStringLiteral("Finish HardwareManager.LoadSettings"), dbmStandard, qdOutdent);
    emit SettingsLoaded();
}

void HardwareManager::Unload()
{
    m_Timer.stop();
    m_bCheckingEnabled = false;
    for (int c = 1; c <= kHardwareCards; ++c) {
        if (m_Cards[c].Serial)
            m_Cards[c].Serial->Close();
        m_Cards[c].Serial.reset();
        if (gHWCards[c].DeviceHandle != 0)
            CloseAdvantech(c);
    }
}

int HardwareManager::TimeOfDayHundredths() const
{
    if (m_fnHundredths)
        return m_fnHundredths();
    // Rounded to the nearest hundredth: 12345 ms after midnight gives 1235.
    return (QTime::currentTime().msecsSinceStartOfDay() + 5) / 10;
}

void HardwareManager::UpdateHardware(int DoHardware)
{
    // m_bInPoll stops a callback made during the poll from starting a second poll.
    if (!m_bCheckingEnabled || m_bInPoll)
        return;
    m_bInPoll = true;
    // The flash phase is taken once per poll, so all flashing lines written in this poll share it.
    m_bFlashOn = FlashOnAt(TimeOfDayHundredths() % 100);
    for (int c = 1; c <= kHardwareCards; ++c) {
        switch (gHWCards[c].Type) {
        case hctRS232Controller:
            if (m_Cards[c].Serial)
                m_Cards[c].Serial->Poll(DoHardware, m_Cards[c].LastOutput[1]);
            break;
        case hctAdvantech: PollAdvantech(c, DoHardware); break;
        case hctJoystick:
            // Joysticks are only read, so they are polled only when bit 1 asks for input.
            if (DoHardware & 1)
                PollJoystick(c);
            break;
        default: break;
        }
    }
    m_bInPoll = false;
    emit LinesUpdated();
}

bool HardwareManager::OutputBit(int Card, int Line)
{
    HWLine& line = gHWCards[Card].Lines[Line];
    bool level;
    // Precedence: off, then flashing, then steady or a pulse still running. A PulseEnd below 1
    // means no pulse.
    if (line.State == 0)
        level = false;
    else if (line.Flash != 0)
        level = m_bFlashOn;
    else if (line.PulseEnd < 1 || HardwareMonotonicMs() < line.PulseEnd)
        level = true;
    else {
        // A pulse whose time has passed turns the line off through SetHardware, and this poll
        // already writes it as off.
        SetHardware(HardwareLineNumber(Card, Line), hlvOff);
        level = false;
    }
    // Exclusive-or with ActiveLow: a line that is on and not flashing, with ActiveLow 1, writes 0.
    return level != (gHWCards[Card].Lines[Line].ActiveLow != 0);
}

void HardwareManager::LinesChanged()
{
    emit LinesUpdated();
}

void HardwareManager::CallBackChangedLines(int c, int Last)
{
    // PrevState is updated even when no callback is set, so each change is reported at most once.
    for (int n = 1; n <= Last; ++n) {
        HWLine& line = gHWCards[c].Lines[n];
        if (line.State == line.PrevState)
            continue;
        line.PrevState = line.State;
        if (gHWCallback)
            gHWCallback->ProcessHardware(static_cast<int16_t>(c), static_cast<int16_t>(n));
    }
}

// Advantech card

DioByteMap HardwareManager::ByteMap(int c) const
{
    // Port codes are passed only after they were read from the device; otherwise null is passed.
    return MapDioBytes(gHWCards[c], m_Cards[c].HavePortCodes ? &m_Cards[c].PortCodes : nullptr);
}

bool HardwareManager::OpenAdvantech(int c)
{
    HWCard& card = gHWCards[c];
    CardRuntime& runtime = m_Cards[c];
    // Reopening a card first closes the handle it still holds.
    if (card.DeviceHandle != 0)
        CloseAdvantech(c);
    card.DeviceHandle = 0;
    runtime.HavePortCodes = false;
    DioDriver& driver = CurrentDioDriver();
    const QString openKey = QStringLiteral("dio-open %1").arg(card.Reference);
    // A driver that failed to load is reported under the same key as a failed open, and nothing is
    // opened.
    if (const int32_t loadError = driver.LoadError()) {
        HardwareReportOnce(openKey,
                           QStringLiteral("trying to load the Advantech Driver to 'open' the hardware card ") +
                               CardText(c) + QStringLiteral(" to use"),
                           QStringLiteral("error %1").arg(loadError), m_bSilent);
        return false;
    }
    int32_t code = driver.DeviceOpen(card.Reference, card.DeviceHandle);
    if (code != 0) {
        card.DeviceHandle = 0;
        HardwareReportOnce(openKey, QStringLiteral("connecting to the Advantech Card for Hardware Card ") + CardText(c),
                           GetAdvantechErrorText(code), m_bSilent);
        return false;
    }
    HardwareReportEnded(openKey);
    DioFeatures features;
    code = driver.DeviceGetFeatures(card.DeviceHandle, features);
    if (code != 0) {
        HardwareReportOnce(
            openKey, QStringLiteral("getting information about the Advantech Card for Hardware Card ") + CardText(c),
            GetAdvantechErrorText(code), m_bSilent);
        return false; // the device stays open and is closed on unloading
    }
    card.BoardID = features.BoardID;
    // Port configuration is read only for boards that use it; a failed read leaves HavePortCodes
    // false.
    if (DioBoardUsesPortConfig(card.BoardID))
        runtime.HavePortCodes = driver.DioGetConfig(card.DeviceHandle, runtime.PortCodes) == 0;

    // Read back what the outputs hold.
    for (const DioByte& byte : ByteMap(c).Outputs) {
        int16_t value = 0;
        code = driver.DioGetCurrentDOByte(card.DeviceHandle, byte.Port, value);
        if (code != 0) {
            HardwareReportOnce(QStringLiteral("dio-read %1").arg(c),
                               QStringLiteral("reading data from the Advantech Card for Hardware Card ") + CardText(c),
                               GetAdvantechErrorText(code), m_bSilent);
            // Lines of a port that cannot be read stay off, as the load left them.
            continue;
        }
        for (int i = 0; i < byte.Lines; ++i) {
            HWLine& line = card.Lines[byte.FirstLine + i];
            line.State = (((value >> (byte.FirstBit + i)) & 1) != 0) != (line.ActiveLow != 0) ? kHardwareTrue : 0;
            line.PrevState = line.State;
        }
    }
    return true;
}

void HardwareManager::CloseAdvantech(int c)
{
    HWCard& card = gHWCards[c];
    if (card.DeviceHandle == 0)
        return;
    const int32_t code = CurrentDioDriver().DeviceClose(card.DeviceHandle);
    if (code != 0)
        HardwareReportOnce(QStringLiteral("dio-close %1").arg(c),
                           QStringLiteral("disconnecting from the Advantech Card for Hardware Card ") + CardText(c),
                           GetAdvantechErrorText(code), m_bSilent);
    card.DeviceHandle = 0;
}

void HardwareManager::PollAdvantech(int c, int DoHardware)
{
    HWCard& card = gHWCards[c];
    if (card.DeviceHandle == 0)
        return;
    DioDriver& driver = CurrentDioDriver();
    const DioByteMap map = ByteMap(c);

    if (DoHardware & 1) {
        const QString readKey = QStringLiteral("dio-read %1").arg(c);
        bool allRead = true;
        // lastInput is the highest input line read, and changes are checked only up to it.
        int lastInput = 0;
        for (const DioByte& byte : map.Inputs) {
            int16_t value = 0;
            const int32_t code = driver.DioReadPortByte(card.DeviceHandle, byte.Port, value);
            if (code != 0) {
                allRead = false;
                HardwareReportOnce(
                    readKey, QStringLiteral("reading data from the Advantech Card for Hardware Card ") + CardText(c),
                    GetAdvantechErrorText(code), m_bSilent);
                continue;
            }
            for (int i = 0; i < byte.Lines; ++i) {
                HWLine& line = card.Lines[byte.FirstLine + i];
                line.State = (((value >> (byte.FirstBit + i)) & 1) != 0) != (line.ActiveLow != 0) ? kHardwareTrue : 0;
                lastInput = std::max(lastInput, byte.FirstLine + i);
            }
        }
        // The read report ends only after every input port was read in this poll.
        if (allRead)
            HardwareReportEnded(readKey);
        CallBackChangedLines(c, lastInput);
    }

    if (DoHardware & 2) {
        if (gHWCards[c].DeviceHandle == 0)
            return; // a callback unloaded the card
        const QString writeKey = QStringLiteral("dio-write %1").arg(c);
        for (const DioByte& byte : map.Outputs) {
            int16_t current = 0;
            // The current byte is read so the port is rewritten whenever it no longer holds the
            // wanted bits; a failed read leaves current at 0.
            driver.DioGetCurrentDOByte(card.DeviceHandle, byte.Port, current);
            int bits = 0;
            for (int i = 0; i < byte.Lines; ++i) {
                if (OutputBit(c, byte.FirstLine + i))
                    bits |= 1 << (byte.FirstBit + i);
            }
            const int mask = byte.Mask();
            int16_t* pLast =
                (byte.Port >= 0 && byte.Port < kHardwareOutputBytes) ? &m_Cards[c].LastOutput[byte.Port + 1] : nullptr;
            // Writes when the port has no LastOutput slot, when the bits differ from the last ones
            // written, or when the port's masked bits differ. Example: last 0x05, bits 0x05 and
            // port 0x04 under mask 0x0F, so it is written again.
            if (!pLast || *pLast != bits || (current & mask) != bits) {
                const int32_t code = driver.DioWritePortByte(card.DeviceHandle, byte.Port, static_cast<int16_t>(mask),
                                                             static_cast<int16_t>(bits));
                if (code != 0)
                    HardwareReportOnce(writeKey,
                                       QStringLiteral("updating the outputs on the Advantech Card for Hardware Card ") +
                                           CardText(c),
                                       GetAdvantechErrorText(code), m_bSilent);
                else
                    HardwareReportEnded(writeKey);
            }
            // Stored even after a failed write; the next poll's read-back then finds the
            // difference and writes again.
            if (pLast)
                *pLast = static_cast<int16_t>(bits);
        }
    }
}

// Joystick

void HardwareManager::PollJoystick(int c)
{
    if (!m_Cards[c].JoystickPresent)
        return;
    HWCard& card = gHWCards[c];
    JoystickPosition position;
    if (CurrentJoystickDriver().GetPosEx(card.Reference, position) != 0)
        return; // not answering: skipped this poll
    // Button lines come first, then up to four direction lines, and the clamps keep both sets
    // inside the card's lines.
    const int inputs = std::clamp<int>(card.Inputs, 0, kHardwareLinesPerCard);
    const int povLines = std::clamp<int>(card.PovLines, 0, std::min(4, kHardwareLinesPerCard - inputs));
    for (int j = 1; j <= inputs; ++j) {
        HWLine& line = card.Lines[j];
        // j <= 32 keeps the shift within the 32-bit button field; lines past 32 read as not
        // pressed.
        const bool level = j <= 32 && ((position.Buttons >> (j - 1)) & 1) != 0;
        line.State = level != (line.ActiveLow != 0) ? kHardwareTrue : 0;
    }
    for (int k = 1; k <= povLines; ++k) {
        HWLine& line = card.Lines[inputs + k];
        const bool level = position.Pov == kPovDirections[k];
        line.State = level != (line.ActiveLow != 0) ? kHardwareTrue : 0;
    }
    // Changes are reported over all button and direction lines read.
    CallBackChangedLines(c, inputs + povLines);
}
