// mirvella-tool prefs: the preference store of a data directory (DIR/prefs.sqlite), key by key,
// for people who inspect or repair a learner's progress.
#include "tools/mirvella-tool/Commands.h"

#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "app/persistence/Keys.h"
#include "platform/store/Preferences.h"
#include "tools/mirvella-tool/CommandLine.h"

namespace mirvella::tool {

namespace {

// Checks the command line against a table of command shapes, opens the store with the access that
// command needs, and hands over to one function per command. Set and delete change the open store
// and then flush it, and the flush decides their exit code. Malformed command lines give
// kExitUsage; a missing store or key, a bad number or a failed write gives kExitFailed.
constexpr std::string_view kUsage
    = "usage: mirvella-tool prefs --data-dir DIR COMMAND\n"
      "  list [PREFIX]      every key (or those starting with PREFIX) with its kind and value,\n"
      "                     tab-separated, sorted by key; tabs, line breaks and backslashes in\n"
      "                     keys and values are written as \\t, \\n and \\\\\n"
      "  get KEY            the value of KEY\n"
      "  set KEY VALUE [--int | --string]\n"
      "                     store VALUE under KEY; an existing key keeps its kind unless one is\n"
      "                     given, a new key needs one. VALUE - reads the value from stdin (one\n"
      "                     final line break dropped), for values too long for an argument\n"
      "  delete KEY         remove KEY\n"
      "The store is DIR/prefs.sqlite; list, get and delete never create it, and list and get\n"
      "only read it (a store this user may not write is fine for them).\n";

// How a command opens the store: list and get only read (and never create it), delete writes
// an existing one, set may create it.
enum class Access { ReadOnly, Existing, MayCreate };

// Keeps each entry of list on one line with exactly two separating tabs. The backslash is escaped
// too, so that the result can be reversed: a real tab becomes \t, while a backslash followed by
// the letter t becomes \\t.
std::string Escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Returns std::nullopt, with the reason on err, when the directory or store is missing (and may
// not be created) or the store cannot be opened.
std::optional<store::Preferences> OpenStore(
    std::string_view dataDir, Access access, std::ostream& err)
{
    // The error_code overloads report trouble such as a forbidden path as false instead of
    // throwing, so it ends in the messages below.
    std::error_code error;
    const std::filesystem::path dir(dataDir);
    if (!std::filesystem::is_directory(dir, error)) {
        err << "mirvella-tool: no data directory \"" << dataDir << "\"\n";
        return std::nullopt;
    }
    const auto file = dir / "prefs.sqlite";
    // Tested before Open so that a mistyped directory is reported and not answered with a new,
    // empty store. Only set skips this test.
    if (access != Access::MayCreate && !std::filesystem::exists(file, error)) {
        err << "mirvella-tool: no preference store at \"" << file.string() << "\"\n";
        return std::nullopt;
    }
    std::string reason;
    // Existing and MayCreate both open for reading and writing; what separates them is the
    // existence test above.
    auto prefs = store::Preferences::Open(file, reason,
        access == Access::ReadOnly ? store::StoreAccess::ReadOnly : store::StoreAccess::ReadWrite);
    if (!prefs)
        err << "mirvella-tool: " << reason << "\n";
    return prefs;
}

// Common end of Set and Delete: their change counts as done only when the flush succeeds,
// otherwise the store's own reason is printed.
int Flushed(store::Preferences& prefs, std::ostream& err)
{
    if (prefs.Flush())
        return kExitOk;
    err << "mirvella-tool: " << prefs.LastError() << "\n";
    return kExitFailed;
}

int List(const store::Preferences& prefs, std::string_view prefix, Io& io)
{
    for (const auto& entry : prefs.List()) {
        // compare cuts the range to the key's length, so a key shorter than the prefix is simply
        // unequal: "ab" does not match "abc". An empty prefix matches every key.
        if (entry.key.compare(0, prefix.size(), prefix) != 0)
            continue;
        io.out << Escaped(entry.key) << '\t' << entry.kind << '\t' << Escaped(entry.text) << '\n';
    }
    return kExitOk;
}

int Get(const store::Preferences& prefs, std::string_view key, Io& io)
{
    auto entry = prefs.Find(key);
    if (!entry) {
        io.err << "mirvella-tool: no key \"" << key << "\" in " << prefs.File().string() << "\n";
        return kExitFailed;
    }
    // The value goes out unescaped, unlike in List, so a value with tabs or line breaks appears as
    // it is stored, followed by one added line break.
    io.out << entry->text << '\n';
    return kExitOk;
}

// Settles the kind first, then converts and writes. Each refusal returns before a write call, so
// the key keeps its old value.
int Set(store::Preferences& prefs, std::string_view key, std::string_view value,
    const ParsedArgs& args, Io& io)
{
    if (args.Has("--int") && args.Has("--string")) {
        io.err << "mirvella-tool: give --int or --string, not both\n";
        return kExitUsage;
    }
    bool asInt = args.Has("--int");
    if (!asInt && !args.Has("--string")) {
        // Without a flag the stored entry decides the kind, which keeps an int key from turning
        // into a string by accident. A new key has nothing to go by and is refused.
        auto entry = prefs.Find(key);
        if (!entry) {
            io.err << "mirvella-tool: \"" << key << "\" is a new key: say --int or --string\n";
            return kExitUsage;
        }
        asInt = entry->kind == "int";
    }
    if (asInt) {
        // The text must parse as an int before WriteInt is reached; "12x" under an int key ends in
        // the message, not in a partly read number.
        int number = 0;
        if (!persistence::ParseInt(value, number)) {
            io.err << "mirvella-tool: \"" << value << "\" is not a whole number from "
                   << std::numeric_limits<int>::min() << " to " << std::numeric_limits<int>::max()
                   << "\n";
            return kExitFailed;
        }
        prefs.WriteInt(key, number);
    } else {
        prefs.WriteString(key, value);
    }
    return Flushed(prefs, io.err);
}

// prefs set with its value from the arguments, or from stdin for "-".
int SetFromArgs(store::Preferences& prefs, const ParsedArgs& args, Io& io)
{
    // words[0] is the command itself, words[1] the key and words[2] the value. PrefsCommand has
    // already checked that all three are there.
    if (args.words[2] != "-")
        return Set(prefs, args.words[1], args.words[2], args, io);
    std::optional<std::string> value = ReadStdin(io);
    if (!value)
        return kExitFailed;
    // A view into value, so value must outlive the call to Set below.
    std::string_view text = *value;
    // Takes off one line break at most, since shells and editors add one: "5\r\n" becomes "5",
    // while "a\n\n" keeps its first break and becomes "a\n".
    if (text.ends_with('\n'))
        text.remove_suffix(text.ends_with("\r\n") ? 2 : 1);
    return Set(prefs, args.words[1], text, args, io);
}

int Delete(store::Preferences& prefs, std::string_view key, Io& io)
{
    // Looked up first so that a mistyped key is reported as a failure instead of passing for a
    // successful deletion.
    if (!prefs.Exists(key)) {
        io.err << "mirvella-tool: no key \"" << key << "\" in " << prefs.File().string() << "\n";
        return kExitFailed;
    }
    prefs.Delete(key);
    return Flushed(prefs, io.err);
}

} // namespace

int PrefsCommand(std::span<const std::string_view> words, Io& io)
{
    constexpr std::string_view kFlags[] = {"--help", "--int", "--string"};
    constexpr std::string_view kValued[] = {"--data-dir"};
    ParsedArgs args;
    if (auto exit = ParseGroupArgs(words, kFlags, kValued, kUsage, args, io))
        return *exit;
    auto dataDir = args.Value("--data-dir");
    if (!dataDir || dataDir->empty()) {
        io.err << "mirvella-tool: prefs needs --data-dir DIR\n" << kUsage;
        return kExitUsage;
    }
    if (args.words.empty()) {
        io.err << "mirvella-tool: prefs needs a command\n" << kUsage;
        return kExitUsage;
    }
    const std::string_view command = args.words[0];
    // One row per command: its name, how many words may follow it, and how the store is opened for
    // it. A new command needs a row here and a branch in the dispatch at the end.
    struct Shape {
        std::string_view name;
        size_t minWords, maxWords; // after the command
        Access access;
    };
    constexpr Shape kShapes[] = {
        {"list", 0, 1, Access::ReadOnly},
        {"get", 1, 1, Access::ReadOnly},
        {"set", 2, 2, Access::MayCreate},
        {"delete", 1, 1, Access::Existing},
    };
    // Stays null when no row has the name, which is how an unknown command is recognised.
    const Shape* shape = nullptr;
    for (const auto& s : kShapes)
        if (s.name == command)
            shape = &s;
    if (!shape) {
        io.err << "mirvella-tool: unknown prefs command \"" << command << "\"\n" << kUsage;
        return kExitUsage;
    }
    // The words are known not to be empty here, so the subtraction cannot wrap around. For "set
    // KEY VALUE" there are 3 words and count is 2.
    const size_t count = args.words.size() - 1;
    if (count < shape->minWords || count > shape->maxWords) {
        io.err << "mirvella-tool: wrong number of arguments for prefs " << command << "\n"
               << kUsage;
        return kExitUsage;
    }
    // The parser accepts both flags for every command, so those that have no use for them must
    // refuse them here.
    if (command != "set" && (args.Has("--int") || args.Has("--string"))) {
        io.err << "mirvella-tool: --int and --string belong to prefs set\n";
        return kExitUsage;
    }

    // Opened only after the command and its word count are accepted, because opening for set may
    // create the file.
    auto prefs = OpenStore(*dataDir, shape->access, io.err);
    if (!prefs)
        return kExitFailed;
    // The prefix is optional, so words[1] may be read only when count is 1; otherwise the empty
    // prefix lists everything.
    if (command == "list")
        return List(*prefs, count ? args.words[1] : std::string_view{}, io);
    if (command == "get")
        return Get(*prefs, args.words[1], io);
    if (command == "set")
        return SetFromArgs(*prefs, args, io);
    // Only delete is left at this point, since the table lookup has turned away every other name.
    return Delete(*prefs, args.words[1], io);
}

} // namespace mirvella::tool
