#pragma once
// The network master window: a hidden, topmost window that shows the
// communication log of the network links and, when a network loop was
// found, the panel "Network Disabled - Loop Detected!". The links and all
// their logic live in cNetworkMaster, which this window owns and shows.
//
// Closing the window with its close box only hides it; the links stay open.

#include "netmaster/network/links/ConnectionInfo.h"
#include "netmaster/network/links/cNetworkMaster.h"
#include "netmaster/windows/LogBoxFeeder.h"

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>

class QLabel;
class QPlainTextEdit;

class frmNetworkMaster : public QWidget
{
    Q_OBJECT
public:
    explicit frmNetworkMaster(QWidget* parent = nullptr);
    ~frmNetworkMaster() override;

    cNetworkMaster& Network() { return m_Network; }

    // Start-up: opens the links and reports the split counts.
    bool LoadSettings() { return m_Network.LoadSettings(); }
    bool InitialiseNetworkSockets() { return m_Network.InitialiseNetworkSockets(); }

    bool SendMessageToNetwork(const QString& strMessage, int32_t Destination, bool AddToLog);
    bool SendMessageToMaster(const QString& strMessage);
    void AddToCommLog(const QString& RawMessage);

    ConnectionInfo GetConnectionInfo(int32_t Reference) const;
    int16_t GetNumberSplitsConnected(bool IncludeOwn) const;
    int16_t GetNumberSlavesConnected() const;
    int32_t GetHighestConnectionReference() const;
    bool HasMaster() const { return m_Network.State().HasMaster; }
    bool LoopDetected() const { return m_Network.State().LoopDetected; }

    // The window is closing for good: the links close (Form_Unload).
    void Unload();

    QPlainTextEdit* LogBox() const { return txtLog; }

    // Called after the log box took new lines, with the text it took, so the
    // main window can add the same lines to its own log box. Log lines come in
    // bursts (one per split for every command fanned out): the boxes take them
    // at most every LogBoxFeeder::DefaultIntervalMs, never on the network path.
    void SetLogShownHandler(std::function<void()> handler) { m_LogShown = std::move(handler); }
    void SetLogLinesHandler(std::function<void(const QString&)> handler) { m_LogLines = std::move(handler); }
    // Adds the lines waiting now (tests; the timer does it otherwise).
    void FlushLog() { m_LogFeeder.Flush(); }
    QLabel* LoopPanel() const { return pnlLoop; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowLoopPanel(bool shown);

    // Declared before the network so they outlive its last log line.
    QPlainTextEdit* txtLog = nullptr;
    QLabel* pnlLoop = nullptr;
    cNetworkMaster m_Network;
    LogBoxFeeder m_LogFeeder;
    std::function<void()> m_LogShown;
    std::function<void(const QString&)> m_LogLines;
    bool m_Unloading = false;
};
