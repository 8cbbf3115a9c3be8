#pragma once
// The project's own playout interface. A profile's playout folders live in
// <common data>/Quendra/Velmar v3.5/Profiles/<profile>/; their table is
// "Folders.ini" there ([Folders], keys 1 to 4 holding a path; a missing key
// gives the default sub-folder). The audio side holds two devices whose
// formats are kept for the run only.

#include "netmaster/windows/IPlayoutGeneral.h"

#include <array>
#include <memory>

class PlayoutGeneral : public IPlayoutGeneral
{
public:
    PlayoutGeneral();
    ~PlayoutGeneral() override;

    void SetDebugMode(int lLevel) override { m_lDebugMode = lLevel; }
    void SetEnterpriseMode(bool bEnterprise) override { m_bEnterprise = bEnterprise; }
    bool OpenProfile(const QString& strProfile, bool bCreate, bool bFullOpen) override;
    bool SetApplication(QObject* pApplication, bool bOwner) override;
    IPlayoutAudio* Audio() override;
    QString ProfileFolder(int lNumber) const override;
    bool ShowFileLocations(bool bEditable, int lSelect, const QColor& BackColour, QWidget* pOwner) override;
    bool ApplyFileLocations(const QString& strProfile, bool bSave) override;
    QStringList CommandList() const override;
    bool Close() override;

    // The playout root of a profile (no check of the name).
    static QString ProfileRoot(const QString& strProfile);
    // Default sub-folder names of folders 1 to 4.
    static QString DefaultFolderName(int lNumber);

private:
    class AudioSide;
    QString FolderTablePath() const;

    int m_lDebugMode = 0;
    bool m_bEnterprise = false;
    QString m_strProfile;
    // Folders 0 to 4 of the open profile.
    std::array<QString, 5> m_Folders;
    // Folders the file-locations dialog confirmed, waiting for ApplyFileLocations.
    std::array<QString, 5> m_PendingFolders;
    std::unique_ptr<AudioSide> m_pAudio;
};
