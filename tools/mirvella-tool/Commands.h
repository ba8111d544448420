#pragma once
// The command groups of mirvella-tool. main() dispatches on the first word through
// kCommandGroups; a new group is one file with its Run function plus one line in the table.

#include <iosfwd>
#include <span>
#include <string_view>

namespace mirvella::tool {

// Exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // bad input data, or a store that cannot be used
inline constexpr int kExitUsage = 2;  // unknown command or option, missing or extra argument

struct Io {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// args are the words after the group's name.
using GroupFunction = int (*)(std::span<const std::string_view> args, Io& io);

struct CommandGroup {
    std::string_view name;
    std::string_view summary;
    GroupFunction run;
};

int PrefsCommand(std::span<const std::string_view> args, Io& io);
int RecordsCommand(std::span<const std::string_view> args, Io& io);
int ZipCommand(std::span<const std::string_view> args, Io& io);
int UnzipCommand(std::span<const std::string_view> args, Io& io);
int ProgressCommand(std::span<const std::string_view> args, Io& io);
int LevelCommand(std::span<const std::string_view> args, Io& io);
int ContentCommand(std::span<const std::string_view> args, Io& io);

inline constexpr CommandGroup kCommandGroups[] = {
    {"prefs", "inspect and edit the preference store of a data directory", PrefsCommand},
    {"records", "convert a stored record list to JSON and back", RecordsCommand},
    {"zip", "wrap stdin in a one-entry archive (packed.dat) on stdout", ZipCommand},
    {"unzip", "write the first entry of the archive on stdin to stdout", UnzipCommand},
    {"progress",
        "run the catalogue load on a data directory and print a learner's progress as JSON",
        ProgressCommand},
    {"level", "pack a level's progress to stdout or unpack an archive from stdin, as a sync does",
        LevelCommand},
    {"content", "build the level files of every language from the content's master tables",
        ContentCommand},
};

} // namespace mirvella::tool
