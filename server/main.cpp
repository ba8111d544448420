// mirvella-server: the command line. Flags only; the work is in the server library.

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/Certificates.h"
#include "server/Server.h"
#include "server/ServerConfig.h"

namespace {

mirvella::server::Server* runningServer = nullptr;

void StopOnSignal(int)
{
    // stop() only flips a flag and shuts the listening socket down.
    if (runningServer)
        std::thread([] { runningServer->Stop(); }).detach();
}

int GenCert(const std::vector<std::string_view>& args)
{
    std::string error;
    auto request = mirvella::server::ParseGenCertArgs(args, error);
    if (!request) {
        std::fprintf(stderr, "mirvella-server gen-cert: %s\n%s", error.c_str(),
                     mirvella::server::ServerUsage().c_str());
        return 2;
    }
    mirvella::server::CertFiles files;
    if (!mirvella::server::GenerateCertificates(request->outDir, request->host, files, error)) {
        std::fprintf(stderr, "mirvella-server gen-cert: %s\n", error.c_str());
        return 1;
    }
    std::printf("CA file (point the app at it): %s\ncertificate: %s\nkey: %s\n",
                files.caFile.c_str(), files.certFile.c_str(), files.keyFile.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(mirvella::server::ServerUsage().c_str(), stdout);
        return 0;
    }
    if (!args.empty() && args[0] == "gen-cert")
        return GenCert(std::vector<std::string_view>(args.begin() + 1, args.end()));

    std::string error;
    auto config = mirvella::server::ParseServerArgs(args, error);
    if (!config) {
        std::fprintf(stderr, "mirvella-server: %s\n%s", error.c_str(),
                     mirvella::server::ServerUsage().c_str());
        return 2;
    }
    auto server = mirvella::server::Server::Create(*config, error);
    if (!server || !server->Bind(error)) {
        std::fprintf(stderr, "mirvella-server: %s\n", error.c_str());
        return 1;
    }
    runningServer = server.get();
    std::signal(SIGINT, StopOnSignal);
    std::signal(SIGTERM, StopOnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("mirvella-server: serving https://%s:%d%s\n", config->listen.c_str(),
                server->Port(), config->basePath.c_str());
    std::fflush(stdout);
    bool ok = server->Run();
    runningServer = nullptr;
    return ok ? 0 : 1;
}
