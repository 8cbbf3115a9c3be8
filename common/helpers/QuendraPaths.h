// The folders that stand in for the machine's special folders and the
// registry. Everything hangs below one root: $QUENDRA_HOME when set (every
// test sets it), else ~/.local/share/quendra. Folders are returned without a
// final "/" and are not created here.
#pragma once

#include "common/helpers/qdHelpersExport.h"
#include <QString>

class QDHELPERS_EXPORT QuendraPaths
{
public:
    static QString Root();
    static QString CommonAppData();      // Root()/common: the common application-data folder
    static QString RegistryFolder();     // Root()/registry: holds the hives "machine" and "user"
    static QString DebugFolder();        // Root()/debug: default folder of the debug logs
    static QString DocumentsFolder();    // Root()/documents: the user's documents folder
    static QString ProgramFilesFolder(); // Root()/programs: stands for the program-files folder
    static QString ProgramFolder();      // folder of the running executable
    static QString SharedDataFolder();   // <prefix>/share/quendra beside the installed program

    // "Beside the program": the program's own folder, then SharedDataFolder().
    // Returns the full path of the first existing file of that name, or an
    // empty text when neither holds it.
    static QString FindBesideProgram(const QString& strFileName);
};
