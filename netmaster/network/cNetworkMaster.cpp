/*
 * Owns the remote, serial and monitor comm controls and the net-control server, and builds the
 * messenger, interpreter, connections and keep-alive around one shared state.
 * InitialiseNetworkSockets closes and reopens the links for the configured master mode. It runs
 * from LoadSettings, on every configuration change and when Tick finds the serial master silent.
 * The master link and the remote-TCP serial link each get a LinkRetry whose StillWanted hook
 * checks that the configuration still names the same target, while OpeningWarnings keeps each
 * failing context to one box. Unload ends it all just once.
 */
#include "cNetworkMaster.h"

#include "DebugLog.h"
#include "LinkErrors.h"
#include "LinkRetry.h"
#include "SelfConnectCheck.h"
#include "cCommandInterpreter.h"
#include "cConnections.h"
#include "cKeepAlive.h"
#include "cNetworkControl.h"
#include "cNetworkLinksAdapter.h"
#include "cNetworkMessenger.h"
#include "cSettings.h"
#include "cqdGeneralFunctions.h"
#include "cqdSystemFunctions.h"
#include "qdNetControlClient.h"
#include "uComm3.h"
#include "uNetControlServer.h"

#include <QCoreApplication>
#include <QTcpSocket>

namespace {

// These texts key the warnings, so Failed and Succeeded must be given the very same string.
const QString kContextOnAir = QStringLiteral("opening the connection that allows Velmar to connect");
const QString kContextSerial = QStringLiteral("opening the Serial control port");
const QString kContextMonitor = QStringLiteral("opening the Monitor control port");
const QString kContextSlaves = QStringLiteral("opening the connection that allows Network Slaves to connect");

// The address is part of the key, so a changed master address warns afresh.
QString MasterContext(const QString &address)
{
    return QStringLiteral("opening the connection to the Velmar Network Master on '") + address + QLatin1Char('\'');
}

// The client must be non-null; every caller checks this first.
cConnections::ClientTexts TextsOf(const qdNetControlClient *client)
{
    return {client->ClientName(), client->ClientDetail(), client->ClientAddress()};
}

} // namespace

cNetworkMaster::cNetworkMaster(QObject *parent)
    : QObject(parent)
    , mCommRemote(std::make_unique<uComm3>())
    , mCommSerial(std::make_unique<uComm3>())
    , mCommMonitor(std::make_unique<uComm3>())
    , mNetControl(std::make_unique<uNetControlServer>())
{
    // The order of construction follows the references: the adapter needs the comm controls, the
    // messenger needs the adapter and the state, and the rest need the messenger.
    mLinks = std::make_unique<cNetworkLinksAdapter>(*mCommRemote, *mNetControl);
    mMessenger = std::make_unique<cNetworkMessenger>(*mLinks, mState);
    mInterpreter = std::make_unique<cCommandInterpreter>(*mMessenger);
    mConnections = std::make_unique<cConnections>(mState, *mMessenger, *this);
    mInterpreter->SetWindow(this);
    mConnections->SetInterpreter(mInterpreter.get());
    mConnections->SetWindow(this);
    // A master that turns out to be this network master itself is not
    // connected to again until the links are reopened.
    mConnections->SetOwnMasterHandler([this] { mMasterRetry->Stop(); });
    mKeepAlive = std::make_unique<cKeepAlive>(mState, *mMessenger);

    // The hooks are, in order, Connect, Active and StillWanted.
    mMasterRetry = std::make_unique<LinkRetry>(
        QStringLiteral("Link to the higher network master"),
        LinkRetry::Hooks{[this] { return mCommRemote->Connect(); }, [this] { return mCommRemote->Active(); },
                         [this] {
                             // The link stays wanted only while the mode is network master and the
                             // target worked out now equals the one being retried; a changed
                             // address stops the old retries.
                             const cNetworkControl *control = Control();
                             return control && control->MasterMode == mmNetworkMaster
                                 && MasterTarget(*control) == mMasterTarget;
                         }},
        this);
    mSerialRetry = std::make_unique<LinkRetry>(
        QStringLiteral("Serial control link"),
        LinkRetry::Hooks{[this] { return mCommSerial->Connect(); }, [this] { return mCommSerial->Active(); },
                         [this] {
                             // The same test for the serial link: serial enabled, remote TCP mode
                             // and an unchanged remote address.
                             const cNetworkControl *control = Control();
                             return control && control->MasterMode == mmSerial && control->SerialEnabled
                                 && control->SerialMode == serRemoteTCP
                                 && control->SerialRemoteAddress == mSerialTarget;
                         }},
        this);

    // The timer drives Tick and is started or restarted by each InitialiseNetworkSockets.
    mPeriodic.setInterval(TimerIntervalMs);
    connect(&mPeriodic, &QTimer::timeout, this, &cNetworkMaster::Tick);

    WireCommRemote();
    WireNetControl();
    WireSerial();
}

