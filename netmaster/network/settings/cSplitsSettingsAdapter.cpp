#include "netmaster/network/settings/cSplitsSettingsAdapter.h"

#include "netmaster/network/settings/cSettings.h"

QString cSplitsSettingsAdapter::PrioritySplitIPAddress() const
{
    return m_rSettings.PrioritySplitIPAddress();
}

QString cSplitsSettingsAdapter::CartGroupName(int16_t GroupNo) const
{
    const cCartGroup* pGroup = m_rSettings.CartGroup(GroupNo);
    return pGroup ? pGroup->GroupName : QString();
}

void cSplitsSettingsAdapter::SetCartGroupName(int16_t GroupNo, const QString& strName)
{
    // The settings hold no group records before their first read; the name
    // is then not kept.
    if (cCartGroup* pGroup = m_rSettings.CartGroup(GroupNo))
        pGroup->GroupName = strName;
}
