// The chooser's editing commands: New (button and tile menu), Copy, Change
// Title, Change Filename and Delete. Each asks through the prompter, runs its
// operation under the calling protocol and, only when it succeeded, sends the
// notification of the change.
#include "database/chooser/frmChooseDatabase.h"

#include "database/operations/cDBLibraryCallback.h"

#include "common/ModuleIdentity.h"
#include "common/helpers/Prompter.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace {
// A message with only OK, titled with the module title and owned by pOwner.
void Tell(const QString& strText, Prompter::Icon icon, QWidget* pOwner)
{
    Prompter::Current().MessageBox(strText, ModuleTitle(), icon, Prompter::Buttons::Ok, true, pOwner);
}

// True only for a Yes answer; any other button or closing the box counts as No.
bool AskYes(const QString& strText, Prompter::Buttons buttons, QWidget* pOwner)
{
    return Prompter::Current().MessageBox(strText, ModuleTitle(), Prompter::Icon::Question, buttons, true, pOwner) ==
        Prompter::Answer::Yes;
}
} // namespace

bool frmChooseDatabase::AskText(const QString& strPrompt, const QString& strTitle, const QString& strDefault,
                                QString* pstrAnswer)
{
    // Cleared first, so the caller never sees old text when the prompt writes nothing.
    pstrAnswer->clear();
    return Prompter::Current().InputText(strPrompt, strTitle, strDefault, 0, QChar(), pstrAnswer, this);
}

QString frmChooseDatabase::SelectedTileName() const
{
    // Empty when no tile is at the selected index.
    DbTile* pTile = Tile(m_lSelectedIndex);
    return pTile ? pTile->NamePanel()->text() : QString();
}

QString frmChooseDatabase::SelectedTileTitle() const
{
    DbTile* pTile = Tile(m_lSelectedIndex);
    return pTile ? pTile->Caption() : QString();
}

QString frmChooseDatabase::NewDatabase(bool bAskTitle)
{
    // Refused during a refresh; during a copy only the call without a title is let through, which
    // is the one CopyDatabase makes to ask for the copy's name.
    if (m_bRefreshing || (m_bCopying && bAskTitle))
        return QString();
    QString strName;
    if (!AskText(QStringLiteral("What is the name for the new Database?"), QStringLiteral("New Database"), QString(),
                 &strName) ||
        strName.isEmpty())
        return QString();
    // Rejects blank names and any with a backslash, quote or dot, e.g. "  ", "My.db" or "O'Neil".
    if (strName.trimmed().isEmpty() || strName.contains(QLatin1Char('\\')) || strName.contains(QLatin1Char('\'')) ||
        strName.contains(QLatin1Char('.'))) {
        Tell(QStringLiteral("You must specify a valid name for the database and you cannot use \\ or ' or . "
                            "characters"),
             Prompter::Icon::Warning, this);
        return QString();
    }
    // Compared in lower case, so "BACKUP" and "Backup" are refused too.
    if (strName.toLower() == QStringLiteral("backup")) {
        Tell(QStringLiteral("The name 'Backup' is reserved and cannot be used!"), Prompter::Icon::Warning, this);
        return QString();
    }
    bool bFailed = false;
    // A name already in use is looked up first; if the lookup itself fails, the command ends with
    // no further message.
    const std::shared_ptr<cDBInfo> pExisting = Protocol().Run<std::shared_ptr<cDBInfo>>(
        "GetDatabaseInformation", nullptr,
        [&](iDBCallback& cb, bool& Handled) {
            return cb.GetDatabaseInformation(m_strDBLocation, m_strDBConnect, strName, true, Handled);
        },
        &bFailed);
    if (bFailed)
        return QString();
    if (pExisting) {
        Tell(QStringLiteral("A database with this name already exists"), Prompter::Icon::Information, this);
        return QString();
    }
    if (!AskYes(QStringLiteral("Are you sure you want to create a new database called: \n") + strName,
                Prompter::Buttons::YesNo, this))
        return QString();
    // For a copy the checked name is returned without creating anything; the copy operation makes
    // the file.
    if (!bAskTitle)
        return strName;

    QString strTitle;
    if (!AskText(QStringLiteral("What is the new Title for this database?"), QStringLiteral("New Database Title"),
                 strName, &strTitle))
        return QString();
    // An empty title falls back to the name.
    if (strTitle.isEmpty())
        strTitle = strName;
    const bool bCreated = Protocol().Run<bool>("CreateDatabase", false, [&](iDBCallback& cb, bool& Handled) {
        return cb.CreateDatabase(m_lDBType, m_strDBLocation, m_strDBConnect, strName, strTitle, Handled);
    });
    if (!bCreated)
        return QString();
    // Recorded before the refresh so the rebuilt list can find the new database.
    m_strSelectedName = strName;
    RefreshDatabaseList();
    Protocol().Notify("DatabaseCreated", [&](iDBCallback& cb) {
        cb.DatabaseCreated(m_lDBType, m_strDBLocation, m_strDBConnect, strName, strTitle);
    });
    return strName;
}