cNetworkMaster::~cNetworkMaster()
{
    // Unload returns at once if it has already run, so an explicit Unload before destruction does
    // no harm.
    Unload();
}

void cNetworkMaster::SetSettings(cSettings *settings)
{
    // The old hook is dropped so that a previous control's changes no longer reopen the links.
    if (mConfigurationHook)
        disconnect(mConfigurationHook);
    mSettings = settings;
    mNetworkControl = settings ? settings->NetworkControl : nullptr;
    mMessenger->SetSettings(settings);
    if (mNetworkControl)
        mConfigurationHook = connect(mNetworkControl.get(), &cNetworkControl::ConfigurationChanged, this,
                                     [this] { InitialiseNetworkSockets(); });
}

void cNetworkMaster::SetSplits(ISplitCollection *splits, ISplitMembership *membership)
{
    mSplits = splits;
    mMessenger->SetSplits(splits);
    mConnections->SetMembership(membership);
}

void cNetworkMaster::SetClock(std::function<SerialDate()> clock)
{
    mKeepAlive->SetClock(std::move(clock));
}

cNetworkControl *cNetworkMaster::Control() const
{
    return mNetworkControl.get();
}

bool cNetworkMaster::ProcessMessage(const QString &MessageReference, const QString &strMessage, bool SilentMode,
                                    int32_t SourceReference, bool FailNotification)
{
    return mInterpreter->ProcessMessage(MessageReference, strMessage, SilentMode, SourceReference,
                                        FailNotification);
}

void cNetworkMaster::CloseConnection(int32_t reference)
{
    mCommRemote->CloseConnection(reference);
}

int16_t cNetworkMaster::ConnectionCount() const
{
    return mCommRemote->ConnectionCount();
}

void cNetworkMaster::UpdateNetMasterCaption()
{
    if (mCaptionHandler)
        mCaptionHandler();
}

void cNetworkMaster::ShowLoopDetected()
{
    if (mLoopPanelHandler)
        mLoopPanelHandler(true);
}

// --- wiring of the controls' events ------------------------------------------

