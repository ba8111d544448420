// mirvella-tool: the command line for people and tests. The first word names a command group
// (Commands.h); the group parses the rest.
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/mirvella-tool/Commands.h"

namespace {

void PrintUsage(std::ostream& out)
{
    out << "usage: mirvella-tool GROUP [ARGS]   (mirvella-tool GROUP --help for each)\n"
           "       mirvella-tool --help | --version\n"
           "groups:\n";
    for (const auto& group : mirvella::tool::kCommandGroups)
        out << "  " << group.name
            << std::string(group.name.size() < 10 ? 10 - group.name.size() : 1, ' ')
            << group.summary << "\n";
}

int Run(const std::vector<std::string_view>& words, mirvella::tool::Io& io)
{
    using namespace mirvella::tool;
    if (words.empty()) {
        PrintUsage(io.err);
        return kExitUsage;
    }
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        PrintUsage(io.out);
        return kExitOk;
    }
    if (words[0] == "--version") {
        io.out << "mirvella-tool " << MIRVELLA_VERSION << "\n";
        return kExitOk;
    }
    for (const auto& group : kCommandGroups)
        if (group.name == words[0])
            return group.run(std::span(words).subspan(1), io);
    io.err << "mirvella-tool: unknown command \"" << words[0] << "\"\n";
    PrintUsage(io.err);
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string_view> words(argv + 1, argv + argc);
    mirvella::tool::Io io{std::cin, std::cout, std::cerr};
    // The last guard against a library exception (JSON, the standard library): a message and a
    // failure code, never an abort.
    try {
        int code = Run(words, io);
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "mirvella-tool: cannot write stdout\n";
            return mirvella::tool::kExitFailed;
        }
        return code;
    } catch (const std::exception& e) {
        std::cerr << "mirvella-tool: " << e.what() << "\n";
        return mirvella::tool::kExitFailed;
    }
}
