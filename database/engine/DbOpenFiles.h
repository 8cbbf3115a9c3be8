// The descriptors this library opens on a managed database file itself (the
// use lock's, the header reader's), kept apart from the engine's own.
//
// The engine locks a database file with POSIX record locks, which belong to
// the whole process: closing ANY descriptor of the file in the process drops
// every such lock the process holds on it, those of another connection in
// the middle of a transaction included, and another program may then write
// under it. So while any use lock of this process holds the file (which is
// the case while a connection of the library or of a host has it open), a
// descriptor of ours is not closed but set aside, and the set-aside ones are
// closed together when the last use lock of the file goes; meanwhile the
// next opening of the file takes one of them again.
#pragma once

class DbOpenFiles
{
public:
    // Opens the file for reading (and locking), taking a set-aside descriptor
    // of the same file when there is one, so none pile up. -1 on failure.
    static int Open(const char* szPath);
    // fd (of a database file) now carries a use lock: its file is in use.
    static void BeginUse(int fd);
    // The use lock of fd ends; fd is closed now or set aside as above.
    static void EndUse(int fd);
    // Closes fd, a descriptor without a use lock, or sets it aside while its
    // file is in use.
    static void Close(int fd);
};
