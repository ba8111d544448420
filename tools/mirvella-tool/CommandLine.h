#pragma once
// What every command group of mirvella-tool shares: splitting its words into arguments and
// options, and reading all of stdin.

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// All bytes of a stream; std::nullopt when reading fails.
std::optional<std::string> ReadAll(std::istream& in);

// The text without trailing spaces, tabs and line breaks, which shells and editors add.
std::string_view TrimEnd(std::string_view text);

} // namespace mirvella::tool
