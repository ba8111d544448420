// mirvella-server: the command line. Flags only; the work is in the server library.

#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/Certificates.h"
#include "server/Server.h"
#include "server/ServerConfig.h"

namespace {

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
    if (!args.empty() && args[0] == "--version") {
        std::printf("mirvella-server %s\n", MIRVELLA_VERSION);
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
    // SIGINT and SIGTERM are taken by one waiting thread rather than a handler, so stopping runs
    // as ordinary code; the request threads inherit the blocked mask.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    static std::mutex runningMutex;
    static mirvella::server::Server* running = server.get();
    std::thread([stopSignals] {
        int signal = 0;
        if (sigwait(&stopSignals, &signal) == 0) {
            std::lock_guard<std::mutex> lock(runningMutex);
            if (running)
                running->Stop();
        }
    }).detach();
    std::printf("mirvella-server: serving https://%s:%d%s\n", config->listen.c_str(),
        server->Port(), config->basePath.c_str());
    std::fflush(stdout);
    bool ok = server->Run();
    {
        std::lock_guard<std::mutex> lock(runningMutex);
        running = nullptr;
    }
    server.reset(); // closes the database cleanly
    return ok ? 0 : 1;
}
