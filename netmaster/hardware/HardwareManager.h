#pragma once
// The hardware manager: opens the three cards of gHWCards, runs the 100 ms
// poll that reads input lines and drives output lines (flashing, pulse
// ends), and calls gHWCallback->ProcessHardware when a line changes. The
// window that lists the lines (frmHardwareManager3) sits on top of it; this
// part has no widgets and can be driven directly.
//
// Order of a poll (UpdateHardware): nothing while CheckingEnabled is off;
// else the flash phase of the moment, then each card by type: RS232 line
// controller (outputs "!W", request "!R"; the reply comes through the
// serial line's receive event), Advantech card (input bytes, then output
// bytes), joystick (buttons and point of view). A card's input states are
// all set before its first callback runs. The poll never re-enters itself:
// a tick that comes while a callback runs the event loop is skipped.
//
// User-interface thread only.

#include "netmaster/hardware/DioByteMap.h"
#include "netmaster/hardware/HWCards.h"
#include "netmaster/hardware/HardwareCardHost.h"
#include "netmaster/hardware/SerialLine.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

class RS232LineController;

class HardwareManager : public QObject, public HardwareCardHost
{
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 100;

    // OpenSerial makes the line of a COM port number for RS232 line
    // controllers (none: such cards never open).
    explicit HardwareManager(SerialLineFactory OpenSerial, QObject* pParent = nullptr);
    ~HardwareManager() override;

    // Resets every line's state, (re)opens the cards' devices, starts the
    // poll when a card needs it and then sets CheckingEnabled. The poll,
    // once started, runs until Unload.
    void LoadSettings(bool EnableChecking);

    // Reload after the hardware settings changed: switches checking off,
    // runs ReplaceSettings (which replaces gHWCards, typically writing and
    // reading the profile back), then loads the new settings. Lines whose
    // card and set-up (direction, ActiveLow, action and its data) did not
    // change keep their state, flashing and pulse; the others start off.
    // Ends by setting the heartbeat lines flashing again.
    void Reload(const std::function<void()>& ReplaceSettings = {});

    // One poll: bit 1 of DoHardware reads inputs, bit 2 drives outputs.
    void UpdateHardware(int DoHardware);

    // Closes every serial port and Advantech device and stops the poll.
    void Unload();

    bool CheckingEnabled() const override { return m_bCheckingEnabled; }
    void SetCheckingEnabled(bool bNewValue) { m_bCheckingEnabled = bNewValue; }
    bool Silent() const override { return m_bSilent; }
    void SetSilent(bool bNewValue) { m_bSilent = bNewValue; }
    bool PollRunning() const { return m_Timer.isActive(); }
    bool FlashOn() const { return m_bFlashOn; }
    // The bytes last written to card Card's output ports 0 to 5 (-1: none yet).
    int16_t LastOutput(int Card, int Port) const { return m_Cards[Card].LastOutput[Port + 1]; }

    // Tests drive the poll by hand with a long interval.
    void SetPollIntervalMs(int Ms) { m_Timer.setInterval(Ms); }

    // Tests: the time of day in hundredths of a second that sets the flash
    // phase (empty: the clock).
    void SetTimeOfDayHundredths(std::function<int()> Clock) { m_fnHundredths = std::move(Clock); }

    bool OutputBit(int Card, int Line) override;
    void LinesChanged() override;

signals:
    // The cards were (re)loaded: the list of lines must be rebuilt.
    void SettingsLoaded();
    // Line states may have changed (after a poll or a serial reply).
    void LinesUpdated();

private:
    struct CardRuntime
    {
        std::unique_ptr<RS232LineController> Serial;
        std::array<int16_t, kHardwareOutputBytes + 1> LastOutput{}; // [1..6]
        std::array<int16_t, 10> PortCodes{};
        bool HavePortCodes = false;
        bool JoystickPresent = false;
    };

    void LoadSettingsKeeping(bool EnableChecking, const std::array<HWCard, kHardwareCards + 1>* pBefore);
    bool OpenAdvantech(int c);
    void CloseAdvantech(int c);
    void PollAdvantech(int c, int DoHardware);
    void PollJoystick(int c);
    DioByteMap ByteMap(int c) const;
    // Calls back for every line of card c, 1 to Last, whose State changed.
    void CallBackChangedLines(int c, int Last);
    int TimeOfDayHundredths() const;

    SerialLineFactory m_OpenSerial;
    std::array<CardRuntime, kHardwareCards + 1> m_Cards;
    QTimer m_Timer;
    std::function<int()> m_fnHundredths;
    bool m_bCheckingEnabled = false;
    bool m_bSilent = false;
    bool m_bFlashOn = false;
    bool m_bInPoll = false;
};
