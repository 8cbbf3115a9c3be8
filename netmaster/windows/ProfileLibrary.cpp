/*
 * Keeps the profiles as sub-keys of a given key in the user part of the store and lets the user
 * pick or type one. ChooseProfile fills an editable list from ListProfiles, checks the name on Ok,
 * and lists the chosen name through AddProfile before returning it.
 */
#include "netmaster/windows/ProfileLibrary.h"

#include "common/DebugLog.h"
#include "common/helpers/NameCheck.h"
#include "common/helpers/RegistryStore.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QStringList ProfileLibrary::ListProfiles(const QString& strKey)
{
    QStringList lstProfiles = RegistryStore().SubKeys(RegistryHive::User, strKey);
    lstProfiles.sort(Qt::CaseInsensitive);
    return lstProfiles;
}

bool ProfileLibrary::AddProfile(const QString& strKey, const QString& strProfile)
{
    if (!IsSafeName(strProfile))
        return false;
    RegistryStore store;
    const QString strProfileKey = strKey + QLatin1Char('\\') + strProfile;
    // An existing key counts as success and is not rewritten.
    if (store.KeyExists(RegistryHive::User, strProfileKey))
        return true;
    return store.WriteString(RegistryHive::User, strProfileKey, QStringLiteral("Name"), strProfile);
}

QString ProfileLibrary::ChooseProfile(const QString& strKey, QWidget* pOwner)
{
    QDialog dlg(pOwner);
    dlg.setWindowTitle(QStringLiteral("Choose Profile"));
    auto* pLayout = new QVBoxLayout(&dlg);
    pLayout->addWidget(new QLabel(QStringLiteral("Profile to run Velmar Network Master with:")));
    auto* pList = new QComboBox;
    pList->setEditable(true);
    // A typed name is not added to the list; it reaches the store only through AddProfile after
    // Ok.
    pList->setInsertPolicy(QComboBox::NoInsert);
    pList->addItems(ListProfiles(strKey));
    pList->setCurrentText(m_strSuggestion);
    pList->setMinimumWidth(280);
    pLayout->addWidget(pList);
    auto* pReason = new QLabel;
    pReason->setStyleSheet(QStringLiteral("color: #b00020"));
    pLayout->addWidget(pReason);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    pLayout->addWidget(pButtons);
    QObject::connect(pButtons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // The dialog closes only for a name that passes the check; otherwise the reason shows in red
    // and it stays open.
    QObject::connect(pButtons, &QDialogButtonBox::accepted, &dlg, [&]() {
        QString strReason;
        if (IsSafeName(pList->currentText().trimmed(), &strReason))
            dlg.accept();
        else
            pReason->setText(strReason);
    });
    if (dlg.exec() != QDialog::Accepted)
        return QString();
    const QString strChosen = pList->currentText().trimmed();
    // A failure here is only logged; the chosen name is still returned.
    if (!AddProfile(strKey, strChosen))
        WriteDebug(QStringLiteral("Profile library: could not list the profile '") + strChosen + "'");
    return strChosen;
}