void frmChooseDatabase::CopyDatabase()
{
    if (m_lSelectedIndex == 0 || m_bRefreshing || m_bCopying)
        return;
    const QString strName = SelectedTileName(), strTitle = SelectedTileTitle();
    // OK and Cancel stay disabled and the status panel covers the tiles until finish restores
    // them.
    m_bCopying = true;
    m_pOk->setEnabled(false);
    m_pCancel->setEnabled(false);
    m_pStatus->raise();
    m_pStatus->show();
    m_pFirstLine->setText(QStringLiteral("Copying Database..."));
    m_pSecondLine->setText(QStringLiteral("Creating new database..."));
    // Run on every exit after this point: it drops the progress callback, hides the panel and
    // enables OK only when a tile is selected.
    auto finish = [this]() {
        m_pLibrary->SetCopyProgress({});
        m_pStatus->hide();
        m_pOk->setEnabled(m_lSelectedIndex != 0);
        m_pCancel->setEnabled(true);
        m_bCopying = false;
    };

    const QString strNewName = NewDatabase(false);
    if (strNewName.isEmpty()) {
        finish();
        return;
    }
    m_pSecondLine->setText(QStringLiteral("Copying Database Contents..."));
    // E.g. 30 of 120 done shows 25%; user input is left queued so the label repaints while clicks
    // wait.
    m_pLibrary->SetCopyProgress([this](int64_t lDone, int64_t lTotal) {
        if (lTotal > 0)
            m_pSecondLine->setText(QStringLiteral("Copying Database Contents... %1%").arg(lDone * 100 / lTotal));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    const bool bCopied = Protocol().Run<bool>("CopyDatabase", false, [&](iDBCallback& cb, bool& Handled) {
        return cb.CopyDatabase(m_lDBType, m_strDBLocation, m_strDBConnect, strName, strNewName, Handled);
    });
    if (bCopied) {
        // E.g. "Copy of Drive Time Music"; the retitle's result is not checked, and the copy
        // notification is sent either way.
        const QString strCopyTitle = QStringLiteral("Copy of ") + strTitle;
        Protocol().Run<bool>("ReTitleDatabase", false, [&](iDBCallback& cb, bool& Handled) {
            return cb.ReTitleDatabase(m_lDBType, m_strDBLocation, m_strDBConnect, strNewName, strCopyTitle, Handled);
        });
        Protocol().Notify("DatabaseCopied", [&](iDBCallback& cb) {
            cb.DatabaseCopied(m_lDBType, m_strDBLocation, m_strDBConnect, strName, strNewName);
        });
        m_strSelectedName = strNewName;
        m_bCopying = false;
        RefreshDatabaseList();
    }
    finish();
}

void frmChooseDatabase::ChangeTitle()
{
    if (m_lSelectedIndex == 0 || m_bRefreshing || m_bCopying)
        return;
    // Kept to compare Tags later, since after the callbacks the tile at the selected index may be
    // a different one.
    DbTile* pTile = Tile(m_lSelectedIndex);
    const QString strName = SelectedTileName();
    QString strTitle;
    if (!AskText(QStringLiteral("What is the new Title for this database?"), QStringLiteral("Change database Title"),
                 pTile->Caption(), &strTitle) ||
        strTitle.isEmpty())
        return;
    const bool bDone = Protocol().Run<bool>("ReTitleDatabase", false, [&](iDBCallback& cb, bool& Handled) {
        return cb.ReTitleDatabase(m_lDBType, m_strDBLocation, m_strDBConnect, strName, strTitle, Handled);
    });
    if (!bDone)
        return;
    Protocol().Notify("DatabaseReTitled", [&](iDBCallback& cb) {
        cb.DatabaseReTitled(m_lDBType, m_strDBLocation, m_strDBConnect, strName, strTitle);
    });
    // The title as stored: trimmed at both ends.
    if (DbTile* p = Tile(m_lSelectedIndex); p && p->Tag() == pTile->Tag())
        p->SetCaption(strTitle.trimmed());
}

void frmChooseDatabase::ChangeFilename()
{
    if (m_lSelectedIndex == 0 || m_bRefreshing || m_bCopying)
        return;
    const QString strName = SelectedTileName();
    QString strNewName;
    if (!AskText(QStringLiteral("What is the new name for this database?"), QStringLiteral("Change database name"),
                 strName, &strNewName) ||
        strNewName.isEmpty())
        return;
    const bool bDone = Protocol().Run<bool>("RenameDatabase", false, [&](iDBCallback& cb, bool& Handled) {
        return cb.RenameDatabase(m_lDBType, m_strDBLocation, m_strDBConnect, strName, strNewName, Handled);
    });
    // Refreshed even on failure, so the list shows what is on disk either way.
    RefreshDatabaseList();
    if (!bDone)
        return;
    Protocol().Notify("DatabaseRenamed", [&](iDBCallback& cb) {
        cb.DatabaseRenamed(m_lDBType, m_strDBLocation, m_strDBConnect, strName, strNewName);
    });
}

void frmChooseDatabase::DeleteDatabase()
{
    if (m_lSelectedIndex == 0 || m_bRefreshing || m_bCopying)
        return;
    const QString strName = SelectedTileName(), strTitle = SelectedTileTitle();
    // Two confirmations, both defaulting to No.
    if (!AskYes(QStringLiteral("Are you sure that you want to delete '") + strTitle + QStringLiteral("'?"),
                Prompter::Buttons::YesNoDefaultNo, this))
        return;
    if (!AskYes(QStringLiteral("Are you really sure that you want to delete '") + strTitle + QStringLiteral("'?"),
                Prompter::Buttons::YesNoDefaultNo, this))
        return;
    const bool bDeleted = Protocol().Run<bool>("DeleteDatabase", false, [&](iDBCallback& cb, bool& Handled) {
        return cb.DeleteDatabase(m_lDBType, m_strDBLocation, m_strDBConnect, strName, Handled);
    });
    // The remembered selection is cleared even when the delete fails.
    m_strSelectedName.clear();
    if (!bDeleted)
        return;
    RefreshDatabaseList();
    Protocol().Notify(
        "DatabaseDeleted",
        [&](iDBCallback& cb) { cb.DatabaseDeleted(m_lDBType, m_strDBLocation, m_strDBConnect, strName); }, false);
}
