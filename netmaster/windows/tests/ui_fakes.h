/*
 * Test doubles for the outside components that start-up and the main window use. Each fake holds a
 * reference to a ComponentLog owned by the test and appends a line to Calls for each call it
 * records, so tests can check both what was called and in what order. UseFakeComponents installs
 * factories that build these fakes over that log, so the log must outlive the installed
 * components. The recording sender and desktop keep what they were given in public lists.
 * DebugLogText reads back the debug log that start-up writes.
 */
#pragma once
// Stand-ins for what the main window and start-up reach outside themselves:
// a recording profile library, playout interface, network window (with a
// recording sender), hardware manager and desktop, and helpers to set the
// start-up components and read the debug log.

#include "netmaster/windows/IDesktopActions.h"
#include "netmaster/windows/IHardwareManager.h"
#include "netmaster/contracts/INetworkSender.h"
#include "netmaster/windows/INetworkWindow.h"
#include "netmaster/windows/IPlayoutGeneral.h"
#include "netmaster/windows/IProfileLibrary.h"
#include "common/helpers/QuendraPaths.h"
#include "netmaster/windows/VelmarStartup.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

// Lets gtest print QString values in failed assertions. The quotes make empty and blank-only
// strings visible.
inline std::ostream& operator<<(std::ostream& os, const QString& str)
{
    return os << '"' << str.toStdString() << '"';
}

// What happened to the outside components, in order.
struct ComponentLog
{
    // Calls is in call order. ChooserShown counts ChooseProfile calls, and PlayoutsMade counts
    // factory calls, even when opening fails afterwards.
    QStringList Calls;
    int ChooserShown = 0;
    int PlayoutsMade = 0;
};

class FakeProfileLibrary : public IProfileLibrary
{
public:
    // ChooseProfile returns strAnswer every time. The tests pass an empty answer to act as a
    // cancel.
    FakeProfileLibrary(ComponentLog& rLog, QString strAnswer) : m_rLog(rLog), m_strAnswer(std::move(strAnswer)) { }
    void SetSuggestion(const QString& strProfile) override { m_rLog.Calls << "Suggest " + strProfile; }
    QString ChooseProfile(const QString& strKey, QWidget*) override
    {
        ++m_rLog.ChooserShown;
        m_rLog.Calls << "Choose " + strKey;
        return m_strAnswer;
    }

private:
    ComponentLog& m_rLog;
    QString m_strAnswer;
};

class FakePlayout : public IPlayoutGeneral, public IPlayoutAudio
{
public:
    FakePlayout(ComponentLog& rLog, bool bOpens) : m_rLog(rLog), m_bOpens(bOpens) { }
    void SetDebugMode(int) override { }
    void SetEnterpriseMode(bool) override { }
    bool OpenProfile(const QString& strProfile, bool bCreate, bool bFullOpen) override
    {
        // The bools are formatted as numbers, so create and full open both true is logged as "Open
        // Studio 1 1".
        m_rLog.Calls << QStringLiteral("Open %1 %2 %3").arg(strProfile).arg(bCreate).arg(bFullOpen);
        return m_bOpens;
    }
    bool SetApplication(QObject*, bool) override { return true; }
    IPlayoutAudio* Audio() override { return this; }
    // No audio devices are offered, whatever number is asked.
    IPlayoutAudioDevice* Device(int) override { return nullptr; }
    QString ProfileFolder(int lNumber) const override
    {
        // Gives a folder under CommonAppData/playout/N whatever the profile is, and creates
        // nothing.
        return QuendraPaths::CommonAppData() + QStringLiteral("/playout/%1").arg(lNumber);
    }
    bool ShowFileLocations(bool, int, const QColor&, QWidget*) override
    {
        m_rLog.Calls << "FileLocations";
        return FileLocationsAnswer;
    }
    bool ApplyFileLocations(const QString& strProfile, bool) override
    {
        m_rLog.Calls << "Apply " + strProfile;
        return true;
    }
    QStringList CommandList() const override { return {}; }
    bool Close() override
    {
        // The audio side must already be released.
        m_rLog.Calls << (gPlayoutAudio ? QStringLiteral("Close with audio held") : QStringLiteral("Close"));
        return true;
    }
    // Public so a test can choose what ShowFileLocations returns. It is false by default.
    bool FileLocationsAnswer = false;

private:
    ComponentLog& m_rLog;
    bool m_bOpens;
};

