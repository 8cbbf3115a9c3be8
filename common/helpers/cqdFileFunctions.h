// Files and folders, reached through the global object qdFileFunctions.
// Paths use "/"; a folder is returned without a final "/".
#pragma once

#include "common/helpers/qdHelpersExport.h"
#include <QString>
#include <cstdint>

// The three time stamps of a file as file times (100-ns ticks since
// 1601-01-01 UTC), in this order; the second is the last modification, which
// changes whenever the file is written or replaced.
struct FileTimes
{
    int64_t Created = 0; // status change when the file system keeps no birth time
    int64_t Modified = 0;
    int64_t Accessed = 0;
};

struct FileVersion
{
    uint16_t Major = 0;
    uint16_t Minor = 0;
    uint16_t Revision = 0;
    uint16_t Build = 0;
};

// Identifiers of GetSpecialFolder.
enum enSpecialFolder : int32_t
{
    sfDocuments = 5,      // QuendraPaths::DocumentsFolder()
    sfCommonAppData = 35, // QuendraPaths::CommonAppData()
    sfWindows = 36,       // QuendraPaths::Root()
    sfProgramFiles = 38,  // QuendraPaths::ProgramFilesFolder()
};

class QDHELPERS_EXPORT cqdFileFunctions
{
public:
    bool FileExists(const QString& strPath) const; // a file (not a folder)
    bool FolderExists(const QString& strPath) const;
    // Makes the folder with all missing parents; false when it cannot.
    bool CreateFolder(const QString& strPath, int32_t lOption = 0) const;
    // Size in bytes; -1 when the file does not exist.
    double FileLength(const QString& strPath) const;
    // Free bytes of the folder's file system; -1 when unknown.
    int64_t FreeSpace(const QString& strFolder, int32_t lOption = 2) const;

    QString GetExtension(const QString& strPath) const;                   // without the point; "" when none
    QString GetFileName(const QString& strPath) const;                    // name and extension
    QString GetFolder(const QString& strPath, int32_t lOption = 0) const; // folder part, no final "/"
    QString GetFileTitle(const QString& strPath) const;                   // name without folder and extension
    QString RemoveExtension(const QString& strPath) const;
    QString GetParentFolder(const QString& strFolder) const;
    // Identifiers: enSpecialFolder; others give an empty text.
    QString GetSpecialFolder(int32_t lIdentifier) const;

    bool GetFileTimes(const QString& strPath, FileTimes& ftTimes) const;

    // Copies the file into the folder under its own name (an existing file is
    // replaced). The title and options are unused. True on success.
    bool CopyFileToFolder(const QString& strFile, const QString& strFolder, const QString& strTitle = QString(),
                          int32_t lOptions = 0) const;
    // Copies source to destination (replacing it); 0 on success, -1 otherwise.
    // No progress display is shown; the other arguments are unused.
    int32_t CopyFileWithProgress(const QString& strSource, const QString& strDestination,
                                 const QString& strCaption = QString(), int32_t l1 = 0, int32_t l2 = 0,
                                 int32_t l3 = 0) const;

    // The whole file as text (UTF-8 when valid, else Windows-1252); empty when
    // it cannot be read.
    QString ReadFileText(const QString& strPath) const;

    // The version of a file: from a name ending ".so.A.B.C", else the suite's
    // own version for an existing file; all 0 for a missing file.
    FileVersion GetFileVersion(const QString& strPath) const;
};

extern QDHELPERS_EXPORT cqdFileFunctions qdFileFunctions;
