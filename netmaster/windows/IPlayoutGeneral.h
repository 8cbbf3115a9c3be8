#pragma once
// The playout interface the network master opens for its profile: the
// profile's folders by number, the file-locations dialog, the list of
// playout commands that hardware lines can be given, and the audio side.
// One object per run, created at start-up (gPlayoutGeneral) and closed at
// shut-down. User-interface thread only.

#include <QColor>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;

// The audio side: two output devices. When the second exists and the first
// shares its format (ShareFormat), start-up copies the second device's
// format 0 into the first.
class IPlayoutAudioDevice
{
public:
    virtual ~IPlayoutAudioDevice() = default;
    virtual bool ShareFormat() const = 0;
    // Text form of audio format lIndex ("44100,16,2"); empty when none.
    virtual QString FormatText(int lIndex) const = 0;
    virtual void SetFormatText(int lIndex, const QString& strFormat) = 0;
};

class IPlayoutAudio
{
public:
    virtual ~IPlayoutAudio() = default;
    // Device 1 or 2; null when absent.
    virtual IPlayoutAudioDevice* Device(int lIndex) = 0;
};

class IPlayoutGeneral
{
public:
    virtual ~IPlayoutGeneral() = default;

    // Process debug level and run mode, given before the profile is opened.
    virtual void SetDebugMode(int lLevel) = 0;
    virtual void SetEnterpriseMode(bool bEnterprise) = 0;
    // Opens the profile. bCreate makes the profile's folders; bFullOpen is the
    // caller's open flag (False only re-reads the folder table). False for a
    // name that cannot be a folder name, or when the profile cannot be opened.
    virtual bool OpenProfile(const QString& strProfile, bool bCreate, bool bFullOpen) = 0;
    // Hands over the application object; False when refused.
    virtual bool SetApplication(QObject* pApplication, bool bOwner) = 0;
    // The audio side; lives as long as this object.
    virtual IPlayoutAudio* Audio() = 0;
    // Folder lNumber of the open profile, without a final "/": 0 the
    // profile's own folder, 1 audio, 2 logs, 3 reports, 4 data (which holds
    // the communication-log folder). Empty before a profile is open or for
    // an unknown number.
    virtual QString ProfileFolder(int lNumber) const = 0;
    // The file-locations dialog (modal, owned by pOwner); True when the user
    // changed and confirmed the folders.
    virtual bool ShowFileLocations(bool bEditable, int lSelect, const QColor& BackColour, QWidget* pOwner) = 0;
    // Makes the confirmed folders the profile's; True when they were stored.
    virtual bool ApplyFileLocations(const QString& strProfile, bool bSave) = 0;
    // The playout commands a hardware line can be given, in the order shown.
    virtual QStringList CommandList() const = 0;
    // Closes the profile; the answer is informative only.
    virtual bool Close() = 0;
};
