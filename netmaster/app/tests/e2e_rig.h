#pragma once
// The network master's network layer and its split collection in-process on
// loopback, joined as the program joins them: the settings every end-to-end
// rig starts from, splits that introduce themselves and hold the day's
// break, and a rig with a higher network master and a number of splits.

#include "netmaster/app/cSplitsMembershipAdapter.h"
#include "netmaster/app/cSplitsNetworkAdapter.h"
#include "netmaster/network/links/cNetworkMaster.h"
#include "netmaster/network/links/uComm3.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/network/settings/cSplitsSettingsAdapter.h"
#include "netmaster/network/tests/netwin_loopback.h"
#include "netmaster/splits/cSplits.h"
#include "common/helpers/cqdDateFunctions.h"

#include <array>
#include <cstddef>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

// Splits may connect on a free port, and the LOG commands of play and the
// other LOG commands are answered.
inline void SetRigSettings(cSettings& settings, const QString& guid)
{
    settings.GUID = guid;
    cNetworkControl& control = *settings.NetworkControl;
    control.AllowSlaveConnections = true;
    control.SlaveConnectionPort = 0;
    control.RespondLogPlayCommands = true;
    control.RespondLogOtherCommands = true;
}

// The collection asks its splits for the breaks of the whole day the break
// is on.
inline void RequestBreaksOfTheDay(cSplits& collection, const QString& breakText)
{
    const SerialDate day = qdDateFunctions.TextToSerialDate(breakText);
    collection.RequestBreaksRange(SerialDate{day.Date, 0.0f}, SerialDate{day.Date, 86399.0f});
}

// A split connects to the network master's port, introduces itself and waits
// for the network master's first question.
inline ::testing::AssertionResult JoinSplit(LoopbackSplit& split, quint16 port, const QString& guid,
                                            const QString& firstQuestion)
{
    if (!split.Connect(port))
        return ::testing::AssertionFailure() << split.Address().toStdString() << " did not connect";
    split.ShakeHands(guid);
    if (!split.WaitForLine(firstQuestion))
        return ::testing::AssertionFailure()
            << split.Address().toStdString() << " was not asked \"" << firstQuestion.toStdString() << '"';
    return ::testing::AssertionSuccess();
}

// A split joins and answers the question for its breaks: it holds the break.
inline ::testing::AssertionResult JoinSplitHoldingBreak(LoopbackSplit& split, quint16 port, const QString& guid,
                                                        const QString& breakText)
{
    ::testing::AssertionResult joined = JoinSplit(split, port, guid, QStringLiteral("GET LOG BLSR,"));
    if (joined)
        split.Send(QStringLiteral("SET LOG BLS,") + breakText + QStringLiteral("|30|32|-1"));
    return joined;
}

// The master cues the break; true once it is the collection's current break.
inline bool CueBreak(LoopbackPeer& master, const cSplits& collection, const QString& breakText)
{
    master.Send(QStringLiteral("LOG CUE ") + breakText);
    return WaitFor([&] { return qdDateFunctions.FormatSerialDate(collection.GetCurrentBreakDate(), 2) == breakText; });
}

// The network master with its split collection, a higher network master it
// links to and NumberSplits splits, each from its own address from
// 127.0.0.2 on.
template <std::size_t NumberSplits> class E2eNetworkMasterRig : public ::testing::Test
{
protected:
    LoopbackMaster Master;
    std::array<LoopbackSplit, NumberSplits> Splits = MakeSplits(std::make_index_sequence<NumberSplits>());
    cSettings Settings;
    cNetworkMaster Net;
    std::unique_ptr<cSplitsSettingsAdapter> SplitsSettings;
    std::unique_ptr<cSplits> Collection;
    std::unique_ptr<cSplitsNetworkAdapter> CollectionView;
    std::unique_ptr<cSplitsMembershipAdapter> Membership;

    // The network master answers Master as a network master of its own.
    void ConfigureNetworkMaster(const QString& guid)
    {
        SetRigSettings(Settings, guid);
        cNetworkControl& control = *Settings.NetworkControl;
        control.MasterMode = mmNetworkMaster;
        control.MasterAddress = QStringLiteral("127.0.0.1:%1").arg(Master.Port());
        Net.SetSettings(&Settings);
    }

    // The split collection, joined to the network master; its hardware lines
    // go to hardware when there is one.
    void JoinSplitCollection(ISplitsHardware* hardware = nullptr)
    {
        SplitsSettings = std::make_unique<cSplitsSettingsAdapter>(Settings);
        SplitsServices services;
        services.Sender = &Net.Messenger();
        services.Settings = SplitsSettings.get();
        services.Hardware = hardware;
        Collection = std::make_unique<cSplits>(services);
        CollectionView = std::make_unique<cSplitsNetworkAdapter>(*Collection);
        Membership = std::make_unique<cSplitsMembershipAdapter>(*Collection);
        Net.SetSplits(CollectionView.get(), Membership.get());
        CollectionView->SetMessenger(&Net.Messenger());
    }

    // The network master loads its settings and links to Master.
    ::testing::AssertionResult LinkToMaster()
    {
        if (!Net.LoadSettings())
            return ::testing::AssertionFailure() << "the network master did not load its settings";
        if (!Master.WaitForLink())
            return ::testing::AssertionFailure() << "the network master did not link to its master";
        return ::testing::AssertionSuccess();
    }

    // The port the network master takes splits on.
    quint16 SplitPort() { return quint16(Net.CommRemote().ListeningPort()); }

    void ClearLines()
    {
        Master.Lines.clear();
        for (LoopbackSplit& split : Splits)
            split.Lines.clear();
    }

private:
    template <std::size_t... Index>
    static std::array<LoopbackSplit, NumberSplits> MakeSplits(std::index_sequence<Index...>)
    {
        return {LoopbackSplit(QStringLiteral("127.0.0.%1").arg(Index + 2))...};
    }
};
