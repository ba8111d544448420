/*
 * Turns a command's words into plain arguments and options that can be looked up by name, and
 * reads numbers and stdin for it. ParseGroupArgs runs ParseArgs and settles usage errors and
 * "--help"; a command that goes on then queries the filled ParsedArgs. Its words, names and values
 * are views into the caller's arguments, which must outlive it.
 */
#include "tools/mirvella-tool/CommandLine.h"

#include <algorithm>
#include <istream>
#include <iterator>
#include <ostream>

#include "app/persistence/Keys.h"

namespace mirvella::tool {

bool ParsedArgs::Has(std::string_view name) const
{
    return std::any_of(
        options.begin(), options.end(), [&](const auto& o) { return o.first == name; });
}

std::optional<std::string_view> ParsedArgs::Value(std::string_view name) const
{
    // Searched from the back so that the last of several wins: "--level 1 --level 2" gives "2". A
    // flag that is present gives an empty value, not nullopt.
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->first == name)
            return it->second;
    return std::nullopt;
}

bool ParseArgs(std::span<const std::string_view> args, std::span<const std::string_view> flags,
    std::span<const std::string_view> valued, ParsedArgs& out, std::ostream& err)
{
    auto known = [](std::span<const std::string_view> names, std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // Single-dash arguments are words too, so "-" and "-5" end up among them.
        if (optionsEnded || arg.size() < 3 || arg.substr(0, 2) != "--") {
            if (arg == "--") {
                optionsEnded = true;
                continue;
            }
            out.words.push_back(arg);
            continue;
        }
        std::string_view name = arg;
        std::optional<std::string_view> value;
        // Only the first '=' splits: "--name=a=b" gives "a=b", and "--name=" gives an empty value
        // that still counts as given.
        if (size_t eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        if (known(flags, name)) {
            if (value) {
                err << "mirvella-tool: option " << name << " takes no value\n";
                return false;
            }
            out.options.emplace_back(name, std::string_view{});
        } else if (known(valued, name)) {
            if (!value) {
                if (i + 1 >= args.size()) {
                    err << "mirvella-tool: option " << name << " needs a value\n";
                    return false;
                }
                // The next argument is taken even if it starts with "--"; moving i keeps the loop
                // from reading it again.
                value = args[++i];
            }
            out.options.emplace_back(name, *value);
        } else {
            err << "mirvella-tool: unknown option " << name << "\n";
            return false;
        }
    }
    return true;
}

std::optional<int> ParseGroupArgs(std::span<const std::string_view> words,
    std::span<const std::string_view> flags, std::span<const std::string_view> valued,
    std::string_view usage, ParsedArgs& out, Io& io)
{
    if (!ParseArgs(words, flags, valued, out, io.err)) {
        io.err << usage;
        return kExitUsage;
    }
    // Asked only after a successful parse, so "--help" beside an unknown option is still a usage
    // error.
    if (out.Has("--help")) {
        io.out << usage;
        return kExitOk;
    }
    return std::nullopt;
}

bool IntOption(const ParsedArgs& args, std::string_view name, int min, int max,
    std::optional<int>& out, std::ostream& err)
{
    auto text = args.Value(name);
    if (!text)
        return true;
    int value = 0;
    // Both limits are allowed values, and out changes only once every test has passed.
    if (!persistence::ParseInt(*text, value) || value < min || value > max) {
        err << "mirvella-tool: " << name << " needs a number from " << min << " to " << max << "\n";
        return false;
    }
    out = value;
    return true;
}

std::optional<std::string> ReadStdin(Io& io)
{
    // Stream-buffer iterators keep the whitespace that formatted reads would skip. The extra
    // parentheses stop this from being parsed as a function declaration.
    std::string text((std::istreambuf_iterator<char>(io.in)), std::istreambuf_iterator<char>());
    if (io.in.bad()) {
        io.err << "mirvella-tool: cannot read stdin\n";
        return std::nullopt;
    }
    return text;
}

std::string_view TrimEnd(std::string_view text)
{
    while (!text.empty()
        && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n'
            || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace mirvella::tool
