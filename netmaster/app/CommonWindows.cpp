/*
 * Fills a MainWindowServices with the callbacks that open the diagnostics, about and preview
 * windows. Diagnostics and file preview each keep one window in a function-local QPointer and
 * reuse it while it lives. The about box runs modally. Each text preview is a new window that is
 * deleted on close.
 */
#include "netmaster/app/CommonWindows.h"

#include "common/about/frmAbout.h"
#include "common/printing/frmPrintPreview.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/splits/cSplits.h"
#include "netmaster/windows/INetworkWindow.h"
#include "netmaster/windows/frmDiagnostics.h"
#include "netmaster/windows/frmMain.h"

#include <QPointer>

namespace {

// Takes a QPointer so the stored lambdas re-check the main window on each call and return an empty
// name or ConnectionInfo once it is gone.
DiagnosticsSources CurrentSources(QPointer<frmMain> pMain)
{
    DiagnosticsSources sources;
    // Without a main window or its splits, every source is left at its default.
    if (!pMain || !pMain->Splits())
        return sources;
    sources.Splits = pMain->Splits();
    sources.GroupName = [pMain](int16_t iGroup) {
        const cSettings* pSettings = pMain ? pMain->Settings() : nullptr;
        const cCartGroup* pGroup = pSettings ? pSettings->CartGroup(iGroup) : nullptr;
        return pGroup ? pGroup->GroupName : QString();
    };
    sources.Connection = [pMain](int32_t lReference) {
        const INetworkWindow* pNetwork = pMain ? pMain->NetworkWindow() : nullptr;
        return pNetwork ? pNetwork->GetConnectionInfo(lReference) : ConnectionInfo();
    };
    return sources;
}

} // namespace

void AddCommonWindows(MainWindowServices& Services)
{
    Services.ShowDiagnostics = [](QWidget* pOwner) {
        // Shared across calls. WA_DeleteOnClose deletes the window on close and the QPointer then
        // goes null, so the next call builds a new window.
        static QPointer<frmDiagnostics> s_pWindow;
        if (!s_pWindow) {
            QPointer<frmMain> pMain = qobject_cast<frmMain*>(pOwner);
            // The window pulls its sources through this callback each time it asks, instead of
            // holding them.
            s_pWindow = new frmDiagnostics([pMain]() { return CurrentSources(pMain); }, pOwner);
            s_pWindow->setAttribute(Qt::WA_DeleteOnClose);
        }
        s_pWindow->show();
        s_pWindow->raise();
        s_pWindow->activateWindow();
    };
    Services.ShowAbout = [](QWidget* pOwner) {
        frmAbout::Setup setup;
        setup.SupportWeb = QString::fromLatin1(frmMain::SupportPage);
        // On the heap: a shut-down while the box is open may delete it with its owner.
        QPointer<frmAbout> pBox = new frmAbout(setup, pOwner);
        pBox->setAttribute(Qt::WA_DeleteOnClose);
        pBox->exec();
    };
    Services.ShowFilePreview = [](const QString& strFile, const QString& strCaption, QWidget* pOwner) {
        static QPointer<frmPrintPreview> s_pShared;
        if (!s_pShared)
            s_pShared = new frmPrintPreview(pOwner);
        // One preview serves every file; it is not deleted on close, so later calls reuse it with
        // the owner it was first given.
        s_pShared->DisplayFile(strFile, strCaption, 0, true);
    };
    Services.ShowTextPreview = [](const QString& strText, const QString& strCaption, QWidget* pOwner) {
        QPointer<frmPrintPreview> pWindow = new frmPrintPreview(pOwner);
        pWindow->setAttribute(Qt::WA_DeleteOnClose);
        pWindow->DisplayText(strText, strCaption, 1, false);
    };
}
