#pragma once
// The main window's master status: the text and colour of the master panel
// from the profile's master mode and the state of the network links, and the
// text of the slaves panel.

#include <QColor>
#include <QString>
#include <cstdint>

// What the network master window reports of its links.
struct MasterLinkState
{
    // Bits of the control server's state: 1 listening, 2 a client holds control.
    int32_t ControlServerState = 0;
    QString ControlClientName;        // the client holding control, when one does
    bool MasterLinkConnected = false; // the client link to a higher network master
    bool MasterLinkActive = false;    // ... is trying to connect
};

struct MasterStatus
{
    // " Master: " followed by the state text.
    QString Caption;
    // True: the system's button-face colour, BackColour unused.
    bool SystemColour = false;
    QColor BackColour;
};

// MasterMode: 0 none, 1 the on-air playout connects here, 2 link to a higher
// network master, 3 serial (and any other value: empty text on black).
MasterStatus MasterStatusFor(int32_t MasterMode, const MasterLinkState& Links, const QString& strMasterAddress);

// "Slaves: <n>  (Splits: <m>)".
QString SlavesPanelText(int lSlaves, int lSplits);
