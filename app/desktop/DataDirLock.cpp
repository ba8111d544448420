#include "app/desktop/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "platform/text/Fields.h"

namespace mirvella::desktop {

namespace {

// The process id written in the lock file, or 0 when there is none to read.
int HolderOf(int fd)
{
    char buffer[32] = {};
    const ssize_t got = pread(fd, buffer, sizeof buffer - 1, 0);
    if (got <= 0)
        return 0;
    std::string_view text(buffer, static_cast<size_t>(got));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    return text::ParseDecimal<int>(text).value_or(0);
}

} // namespace

std::unique_ptr<DataDirLock> DataDirLock::Acquire(
    const std::filesystem::path& dataDir, std::string& outError)
{
    std::error_code error;
    // A directory made here is the learner's alone, as the store and credentials in it are.
    if (std::filesystem::create_directories(dataDir, error))
        std::filesystem::permissions(dataDir, std::filesystem::perms::owner_all,
            std::filesystem::perm_options::replace, error);
    if (error) {
        outError = "cannot make the data directory " + dataDir.string() + ": " + error.message();
        return nullptr;
    }
    const std::filesystem::path file = dataDir / "lock";
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        outError = "cannot open " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int holder = HolderOf(fd);
        close(fd);
        outError = "the data directory " + dataDir.string() + " is in use by "
            + (holder > 0 ? "another mirvella, process " + std::to_string(holder)
                          : std::string("another mirvella"))
            + "; close it or start with another --data-dir";
        return nullptr;
    }
    // The lock holds even when the holder's id cannot be written; a second start then says
    // only that another app holds it.
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0) {
        const ssize_t written = pwrite(fd, pid.data(), pid.size(), 0);
        static_cast<void>(written);
    }
    return std::unique_ptr<DataDirLock>(new DataDirLock(fd));
}

DataDirLock::~DataDirLock()
{
    close(fd);
}

} // namespace mirvella::desktop
