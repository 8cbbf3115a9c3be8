#pragma once
// The split collection's view of the profile settings.

#include "netmaster/contracts/ISplitsSettings.h"

class cSettings;

class cSplitsSettingsAdapter : public ISplitsSettings
{
public:
    // rSettings is not owned and must outlive the adapter.
    explicit cSplitsSettingsAdapter(cSettings& rSettings) : m_rSettings(rSettings) { }

    QString PrioritySplitIPAddress() const override;
    QString CartGroupName(int16_t GroupNo) const override;
    void SetCartGroupName(int16_t GroupNo, const QString& strName) override;

private:
    cSettings& m_rSettings;
};
