#pragma once
// What every command group of mirvella-tool shares: splitting its words into arguments and
// options, reading numbers among them, and reading all of stdin.

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mirvella-tool/Commands.h"

namespace mirvella::tool {

struct ParsedArgs {
    std::vector<std::string_view> words; // the arguments that are not options, in order
    std::vector<std::pair<std::string_view, std::string_view>> options;

    bool Has(std::string_view name) const;
    std::optional<std::string_view> Value(std::string_view name) const;
};

// Splits args into words and options. `flags` are options without a value ("--verbose");
// `valued` take one, as "--name VALUE" or "--name=VALUE". A lone "--" ends the options. Returns
// false, with a message on err, for an unknown option or one that lacks its value.
bool ParseArgs(std::span<const std::string_view> args, std::span<const std::string_view> flags,
    std::span<const std::string_view> valued, ParsedArgs& out, std::ostream& err);

// ParseArgs for a command group, with the group's usage text: "--help" (which must be among
// `flags`) prints the usage on stdout, a parse error prints it on stderr. Returns the exit code
// when the command ends there, std::nullopt when it goes on with `out`.
std::optional<int> ParseGroupArgs(std::span<const std::string_view> words,
    std::span<const std::string_view> flags, std::span<const std::string_view> valued,
    std::string_view usage, ParsedArgs& out, Io& io);

// Reads an optional int option within [min, max] into `out` (left alone when the option is
// absent). false, with a message on err, when it is there and not such a number.
bool IntOption(const ParsedArgs& args, std::string_view name, int min, int max,
    std::optional<int>& out, std::ostream& err);

// All bytes of io.in; std::nullopt, with "cannot read stdin" on io.err, when reading fails.
std::optional<std::string> ReadStdin(Io& io);

// The text without trailing spaces, tabs and line breaks, which shells and editors add.
std::string_view TrimEnd(std::string_view text);

} // namespace mirvella::tool