void cNetworkMaster::WireCommRemote()
{
    uComm3 *comm = mCommRemote.get();
    connect(comm, &uComm3::ConnectionAccepted, this,
            [this](int32_t index, const QString &name) {
                mConnections->ConnectionAccepted(index, name);
            });
    connect(comm, &uComm3::DataReceived, this,
            [this](const QString &data, int32_t reference) { mConnections->DataReceived(data, reference); });
    connect(comm, &uComm3::DataSent, this,
            [this](const QString &data, int32_t reference) { mConnections->DataSent(data, reference); });
    connect(comm, &uComm3::ConnectionClosed, this, [this](int32_t index) { mConnections->ConnectionClosed(index); });
    connect(comm, &uComm3::LinkConnected, this, [this] {
        // The retry backoff is reset and the warning record cleared before cConnections hears of
        // the link, so a later failure warns again.
        mMasterRetry->Connected();
        mWarnings.Succeeded(mMasterContext);
        mConnections->LinkConnected();
    });
    connect(comm, &uComm3::LinkClosed, this, [this] {
        mConnections->LinkClosed();
        mMasterRetry->Failed(QStringLiteral("the link closed"));
    });
    connect(comm, &uComm3::ErrorOccurred, this, [this](int32_t number, const QString &text, int32_t reference) {
        // Only errors on the outgoing client link count, and only while that link is wanted and
        // not yet connected.
        if (reference != uComm3::RefClientLink || !mMasterRetry->Wanted() || mCommRemote->Connected())
            return;
        // The first failure after the links were opened is the opening's own
        // failure and warns; the retries only log.
        if (mMasterRetry->Attempts() == 0)
            mWarnings.Failed(mMasterContext, number, text);
        else
            OpeningWarnings::LogOnly(mMasterContext, number, text);
        mMasterRetry->Failed(text);
    });
    connect(comm, &uComm3::ListenStateChanged, this, [this] { UpdateNetMasterCaption(); });
    connect(comm, &uComm3::LinkStateChanged, this, [this] { UpdateNetMasterCaption(); });
}

void cNetworkMaster::WireNetControl()
{
    uNetControlServer *server = mNetControl.get();
    connect(server, &uNetControlServer::NetControlGranted, this, [this](qdNetControlClient *client) {
        // With no client, cConnections is given nullptr and the default texts go unused.
        const cConnections::ClientTexts texts = client ? TextsOf(client) : cConnections::ClientTexts();
        mConnections->NetControlGranted(client ? &texts : nullptr);
    });
    connect(server, &uNetControlServer::NetControlDenied, this, [this](qdNetControlClient *client) {
        const cConnections::ClientTexts texts = client ? TextsOf(client) : cConnections::ClientTexts();
        mConnections->NetControlDenied(client ? &texts : nullptr);
    });
    connect(server, &uNetControlServer::NetControlEnded, this, [this](qdNetControlClient *client) {
        const cConnections::ClientTexts texts = client ? TextsOf(client) : cConnections::ClientTexts();
        mConnections->NetControlEnded(client ? &texts : nullptr);
    });
    connect(server, &uNetControlServer::MessageReceived, this,
            [this](const QString &text) { mConnections->MessageReceived(text); });
    connect(server, &uNetControlServer::StatusTextRequested, this,
            [this](QString &text) { text = mConnections->StatusText(); }, Qt::DirectConnection);
}

void cNetworkMaster::SerialLinkEvent()
{
    // Any change on the serial link forgets the remote UID and resets the silence tracking.
    SerialRemoteUID.clear();
    mSilence.LinkEvent();
    UpdateNetMasterCaption();
}

void cNetworkMaster::WireSerial()
{
    uComm3 *serial = mCommSerial.get();
    connect(serial, &uComm3::DataReceived, this, [this](const QString &data, int32_t) {
        // Every arrival refreshes the silence time, even when the processed text turns out empty.
        mSilence.DataArrived(mKeepAlive->Now());
        const cNetworkControl *control = Control();
        // Without a control the raw data is logged, and an empty processed text is not logged at
        // all.
        const QString text = control ? control->SerialProcessString(data) : data;
        if (!text.isEmpty())
            mMessenger->AddToCommLog(QStringLiteral("Msg-In:[F:Serial]") + text);
    });
    connect(serial, &uComm3::LinkConnected, this, [this] {
        mSerialRetry->Connected();
        mWarnings.Succeeded(kContextSerial);
        const cNetworkControl *control = Control();
        // Without splits or a control, only the retry and warning state is updated.
        if (!mSplits || !control)
            return;
        SerialRemoteUID.clear();
        mSilence.LinkEvent();
        // In profile mode 11 the remote is asked for its status as soon as the link is up.
        if (control->SerialProfileMode == 11)
            mCommSerial->Send(QStringLiteral("<Control cmd=\"STATUS?\" />"));
        UpdateNetMasterCaption();
    });
    connect(serial, &uComm3::LinkStateChanged, this, [this] { SerialLinkEvent(); });
    connect(serial, &uComm3::ConnectionAccepted, this, [this](int32_t, const QString &) { SerialLinkEvent(); });
    connect(serial, &uComm3::ConnectionClosed, this, [this](int32_t) { SerialLinkEvent(); });
    // Only a close of the outgoing link feeds the retry; closes of accepted connections just reset
    // the link state.
    connect(serial, &uComm3::LinkClosed, this, [this] { mSerialRetry->Failed(QStringLiteral("the link closed")); });
    connect(serial, &uComm3::ErrorOccurred, this, [this](int32_t number, const QString &text, int32_t reference) {
        if (reference != uComm3::RefClientLink || !mSerialRetry->Wanted() || mCommSerial->Connected())
            return;
        if (mSerialRetry->Attempts() == 0)
            mWarnings.Failed(kContextSerial, number, text);
        else
            OpeningWarnings::LogOnly(kContextSerial, number, text);
        mSerialRetry->Failed(text);
    });
}

