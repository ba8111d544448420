// mirvella-tool level: the app's own packing and unpacking of one level's progress, as the
// account exchange sends and receives it, on a data directory.
#include "tools/mirvella-tool/Commands.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/mirvella-tool/CommandLine.h"
#include "tools/mirvella-tool/SessionArgs.h"

namespace mirvella::tool {

namespace {

// Runs one level through a DataDirSession, with the archive on stdin or stdout and messages on
// err, so a redirected pack holds archive bytes alone. The word and the level key are checked
// before the session opens. Both directions then work on the session's Main, and the preference
// store is flushed before success is reported by unpack.
constexpr std::string_view kUsage
    = "usage: mirvella-tool level pack --data-dir DIR --level-key K [--profile P] > ARCHIVE\n"
      "       mirvella-tool level unpack --data-dir DIR --level-key K [--profile P] < ARCHIVE\n"
      "  K is section × 100000 + level × 100 + language\n"
      "  (105703: section 1, level 57, language 3).\n"
      "  pack     the level's records of profile P (default: the current one) packed and zipped,\n"
      "           as the account exchange sends them; fails when the level has no records.\n"
      "  unpack   stores the archived pack when it is newer than the stored level, as a sync\n"
      "           does; prints \"stored\", or fails and changes nothing.\n"
      "  --resources DIR names the app's resources folder (by default found above the program).\n";

} // namespace

int LevelCommand(std::span<const std::string_view> words, Io& io)
{
    static constexpr std::string_view kFlags[] = {"--help"};
    static constexpr std::string_view kValued[]
        = {"--data-dir", "--level-key", "--profile", "--resources"};
    ParsedArgs args;
    if (auto exit = ParseGroupArgs(words, kFlags, kValued, kUsage, args, io))
        return *exit;
    if (args.words.size() != 1 || (args.words[0] != "pack" && args.words[0] != "unpack")) {
        io.err << "mirvella-tool: level needs pack or unpack\n" << kUsage;
        return kExitUsage;
    }
    std::optional<int> levelKey;
    // The upper limit is the largest key the scheme can form under section 1: 1 × 100000 + 999 ×
    // 100 + 99 = 199999.
    if (!IntOption(args, "--level-key", 0, 199999, levelKey, io.err)) {
        io.err << kUsage;
        return kExitUsage;
    }
    // Key 0 (section 0, level 0, language 0) is within the range, so an absent option is told
    // apart by the empty optional and not by a zero.
    if (!levelKey) {
        io.err << "mirvella-tool: level needs --level-key K\n" << kUsage;
        return kExitUsage;
    }
    const bool packing = args.words[0] == "pack";
    int exit = kExitOk;
    // Only unpack asks for a store it can write. Without a session, the code left in exit becomes
    // the command's result.
    std::unique_ptr<DataDirSession> session = OpenSession(
        args, "level", kUsage, packing ? StoreUse::Reads : StoreUse::Writes, io, exit);
    if (!session)
        return exit;
    // This reference is valid only while session lives, so session has to stay in scope to the end
    // of the function.
    Main& main = *session->main;

    if (packing) {
        std::optional<std::vector<uint8_t>> pack = main.DictionaryLevelPack(*levelKey);
        if (!pack) {
            io.err << "mirvella-tool: level key " << *levelKey << " of profile " << main.gameUser
                   << " has no records to pack\n";
            return kExitFailed;
        }
        // Packing may store the level's missing iteration stamp, as the app does; a read-only
        // store keeps computing it.
        if (!session->prefs->IsReadOnly())
            session->prefs->Flush();
        // Written with an explicit length and no final line break: the archive is binary, may
        // contain zero bytes, and must come out byte for byte.
        io.out.write(reinterpret_cast<const char*>(pack->data()),
            static_cast<std::streamsize>(pack->size()));
        return kExitOk;
    }

    std::optional<std::string> archive = ReadStdin(io);
    if (!archive)
        return kExitFailed;
    const std::string& text = *archive;
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    // A refusal returns before the Flush below, and one message covers all its causes because the
    // result is just true or false.
    if (!main.DictionaryLevelUnpack(*levelKey, bytes)) {
        io.err << "mirvella-tool: not stored: the archive is unreadable, holds no records, or is "
                  "not newer than the stored level\n";
        return kExitFailed;
    }
    // The word "stored" is printed only after the flush succeeds, so a script can rely on it as
    // well as on the exit code.
    if (!session->prefs->Flush()) {
        io.err << "mirvella-tool: the level could not be stored: " << session->prefs->LastError()
               << "\n";
        return kExitFailed;
    }
    io.out << "stored\n";
    return kExitOk;
}

} // namespace mirvella::tool
