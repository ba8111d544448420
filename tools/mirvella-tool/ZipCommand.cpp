// mirvella-tool zip and unzip: the one-entry archive that wraps every pack exchanged with the
// server, from stdin to stdout, to look inside a pack or build one by hand.
#include "tools/mirvella-tool/Commands.h"

#include <ostream>
#include <span>
#include <string>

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

// Common to both: no arguments but --help; stdin read whole. Returns a negative value to go
// on, or the exit code to end with.
int Prepare(
    std::span<const std::string_view> words, std::string_view usage, Io& io, std::string& input)
{
    constexpr std::string_view kFlags[] = {"--help"};
    ParsedArgs args;
    if (auto exit = ParseGroupArgs(words, kFlags, {}, usage, args, io))
        return *exit;
    if (!args.words.empty()) {
        io.err << "mirvella-tool: unexpected argument \"" << args.words[0] << "\"\n" << usage;
        return kExitUsage;
    }
    auto text = ReadAll(io.in);
    if (!text) {
        io.err << "mirvella-tool: cannot read stdin\n";
        return kExitFailed;
    }
    input = std::move(*text);
    return -1;
}

std::span<const uint8_t> AsBytes(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

void Write(const std::vector<uint8_t>& bytes, std::ostream& out)
{
    out.write(
        reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int ZipCommand(std::span<const std::string_view> words, Io& io)
{
    std::string input;
    if (int code = Prepare(words, kZipUsage, io, input); code >= 0)
        return code;
    auto archive = codec::Zip(AsBytes(input));
    if (!archive) {
        io.err << "mirvella-tool: cannot build the archive\n";
        return kExitFailed;
    }
    Write(*archive, io.out);
    return kExitOk;
}

int UnzipCommand(std::span<const std::string_view> words, Io& io)
{
    std::string input;
    if (int code = Prepare(words, kUnzipUsage, io, input); code >= 0)
        return code;
    auto content = codec::Unzip(AsBytes(input));
    if (!content) {
        io.err << "mirvella-tool: stdin is not a readable archive, has no entry, or its entry is "
                  "larger than "
               << codec::UnzipLimits{}.maxBytes << " bytes\n";
        return kExitFailed;
    }
    Write(*content, io.out);
    return kExitOk;
}

} // namespace mirvella::tool