// --- opening and closing the links -----------------------------------------------

bool cNetworkMaster::LoadSettings()
{
    // The remote control's debug level is set again on every reopen inside
    // InitialiseNetworkSockets.
    const int32_t level = qdGeneralFunctions.DebugMode();
    mCommMonitor->SetDebugLevel(level);
    mCommSerial->SetDebugLevel(level);
    // InitialiseNetworkSockets returns true on every path, so the split counts are always sent.
    if (!InitialiseNetworkSockets())
        return false;
    mMessenger->SendSplitCountsToMaster();
    return true;
}

void cNetworkMaster::ReportStep(const QString &context, bool ok, int32_t number, const QString &text)
{
    if (ok)
        mWarnings.Succeeded(context);
    else
        mWarnings.Failed(context, number, text);
}

QString cNetworkMaster::MasterTarget(const cNetworkControl &control) const
{
    // An empty address, or this computer's own name, gives an empty target and no link.
    const QString address = control.MasterAddress.trimmed();
    if (address.isEmpty())
        return QString();
    if (address.compare(qdSystemFunctions.ComputerName(), Qt::CaseInsensitive) == 0)
        return QString();
    // An address without ':' gets DefaultSlavePort added, so "host" becomes "host:" plus that
    // port. An address with any ':' is used as it stands.
    const QString target =
        address.contains(QLatin1Char(':')) ? address : address + QLatin1Char(':') + QString::number(DefaultSlavePort);
    // Never this network master itself (a loopback or own address on the
    // port it listens on for slaves).
    const SelfConnectCheck self(qdSystemFunctions.ComputerName(), SelfConnectCheck::MachineAddresses(),
                                mCommRemote->Listening() ? mCommRemote->ListeningPort()
                                                         : control.SlaveConnectionPort,
                                mSettings ? mSettings->GUID : QString());
    if (self.IsOwnTarget(target)) {
        WriteDebug(QStringLiteral("Master address '") + address
                   + QStringLiteral("' names this network master itself: no connection"));
        return QString();
    }
    return target;
}

bool cNetworkMaster::OpenMasterLink(cNetworkControl &control)
{
    // The context is set even when no link opens, so a later Succeeded or Failed uses the current
    // address.
    mMasterContext = MasterContext(control.MasterAddress);
    mMasterTarget = MasterTarget(control);
    // No target is not a failure: it returns true without a warning.
    if (mMasterTarget.isEmpty())
        return true;
    mCommRemote->SetRemoteTarget(mMasterTarget);
    // Start comes before Connect so that an immediate failure reaches Failed while the link is
    // wanted.
    mMasterRetry->Start();
    const bool ok = mCommRemote->Connect();
    if (!ok) {
        // If ErrorOccurred reports the same number as well, no second box appears, and the pending
        // timer makes the second Failed return.
        mWarnings.Failed(mMasterContext, mCommRemote->LastErrorNumber(), mCommRemote->LastErrorText());
        mMasterRetry->Failed(mCommRemote->LastErrorText());
    }
    return ok;
}

