#pragma once
// The diagnostics window: the network master's split state as plain text in a
// fixed-width font, rebuilt every 500 ms while the window is open and set into
// the text box only when it changed, so an unchanged dump keeps the reader's
// scroll position and selection. It issues no command and changes nothing.
// User-interface thread only.

#include "netmaster/windows/DiagnosticsDump.h"

#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QTimer;

class frmDiagnostics : public QDialog
{
    Q_OBJECT
public:
    static constexpr int UpdateIntervalMs = 500;

    // fnSources gives what the dump reads at each refresh (the collection may
    // be gone: then nothing changes).
    explicit frmDiagnostics(std::function<DiagnosticsSources()> fnSources, QWidget* pOwner = nullptr);
    ~frmDiagnostics() override;

    // One refresh (the timer's handler). True when the text box changed.
    bool UpdateDump();
    QPlainTextEdit* TextBox() const { return m_pInfo; }
    QTimer* Timer() const { return m_pTimer; }

protected:
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    std::function<DiagnosticsSources()> m_fnSources;
    QPlainTextEdit* m_pInfo = nullptr;
    QTimer* m_pTimer = nullptr;
    QString m_strShown; // the dump as built, line ends and all
};
