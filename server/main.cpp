// mirvella-server: the command line. Flags only; the work is in the server library.

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/Certificates.h"
#include "server/Migrate.h"
#include "server/Server.h"
#include "server/ServerConfig.h"
#include "server/ServerLog.h"

namespace {

// Exit codes are 2 for arguments that don't parse, which also prints the usage, 1 when files are
// in the way or generation fails, and 0 on success.
int GenCert(const std::vector<std::string_view>& args)
{
    std::string error;
    auto request = mirvella::server::ParseGenCertArgs(args, error);
    if (!request) {
        std::fprintf(stderr, "mirvella-server gen-cert: %s\n%s", error.c_str(),
            mirvella::server::ServerUsage().c_str());
        return 2;
    }
    auto existing = mirvella::server::ExistingCertificateFile(request->outDir);
    // Checked before anything is generated, so without --force a run that finds an earlier file
    // leaves it untouched.
    if (!request->force && !existing.empty()) {
        std::fprintf(stderr, "mirvella-server gen-cert: %s already exists; --force replaces it\n",
            existing.c_str());
        return 1;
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

int Migrate(const std::vector<std::string_view>& args)
{
    std::string error;
    auto request = mirvella::server::ParseMigrateArgs(args, error);
    if (!request) {
        std::fprintf(stderr, "mirvella-server migrate: %s\n%s", error.c_str(),
            mirvella::server::ServerUsage().c_str());
        return 2;
    }
    // Flushed line by line because stdout is fully buffered when it goes to a pipe or file, and
    // progress would otherwise show up late.
    auto say = [](const std::string& line) {
        std::printf("mirvella-server migrate: %s\n", line.c_str());
        std::fflush(stdout);
    };
    if (!mirvella::server::RunMigrate(*request, say, error)) {
        std::fprintf(stderr, "mirvella-server migrate: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Every connection is a descriptor: take as many as the system allows this process.
void RaiseDescriptorLimit()
{
    rlimit limit{};
    // A process may raise its soft limit up to the hard one without privileges: with 1024 soft and
    // 4096 hard, it ends with 4096. If either call fails, the old limit stays and startup goes on.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// SIGINT and SIGTERM are taken by one waiting thread rather than a handler, so stopping runs as
// ordinary code; the server's threads inherit the blocked mask.
void StopOnSignal(mirvella::server::Server& server)
{
    static mirvella::server::Server* running = &server;
    // Without this, writing to a connection the client has already closed would kill the whole
    // process; ignored, the write just fails with an error.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before the thread below is created, so it inherits the mask. sigwait needs the
    // signals blocked: otherwise their default action would end the process with no orderly stop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::thread([stopSignals] {
        int signal = 0;
        // Waits for one signal only; after calling Stop() the thread ends.
        if (sigwait(&stopSignals, &signal) == 0) {
            mirvella::server::ServerLog(
                std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
            running->Stop();
        }
    }).detach();
}

} // namespace

int main(int argc, char** argv)
{
    // Skips the program name. The views point into argv, which lives as long as the process.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(mirvella::server::ServerUsage().c_str(), stdout);
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        std::printf("mirvella-server %s\n", MIRVELLA_VERSION);
        return 0;
    }
    // A subcommand counts only as the first argument, and its own name is cut off: "gen-cert
    // --force" passes on just "--force". Everything else falls through to the server's flags.
    if (!args.empty() && args[0] == "gen-cert")
        return GenCert(std::vector<std::string_view>(args.begin() + 1, args.end()));
    if (!args.empty() && args[0] == "migrate")
        return Migrate(std::vector<std::string_view>(args.begin() + 1, args.end()));

    std::string error;
    auto config = mirvella::server::ParseServerArgs(args, error);
    if (!config) {
        std::fprintf(stderr, "mirvella-server: %s\n%s", error.c_str(),
            mirvella::server::ServerUsage().c_str());
        return 2;
    }
    RaiseDescriptorLimit();
    auto server = mirvella::server::Server::Create(*config, error);
    // Bind() runs only if Create() gave a server; whichever of them fails, its reason is expected
    // in error.
    if (!server || !server->Bind(error)) {
        std::fprintf(stderr, "mirvella-server: %s\n", error.c_str());
        return 1;
    }
    StopOnSignal(*server);
    std::printf(
        "mirvella-server: %s\n", mirvella::server::StartLine(*config, server->Port()).c_str());
    // Run() comes next, so a buffered line could stay unseen for as long as the server runs.
    std::fflush(stdout);
    mirvella::server::ServerLog("started: " + mirvella::server::StartLine(*config, server->Port()));
    // Kept in a variable because the server is stopped and destroyed before the exit code is
    // returned.
    bool ok = server->Run();
    server->Stop(); // waits for the requests still being handled
    server.reset(); // closes the database cleanly
    mirvella::server::ServerLog("stopped");
    return ok ? 0 : 1;
}