void cNetworkMaster::OpenSerialLink(cNetworkControl &control)
{
    if (!control.SerialEnabled)
        return;
    bool ok = true;
    // Remote TCP connects with retries, a TCP port listens, and a COM port connects once without
    // any retry.
    switch (control.SerialMode) {
    case serRemoteTCP:
        if (control.SerialRemoteAddress.isEmpty())
            return;
        mSerialTarget = control.SerialRemoteAddress;
        mCommSerial->SetRemoteTarget(control.SerialRemoteAddress);
        mSerialRetry->Start();
        ok = mCommSerial->Connect();
        // The retry is scheduled here, and the failure is still warned through ReportStep below.
        if (!ok)
            mSerialRetry->Failed(mCommSerial->LastErrorText());
        break;
    case serTCPPort:
        if (control.SerialPortNumber < 1)
            return;
        mCommSerial->SetLocalPort(control.SerialPortNumber);
        ok = mCommSerial->Listen();
        break;
    case serCOMMPort:
        if (control.SerialPortNumber < 1)
            return;
        // The COM port is named by its number, given as the remote target text.
        mCommSerial->SetRemoteTarget(QString::number(control.SerialPortNumber));
        mCommSerial->SetHandshaking(control.SerialCommHandshaking);
        mCommSerial->SetCommSettings(control.SerialCommSettings);
        ok = mCommSerial->Connect();
        break;
    // An unknown serial mode opens nothing and reports nothing.
    default:
        return;
    }
    ReportStep(kContextSerial, ok, mCommSerial->LastErrorNumber(), mCommSerial->LastErrorText());
}

bool cNetworkMaster::InitialiseNetworkSockets()
{
    // The /NONETWORK start option, in any case, skips all network setup.
    if (qdGeneralFunctions.StartupOptions().contains(QLatin1String("/NONETWORK"), Qt::CaseInsensitive))
        return true;
    // After Unload, configuration changes no longer reopen anything.
    if (mUnloaded)
        return true;
    WriteDebug(QStringLiteral("InitialiseNetworkSockets"), 5, 1);

    mCommRemote->SetDebugLevel(qdGeneralFunctions.DebugMode());
    mState.HasMaster = false;
    mState.LoopDetected = false;
    if (mLoopPanelHandler)
        mLoopPanelHandler(false);

    // A reopening ends whatever the last one asked for.
    mMasterRetry->Stop();
    mSerialRetry->Stop();
    mMasterTarget.clear();
    mSerialTarget.clear();

    // The monitor and serial controls are closed completely each time; the remote control is
    // handled for each mode below.
    for (uComm3 *comm : {mCommMonitor.get(), mCommSerial.get()}) {
        if (comm->Active())
            comm->Disconnect();
        if (comm->Listening())
            comm->StopListening();
    }

    cNetworkControl *control = Control();
    // The bind address and peer list are set before any Listen below, so the new listeners use
    // them.
    ApplyListeningLimits(control);
    // With no control the mode counts as mmNone, and every link is closed.
    const int32_t mode = control ? control->MasterMode : mmNone;
    switch (mode) {
    case mmNone:
        if (mCommRemote->Active())
            mCommRemote->Disconnect();
        mNetControl->Stop();
        mNetControl->Close();
        break;
    case mmOnAirConnects: {
        if (mCommRemote->Active())
            mCommRemote->Disconnect();
        // The host application is set only once.
        if (!mNetControl->HostApp())
            mNetControl->SetHostApp(QCoreApplication::instance());
        const bool ok = mNetControl->Listen(control->MasterVelmarControlPort);
        ReportStep(kContextOnAir, ok, mNetControl->LastErrorNumber(), mNetControl->LastErrorText());
        break;
    }
    case mmNetworkMaster:
        mNetControl->Stop();
        mNetControl->Close();
        if (mCommRemote->Active())
            mCommRemote->Disconnect();
        OpenMasterLink(*control);
        break;
    case mmSerial:
        if (mCommRemote->Active())
            mCommRemote->Disconnect();
        mNetControl->Stop();
        mNetControl->Close();
        OpenSerialLink(*control);
        break;
    default:
        break;
    }

    // The monitor port opens only when serial is enabled and its port is at least 1, whatever the
    // master mode.
    if (control && control->SerialEnabled && control->SerialMonitorPort >= 1) {
        mCommMonitor->SetLocalPort(control->SerialMonitorPort);
        const bool ok = mCommMonitor->Listen();
        ReportStep(kContextMonitor, ok, mCommMonitor->LastErrorNumber(), mCommMonitor->LastErrorText());
    }

    if (control) {
        // The slave port is set even when slave connections are off.
        mCommRemote->SetLocalPort(control->SlaveConnectionPort);
        if (control->AllowSlaveConnections) {
            const bool ok = mCommRemote->Listen();
            ReportStep(kContextSlaves, ok, mCommRemote->LastErrorNumber(), mCommRemote->LastErrorText());
        } else {
            mCommRemote->StopListening();
        }
    } else {
        mCommRemote->StopListening();
    }

    mMessenger->SendNetMasterConfig(0);
    UpdateNetMasterCaption();
    // Restarts the periodic timer from now.
    mPeriodic.start();
    WriteDebug(QStringLiteral("Finish InitialiseNetworkSockets"), 5, 2);
    return true;
}

