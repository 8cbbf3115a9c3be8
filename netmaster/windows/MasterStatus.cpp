/*
 * Turns the master mode and the links' state into the master panel's caption and background
 * colour, and formats the slaves panel text. Every caption starts with " Master: ".
 */
#include "netmaster/windows/MasterStatus.h"

namespace {
const QColor Green(0, 255, 0);
const QColor Yellow(255, 255, 0);
const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);

MasterStatus Status(const QString& strText, const QColor& colour)
{
    MasterStatus status;
    status.Caption = QStringLiteral(" Master: ") + strText;
    status.BackColour = colour;
    return status;
}
} // namespace

MasterStatus MasterStatusFor(int32_t MasterMode, const MasterLinkState& Links, const QString& strMasterAddress)
{
    // Mode 0 returns an invalid colour with SystemColour set. Mode 1 tests ControlServerState bit
    // 2 (connected, green with the client's name) before bit 1 (yellow), so a state of 3 gives
    // green. Mode 2 uses the client link's flags. With neither, the panel is red "(Off)", and any
    // other mode gives a bare caption on black.
    switch (MasterMode) {
    case 0: {
        MasterStatus status = Status(QStringLiteral("(Not Configured)"), QColor());
        status.SystemColour = true;
        return status;
    }
    case 1:
        if (Links.ControlServerState & 2)
            return Status(QStringLiteral("Connected to ") + Links.ControlClientName, Green);
        if (Links.ControlServerState & 1)
            return Status(QStringLiteral("(No Velmar Connection)"), Yellow);
        return Status(QStringLiteral("(Off)"), Red);
    case 2:
        if (Links.MasterLinkConnected)
            return Status(QStringLiteral("Connected to ") + strMasterAddress, Green);
        if (Links.MasterLinkActive)
            return Status(QStringLiteral("Not connected to ") + strMasterAddress, Yellow);
        return Status(QStringLiteral("(Off)"), Red);
    default: return Status(QString(), Black);
    }
}

QString SlavesPanelText(int lSlaves, int lSplits)
{
    // For example, 2 slaves and 5 splits give "Slaves: 2  (Splits: 5)".
    return QStringLiteral("Slaves: %1  (Splits: %2)").arg(lSlaves).arg(lSplits);
}
