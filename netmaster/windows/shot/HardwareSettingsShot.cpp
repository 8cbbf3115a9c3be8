// A test-only program that shows the hardware settings dialog with three
// demonstration cards (an RS232 line controller, a simulated Advantech card
// and a simulated joystick) and saves a picture of each card's tab. Run it
// under Xvfb (scripts/screenshot-hardware); it stores nothing of its own:
// QUENDRA_HOME should point at a throw-away folder.
//
// Usage: netmaster_hardware_settings_shot <output folder>

#include "netmaster/hardware/Hardware3_FN.h"
#include "netmaster/hardware/SimDioDriver.h"
#include "netmaster/hardware/SimJoystickDriver.h"
#include "netmaster/windows/frmHardwareSettings3.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

namespace {

// Sets the type, the action, data slots 1 and 2 and text slot 1 of one line, counting from index 1
// as the rest of this program does. ActiveLow, Description and any other field keep what they
// held, so callers set those afterwards.
void Assign(HWLine& line, int32_t type, int32_t action, int32_t data1, int32_t data2 = 0, const QString& text = {})
{
    line.Type = type;
    line.Action = action;
    line.ActionData[1] = data1;
    line.ActionData[2] = data2;
    line.StringData[1] = text;
}

// Fills slots 1 to 3 of the global gHWCards table. This must run before the dialog is built,
// because the dialog builds its tabs from that table.
void DemoCards()
{
    HWCard& serial = gHWCards[1];
    serial.Type = hctRS232Controller;
    serial.Reference = 1;
    for (int n = 1; n <= 8; ++n)
        serial.Lines[n].Type = n <= 4 ? hltInput : hltOutput;
    Assign(serial.Lines[1], hltInput, haLogOther, 1);
    Assign(serial.Lines[2], hltInput, haNetPlayGroup, 12);
    Assign(serial.Lines[3], hltInput, haSetTime, 0, 0);
    Assign(serial.Lines[4], hltInput, haNetSelectMaster, 0, 0, QStringLiteral("studio-b"));
    serial.Lines[4].ActiveLow = kHardwareTrue;
    Assign(serial.Lines[5], hltOutput, haMiscOutput, 1);
    Assign(serial.Lines[6], hltOutput, haMiscOutput, 2);
    Assign(serial.Lines[7], hltOutput, haNetGroupActive, 12);
    serial.Lines[7].Description = QStringLiteral("Jingle lamp");

    HWCard& advantech = gHWCards[2];
    advantech.Type = hctAdvantech;
    // 0x1A is 26, the device number registered with the simulated driver in main. The dialog shows
    // this number in hex, as "1A".
    advantech.Reference = 0x1A;
    for (int n = 1; n <= 4; ++n)
        Assign(advantech.Lines[n], hltInput, haNetSelectMasterBCD, 0);
    Assign(advantech.Lines[5], hltInput, haMiscInput, 3);
    Assign(advantech.Lines[6], hltInput, haNetOnAirMaster, 0);
    Assign(advantech.Lines[17], hltOutput, haMiscOutput, 1);
    // Marks all 32 lines active low, including the lines that have no action.
    for (int n = 1; n <= 32; ++n)
        advantech.Lines[n].ActiveLow = kHardwareTrue;

    HWCard& stick = gHWCards[3];
    stick.Type = hctJoystick;
    // The joystick is registered under number 0 in main, so this card finds it.
    stick.Reference = 0;
    for (int n = 1; n <= 12; ++n)
        stick.Lines[n].Type = hltInput;
    Assign(stick.Lines[1], hltInput, haLogOther, 1);
    Assign(stick.Lines[2], hltInput, haNetPlayGroup, 1);
    Assign(stick.Lines[3], hltInput, haNetPlayGroup, 2);
    Assign(stick.Lines[4], hltInput, haNetKillAllAudio, 0);
    Assign(stick.Lines[9], hltInput, haMiscInput, 3);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Without an argument, the pictures go to the current folder.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();

    // A simulated card with 16 input and 16 output channels, registered at 0x1A so that card 2's
    // tab finds a device and lists its lines.
    auto dio = std::make_shared<SimDioDriver>();
    SimDioDriver::Device card;
    card.Features.BoardID = 20;
    card.Features.MaxDIChannels = 16;
    card.Features.MaxDOChannels = 16;
    dio->AddDevice(0x1A, card);
    SetDioDriver(dio);
    auto joystick = std::make_shared<SimJoystickDriver>();
    SimJoystickDriver::Joystick stick;
    // Eight buttons plus the four-direction capability.
    stick.Caps.NumButtons = 8;
    stick.Caps.Caps = kJoyCapsPov4Dir;
    joystick->AddJoystick(0, stick);
    SetJoystickDriver(joystick);
    DemoCards();

    // There is no manager and the store key is empty, so nothing could be applied or stored. The
    // program only looks at the dialog and then rejects it.
    frmHardwareSettings3 dialog(nullptr, QString(), {QStringLiteral("Start"), QStringLiteral("Stop")});
    dialog.SetEnableVelmarSettings(false);
    dialog.SetEnableVelmarNetworkSettings(true);
    dialog.show();
    int result = 0;
    // The timer fires inside exec's event loop after 500 ms, so the dialog has been laid out and
    // shown before the first grab.
    QTimer::singleShot(500, &dialog, [&]() {
        for (int tab = 0; tab < dialog.tbsSettings->count(); ++tab) {
            dialog.tbsSettings->setCurrentIndex(tab);
            // Lets the newly selected tab paint before the grab; without this the picture could
            // show the previous tab.
            QApplication::processEvents();
            const QString file = QDir(folder).filePath(QStringLiteral("screenshot-hardware-card-%1.png").arg(tab + 1));
            // One failed save sets the exit code to 1, but the remaining tabs are still captured.
            if (!dialog.grab().save(file))
                result = 1;
        }
        // Rejecting ends exec, so main returns the collected result.
        dialog.reject();
    });
    dialog.exec();
    return result;
}
