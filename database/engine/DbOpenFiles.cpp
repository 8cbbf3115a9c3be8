#include "database/engine/DbOpenFiles.h"

#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
using FileKey = std::pair<dev_t, ino_t>;

struct FileUse
{
    int lUses = 0;             // use locks of this process on the file
    std::vector<int> setAside; // descriptors waiting for the last use to end
};

std::mutex g_mutex;
std::map<FileKey, FileUse> g_files;

bool KeyOf(int fd, FileKey* pKey)
{
    struct stat st
    { };
    if (::fstat(fd, &st) != 0)
        return false;
    *pKey = {st.st_dev, st.st_ino};
    return true;
}

// With g_mutex held: closes fd now when nothing of this process uses the file.
void CloseLocked(int fd, const FileKey& key)
{
    auto it = g_files.find(key);
    if (it == g_files.end()) {
        ::close(fd);
        return;
    }
    if (it->second.lUses > 0) {
        it->second.setAside.push_back(fd);
        return;
    }
    ::close(fd);
    for (int aside : it->second.setAside)
        ::close(aside);
    g_files.erase(it);
}

// Drops fd's lock and closes it or sets it aside; bEndsUse: fd carried a use
// lock, which no longer counts.
void Release(int fd, bool bEndsUse)
{
    FileKey key;
    if (!KeyOf(fd, &key)) {
        ::close(fd);
        return;
    }
    // The lock goes now, whatever happens to the descriptor.
    ::flock(fd, LOCK_UN);
    std::lock_guard<std::mutex> guard(g_mutex);
    if (bEndsUse) {
        auto it = g_files.find(key);
        if (it != g_files.end() && it->second.lUses > 0)
            --it->second.lUses;
    }
    CloseLocked(fd, key);
}
} // namespace

int DbOpenFiles::Open(const char* szPath)
{
    struct stat st
    { };
    if (::stat(szPath, &st) == 0) {
        std::lock_guard<std::mutex> guard(g_mutex);
        auto it = g_files.find({st.st_dev, st.st_ino});
        if (it != g_files.end() && !it->second.setAside.empty()) {
            const int fd = it->second.setAside.back();
            it->second.setAside.pop_back();
            return fd;
        }
    }
    return ::open(szPath, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

void DbOpenFiles::BeginUse(int fd)
{
    FileKey key;
    if (!KeyOf(fd, &key))
        return;
    std::lock_guard<std::mutex> guard(g_mutex);
    ++g_files[key].lUses;
}

void DbOpenFiles::EndUse(int fd)
{
    Release(fd, true);
}

void DbOpenFiles::Close(int fd)
{
    Release(fd, false);
}
