#include "platform/device/Resources.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace mirvella::device {

namespace {

constexpr std::string_view kRootPrefix = "Resources/";

// Whether a resource path stays inside the root: relative, no ".." step, no NUL byte.
bool IsSafe(std::string_view path)
{
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool IsRegularFile(const std::filesystem::path& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

} // namespace

Resources::Resources(std::filesystem::path root)
    : root(std::move(root))
{
}

// "Resources/Sounds/x" (with or without ".wav") is root/Sounds/x.wav; any other path is the file
// of that name, or the same name with ".txt". std::nullopt for a missing file or an unsafe path.
std::optional<std::filesystem::path> Resources::FilePath(std::string_view path) const
{
    if (!IsSafe(path))
        return std::nullopt;
    if (path.starts_with(kRootPrefix)) {
        std::string_view rest = path.substr(kRootPrefix.size());
        if (!IsSafe(rest))
            return std::nullopt;
        std::filesystem::path file = root / std::filesystem::path(rest);
        if (!rest.ends_with(".wav"))
            file += ".wav";
        if (IsRegularFile(file))
            return file;
        return std::nullopt;
    }
    std::filesystem::path file = root / std::filesystem::path(path);
    if (IsRegularFile(file))
        return file;
    file += ".txt";
    if (IsRegularFile(file))
        return file;
    return std::nullopt;
}

bool Resources::Exists(std::string_view path) const
{
    return FilePath(path).has_value();
}

// The file's bytes, less a leading UTF-8 byte-order mark that some editors add. std::nullopt when
// the file is missing, unsafe or unreadable.
std::optional<std::string> Resources::ReadText(std::string_view path) const
{
    auto file = FilePath(path);
    if (!file)
        return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    return text;
}

} // namespace mirvella::device
