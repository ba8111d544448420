#pragma once
// One running app per data directory: an exclusive lock on DIR/lock, held for the life of the
// program, with the holder's process id written in the file so a second start can say who
// holds it. The lock goes with the process, so a crashed app never leaves the directory locked.

#include <filesystem>
#include <memory>
#include <string>

namespace mirvella::desktop {

class DataDirLock {
public:
    // Takes the lock, creating the directory (owner only) when it is missing. Returns nullptr
    // with a message when the directory cannot be made or another process holds the lock; the
    // message then names that process. Nothing else in the directory is touched.
    static std::unique_ptr<DataDirLock> Acquire(
        const std::filesystem::path& dataDir, std::string& outError);
    ~DataDirLock(); // releases the lock
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

private:
    explicit DataDirLock(int fd)
        : fd(fd)
    {
    }
    int fd;
};

} // namespace mirvella::desktop
