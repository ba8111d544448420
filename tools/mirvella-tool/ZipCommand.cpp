// mirvella-tool zip and unzip: the one-entry archive that wraps every pack exchanged with the
// server, from stdin to stdout, to look inside a pack or build one by hand.
#include "tools/mirvella-tool/Commands.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "platform/codec/Zip.h"
#include "tools/mirvella-tool/CommandLine.h"

namespace mirvella::tool {

namespace {

constexpr std::string_view kZipUsage
    = "usage: mirvella-tool zip < DATA > ARCHIVE\n"
      "  wraps all of stdin in a ZIP archive with one deflated entry, packed.dat\n";
constexpr std::string_view kUnzipUsage
    = "usage: mirvella-tool unzip < ARCHIVE > DATA\n"
      "  writes the content of the archive's first entry, whatever its name\n";

// Common to both: no arguments but --help, all of stdin through `convert`, its bytes to stdout;
// `failure` is the message when `convert` gives nothing.
template <typename Convert>
int Filter(std::span<const std::string_view> words, std::string_view usage,
    const std::string& failure, Convert convert, Io& io)
{
    constexpr std::string_view kFlags[] = {"--help"};
    ParsedArgs args;
    if (auto exit = ParseGroupArgs(words, kFlags, {}, usage, args, io))
        return *exit;
    if (!args.words.empty()) {
        io.err << "mirvella-tool: unexpected argument \"" << args.words[0] << "\"\n" << usage;
        return kExitUsage;
    }
    auto input = ReadStdin(io);
    if (!input)
        return kExitFailed;
    const std::string& text = *input;
    std::optional<std::vector<uint8_t>> bytes = convert(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    if (!bytes) {
        io.err << "mirvella-tool: " << failure << "\n";
        return kExitFailed;
    }
    io.out.write(
        reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    return kExitOk;
}

} // namespace

int ZipCommand(std::span<const std::string_view> words, Io& io)
{
    return Filter(
        words, kZipUsage, "cannot build the archive",
        [](std::span<const uint8_t> data) { return codec::Zip(data); }, io);
}

int UnzipCommand(std::span<const std::string_view> words, Io& io)
{
    return Filter(
        words, kUnzipUsage,
        "stdin is not a readable archive, has no entry, or its entry is larger than "
            + std::to_string(codec::UnzipLimits{}.maxBytes) + " bytes",
        [](std::span<const uint8_t> data) { return codec::Unzip(data); }, io);
}

} // namespace mirvella::tool
