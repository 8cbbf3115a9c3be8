#pragma once
// The serial-profile files (".ns3") of a profile: shipped beside the program,
// copied into the profile's serial-profile folder, listed by the settings
// dialog under their display names. Also the profile-file number read that
// the settings and serial profiles share.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// The folders the shipped serial profiles come from, in order of precedence:
// the program's own folder, then <prefix>/share/quendra.
QStringList SerialProfileSourceFolders();
// Replaces those folders (tests, or a site that ships its profiles elsewhere);
// an empty list restores the defaults.
void SetSerialProfileSourceFolders(const QStringList& folders);

// Copies every shipped "*.ns3" into Folder when Folder has no file of that
// name or the shipped file was modified later than the copy. A copy that is
// newer, or has no shipped counterpart, is left alone. A name shipped in
// more than one source folder is taken from the first. Failures are logged
// and otherwise ignored.
void CopyShippedSerialProfiles(const QString& Folder);

struct SerialProfileEntry
{
    QString FileName;    // with extension, without folder
    QString DisplayName; // [General] ProfileName, "No Name Found" when missing
};
// The serial profiles of Folder, in file-name order.
std::vector<SerialProfileEntry> ListSerialProfiles(const QString& Folder);

// The INI integer read of the profile files: the default when the key is
// missing; else the value's leading decimal number ("12abc" gives 12, text
// without a number gives 0). A number too large for 32 bits gives the default,
// with a log line, rather than a wrapped value.
int32_t ReadIniInteger(const QString& File, const QString& Section, const QString& Key, int32_t Default);