// Start-up components over the fakes. strCommandLine is the command line as
// typed; strChooserAnswer what the chooser answers.
inline void UseFakeComponents(ComponentLog& rLog, const QString& strCommandLine, const QString& strChooserAnswer,
                              int lScreenWidth = 1600, bool bPlayoutOpens = true)
{
    StartupComponents components;
    // Values are captured by copy, but rLog is captured by reference and must outlive the
    // installed components.
    components.CommandLine = [strCommandLine]() { return strCommandLine; };
    components.ScreenWidth = [lScreenWidth]() { return lScreenWidth; };
    components.MakeProfileLibrary = [&rLog, strChooserAnswer]() {
        return std::make_unique<FakeProfileLibrary>(rLog, strChooserAnswer);
    };
    components.MakePlayoutGeneral = [&rLog, bPlayoutOpens]() {
        // Counted when the factory runs, before OpenProfile, so a playout that fails to open still
        // counts.
        ++rLog.PlayoutsMade;
        return std::make_unique<FakePlayout>(rLog, bPlayoutOpens);
    };
    SetStartupComponents(std::move(components));
}

struct Send
{
    QString Message;
    int32_t Destination;
};

class RecordingNetworkSender : public INetworkSender
{
public:
    // Every SendMessageToNetwork call in order, with its destination. The trailing bool is not
    // recorded.
    std::vector<Send> ToNetwork;
    QStringList ToMaster;
    bool SendMessageToNetwork(const QString& strMessage, int32_t Destination, bool) override
    {
        ToNetwork.push_back({strMessage, Destination});
        return true;
    }
    bool SendMessageToMaster(const QString& strMessage) override
    {
        ToMaster << strMessage;
        return true;
    }
    // Messages each connection received.
    std::map<int32_t, QStringList> ByDestination() const
    {
        // Groups the sends by destination, keeping their order within each destination.
        std::map<int32_t, QStringList> result;
        for (const Send& send : ToNetwork)
            result[send.Destination] << send.Message;
        return result;
    }
    void Clear()
    {
        ToNetwork.clear();
        ToMaster.clear();
    }
};

class FakeNetworkWindow : public INetworkWindow
{
public:
    explicit FakeNetworkWindow(ComponentLog& rLog) : m_rLog(rLog) { }
    bool HasMaster() const override { return Master; }
    bool LoadSettings() override
    {
        m_rLog.Calls << "Network LoadSettings";
        return true;
    }
    bool InitialiseNetworkSockets() override { return true; }
    // Links, Master, Slaves and SplitsConnected are public, so a test sets the state the window
    // reports.
    MasterLinkState LinkState() const override { return Links; }
    int NumberSlavesConnected() const override { return Slaves; }
    int NumberSplitsConnected(bool) const override { return SplitsConnected; }
    QString ConnectionHistory(int32_t CommReference) const override
    {
        // The reference is part of the text, so a test can tell which connection's history was
        // asked for.
        return QStringLiteral("history of %1").arg(CommReference);
    }
    void ShowWindow(QWidget*) override { m_rLog.Calls << "Network ShowWindow"; }
    void Unload() override { m_rLog.Calls << "Network Unload"; }
    INetworkSender& Sender() override { return Recorder; }

    RecordingNetworkSender Recorder;
    MasterLinkState Links;
    bool Master = false;
    int Slaves = 0;
    int SplitsConnected = 0;

private:
    ComponentLog& m_rLog;
};

class FakeHardwareManager : public IHardwareManager
{
public:
    explicit FakeHardwareManager(ComponentLog& rLog) : m_rLog(rLog) { }
    void Load() override { m_rLog.Calls << "Hardware Load"; }
    void Unload() override { m_rLog.Calls << "Hardware Unload"; }

private:
    ComponentLog& m_rLog;
};

class RecordingDesktop : public IDesktopActions
{
public:
    QList<QUrl> Opened;
    QStringList Programs;
    QList<QStringList> Arguments;
    bool OpenUrl(const QUrl& url) override
    {
        Opened << url;
        return true;
    }
    bool StartDetached(const QString& strProgram, const QStringList& lstArguments) override
    {
        Programs << strProgram;
        Arguments << lstArguments;
        return true;
    }
};

// Everything the debug log holds so far.
inline QString DebugLogText()
{
    // Joins every file in the debug folder, in the order entryList returns them. Files that cannot
    // be opened are skipped.
    QString strText;
    const QDir dir(QuendraPaths::DebugFolder());
    for (const QString& strName : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(strName));
        if (file.open(QIODevice::ReadOnly))
            strText += QString::fromUtf8(file.readAll());
    }
    return strText;
}