void cNetworkMaster::ApplyListeningLimits(const cNetworkControl *control)
{
    // A listener already open on another address moves when it listens again;
    // the peer list holds for the connections that come from now on.
    const QString bindAddress = control ? control->ListenBindAddress.trimmed() : QString();
    const QStringList allowedPeers = control ? control->AllowedPeerAddresses : QStringList();
    for (uComm3 *comm : {mCommRemote.get(), mCommSerial.get(), mCommMonitor.get()}) {
        comm->SetBindAddress(bindAddress);
        comm->SetAllowedPeers(allowedPeers);
    }
    mNetControl->SetBindAddress(bindAddress);
    mNetControl->SetAllowedPeers(allowedPeers);
}

void cNetworkMaster::Tick()
{
    // The keep-alive runs even without a control.
    mKeepAlive->Tick();
    const cNetworkControl *control = Control();
    if (!control)
        return;
    const SerialDate now = mKeepAlive->Now();
    if (mSilence.IsSilent(now, control->MasterMode, control->SerialProfileMode)) {
        WriteDebug(QStringLiteral("Serial master silent for more than 40 s: reopening the links"));
        // The reopen is recorded before reopening, so IsSilent waits another SilenceSeconds before
        // the next one.
        mSilence.Reopened(now);
        InitialiseNetworkSockets();
    }
}

void cNetworkMaster::Unload()
{
    if (mUnloaded)
        return;
    // The flag is set first, so a reentrant call, or a configuration change during shutdown,
    // returns at once.
    mUnloaded = true;
    mPeriodic.stop();
    mMasterRetry->Stop();
    mSerialRetry->Stop();
    if (mConfigurationHook)
        disconnect(mConfigurationHook);
    mNetworkControl.reset();
    // The controls' signals are cut before they are closed, so their close and error events cannot
    // reach the retries or cConnections during shutdown.
    for (QObject *control :
         {static_cast<QObject *>(mCommRemote.get()), static_cast<QObject *>(mCommSerial.get()),
          static_cast<QObject *>(mCommMonitor.get()), static_cast<QObject *>(mNetControl.get())})
        control->disconnect(this);
    mNetControl->Stop();
    if (mCommRemote->Active())
        mCommRemote->Disconnect();
    mCommRemote->StopListening();
    mCommRemote->Shutdown();
    mNetControl->Close();
    if (mCommSerial->Listening())
        mCommSerial->StopListening();
    if (mCommSerial->Active())
        mCommSerial->Disconnect();
    mCommSerial->Shutdown();
    mCommMonitor->Shutdown();
    // The connection records are cleared last, once every link is down.
    mConnections->Clear();
}
