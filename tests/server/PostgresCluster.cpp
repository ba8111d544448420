/*
 * Makes, runs and removes a throwaway PostgreSQL 15 server and hands out empty databases on it.
 * The first NewPostgresDatabase call builds the one Cluster of the process by running initdb and
 * pg_ctl as child processes; later calls just add a database through libpq. The cluster pointer
 * and the remembered start error are shared by the public functions, which hold clusterMutex while
 * they use them. A GoogleTest environment, registered while the program's globals are set up,
 * stops the server and deletes its folder after the last test.
 */
#include "tests/server/PostgresCluster.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <vector>

#include "tests/support/TempDir.h"

namespace mirvella::server::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kBin = "/usr/lib/postgresql/15/bin";
constexpr int kPort = 5432; // only the socket in the cluster's own folder listens on it

// Runs a PostgreSQL program, as the "postgres" user when this process is root, with its output
// in `log`. true when it exits with 0.
bool RunAsOwner(const std::vector<std::string>& command, const fs::path& log)
{
    std::vector<std::string> argv;
    if (::geteuid() == 0)
        argv = {"runuser", "-u", "postgres", "--"};
    argv.insert(argv.end(), command.begin(), command.end());
    pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // Append mode keeps the output of initdb and pg_ctl in one log. It is opened before exec,
        // still as the calling user, so postgres needs no right to the file itself.
        FILE* out = std::freopen(log.c_str(), "a", stdout);
        if (out)
            ::dup2(::fileno(stdout), STDERR_FILENO);
        std::vector<char*> args;
        for (auto& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    // A child killed by a signal is a failure too, as is the 127 of a program that could not be
    // started.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A few lines of the cluster's log, for a failure message.
std::string LogTail(const fs::path& log)
{
    std::FILE* in = std::fopen(log.c_str(), "r");
    if (!in)
        return {};
    std::string text;
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, read);
    std::fclose(in);
    // A log of 4000 bytes gives its last 1500, from offset 2500; a shorter one comes back whole.
    return text.size() > 1500 ? text.substr(text.size() - 1500) : text;
}

// Owns the server and its folder. It takes no lock itself and has no destructor that cleans up, so
// Stop has to be called, also after a Start that failed.
class Cluster {
public:
    // Makes and starts the cluster; false with outError set.
    bool Start(std::string& outError)
    {
        auto begin = std::chrono::steady_clock::now();
        if (!fs::exists(kBin / "initdb")) {
            outError = "PostgreSQL 15 is not installed (" + (kBin / "initdb").string()
                + " is missing): run scripts/setup-deps";
            return false;
        }
        dir_ = ::mirvella::testing::MakeTempDir();
        if (dir_.empty()) {
            outError = "cannot make a folder for the PostgreSQL cluster";
            return false;
        }
        // Done before initdb, since that runs as postgres and has to create the data folder in
        // here.
        if (::geteuid() == 0 && !GiveToPostgres(outError))
            return false;
        const fs::path log = dir_ / "cluster.log";
        const std::string data = (dir_ / "data").string();
        if (!RunAsOwner({(kBin / "initdb").string(), "-D", data, "-A", "trust", "-U", "postgres",
                            "-E", "UTF8", "--no-locale", "--no-sync"},
                log)) {
            outError = "initdb failed:\n" + LogTail(log);
            return false;
        }
        // Durability is not what these tests measure: no fsync keeps the start and each
        // database quick. Only the socket in the folder listens.
        const std::string options = "-k " + dir_.string() + " -p " + std::to_string(kPort)
            + " -c listen_addresses= -c fsync=off -c synchronous_commit=off"
              " -c full_page_writes=off -c max_connections=200";
        // With -w pg_ctl waits until the server takes connections, so a database can be made as
        // soon as this succeeds.
        if (!RunAsOwner({(kBin / "pg_ctl").string(), "-D", data, "-o", options, "-l",
                            (dir_ / "server.log").string(), "-w", "-s", "start"},
                log)) {
            outError = "pg_ctl start failed:\n" + LogTail(log) + LogTail(dir_ / "server.log");
            return false;
        }
        isRunning_ = true;
        seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        return true;
    }

    bool Restart(std::string& outError)
    {
        const fs::path log = dir_ / "cluster.log";
        // Fast mode drops open connections instead of waiting for clients to leave. pg_ctl reuses
        // the options of the last start, so the socket, the port and the URLs already handed out
        // stay valid.
        if (!RunAsOwner({(kBin / "pg_ctl").string(), "-D", (dir_ / "data").string(), "-m", "fast",
                            "-w", "-s", "restart"},
                log)) {
            outError = "pg_ctl restart failed:\n" + LogTail(log);
            return false;
        }
        return true;
    }

    void Stop()
    {
        // Immediate mode skips the orderly shutdown, as the data is deleted next; -w waits for the
        // server to be gone before its files are. Clearing dir_ below makes a second Stop do
        // nothing.
        if (isRunning_)
            RunAsOwner({(kBin / "pg_ctl").string(), "-D", (dir_ / "data").string(), "-m",
                           "immediate", "-w", "-s", "stop"},
                dir_ / "cluster.log");
        isRunning_ = false;
        if (!dir_.empty()) {
            std::error_code ec;
            fs::remove_all(dir_, ec);
            dir_.clear();
        }
    }

    std::string Url(const std::string& database) const
    {
        // The part after // is empty and the host is given as a parameter, because libpq reads a
        // host starting with a slash as a socket folder.
        return "postgresql:///" + database + "?host=" + dir_.string()
            + "&port=" + std::to_string(kPort) + "&user=postgres";
    }

    // A new database; its name, or std::nullopt with outError set.
    std::optional<std::string> CreateDatabase(std::string& outError)
    {
        std::string name = "test" + std::to_string(++databases_);
        // CREATE DATABASE needs a connection to an existing database; initdb makes the one named
        // postgres.
        PGconn* conn = PQconnectdb(Url("postgres").c_str());
        bool ok = PQstatus(conn) == CONNECTION_OK;
        if (ok) {
            PGresult* result = PQexec(conn, ("CREATE DATABASE " + name).c_str());
            ok = PQresultStatus(result) == PGRES_COMMAND_OK;
            PQclear(result);
        }
        // The message is read before PQfinish, which frees the connection and the text with it.
        if (!ok)
            outError = std::string("cannot create a test database: ") + PQerrorMessage(conn);
        PQfinish(conn);
        if (!ok)
            return std::nullopt;
        // The caller gets a full URL to connect with, not the bare name.
        return Url(name);
    }

    double Seconds() const { return seconds_; }

private:
    bool GiveToPostgres(std::string& outError)
    {
        passwd* owner = ::getpwnam("postgres");
        if (!owner || ::chown(dir_.c_str(), owner->pw_uid, owner->pw_gid) != 0) {
            outError = "no \"postgres\" user to run the cluster as (the postgresql-15 package "
                       "makes it): run scripts/setup-deps";
            return false;
        }
        return true;
    }

    fs::path dir_;
    bool isRunning_ = false;
    int databases_ = 0;
    double seconds_ = 0;
};

std::mutex clusterMutex;
Cluster* cluster = nullptr;
std::string clusterError;

// Stops the cluster when the program's tests are done.
class ClusterEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        std::lock_guard<std::mutex> lock(clusterMutex);
        if (cluster) {
            std::fprintf(stderr, "PostgreSQL test cluster: made and started in %.2f s\n",
                cluster->Seconds());
            cluster->Stop();
        }
        delete cluster;
        cluster = nullptr;
    }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment
    = ::testing::AddGlobalTestEnvironment(new ClusterEnvironment);

} // namespace

std::optional<std::string> NewPostgresDatabase(std::string& outError)
{
    std::lock_guard<std::mutex> lock(clusterMutex);
    // A failed start is not repeated: clusterError stays set, so later tests fail at once with the
    // same message instead of waiting for another attempt.
    if (!cluster && clusterError.empty()) {
        auto made = std::make_unique<Cluster>();
        if (made->Start(clusterError))
            cluster = made.release();
        else
            made->Stop();
    }
    if (!cluster) {
        outError = clusterError;
        return std::nullopt;
    }
    return cluster->CreateDatabase(outError);
}

bool RestartPostgres(std::string& outError)
{
    std::lock_guard<std::mutex> lock(clusterMutex);
    if (!cluster) {
        outError = "no PostgreSQL cluster is running";
        return false;
    }
    return cluster->Restart(outError);
}

double PostgresStartSeconds()
{
    std::lock_guard<std::mutex> lock(clusterMutex);
    return cluster ? cluster->Seconds() : 0;
}

} // namespace mirvella::server::testing
