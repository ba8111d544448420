/*
 * Builds a server step by step and controls its life. Creation checks the folders, opens the store
 * and the secret, then makes the limiters, log, routes, worker pool and engine, with later steps
 * relying on earlier ones; a failed step ends it with a null result. Route handlers refer to the
 * services by reference, so that object has to keep its address once the routes are registered.
 * Serving needs a successful Bind first, which Start does itself before running the engine on a
 * thread, and Stop shuts the engine down before the pool.
 */
#include "server/Server.h"

#include <sys/stat.h>

#include <algorithm>

#include "server/AccessLog.h"
#include "server/HttpsEngine.h"
#include "server/Router.h"
#include "server/Routes.h"
#include "server/Services.h"
#include "server/UploadCheck.h"
#include "server/WebPages.h"
#include "server/WorkerPool.h"

namespace mirvella::server {

namespace {

// A request body holds at most one archive and a few short fields.
constexpr size_t kMaxBodyBytes = kMaxArchiveBytes + 16 * 1024;

// Creates the data folder readable by its owner only; an existing folder keeps its mode.
bool MakePrivateDir(const std::filesystem::path& dir, std::string& outError)
{
    std::error_code ec;
    // Noted before the folder is created, as afterwards a new folder could not be told from an old
    // one whose mode must be kept.
    bool existed = std::filesystem::exists(dir, ec);
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        outError = "cannot create the folder " + dir.string();
        return false;
    }
    if (!existed)
        ::chmod(dir.c_str(), 0700);
    return true;
}

// The SQLite file `url` names; empty for another kind of store.
std::filesystem::path SqliteFileOf(std::string_view url)
{
    if (KindOfDatabaseUrl(url) != StorageKind::Sqlite)
        return {};
    // Takes what follows the first colon, so "x:/d/a.db" gives "/d/a.db". Without a colon, npos +
    // 1 wraps to 0 and the whole text is the path.
    return std::filesystem::path(std::string(url.substr(url.find(':') + 1)));
}

// Checks the data folder before anything in it is opened: a missing folder or database is
// made, but an empty database file (a truncated copy, a failed restore) is refused unless
// --init asks for a new one in its place, since it would start a server with no accounts.
bool CheckDataFolder(const ServerConfig& config, std::string& outError)
{
    std::error_code ec;
    const auto database = SqliteFileOf(DatabaseUrl(config));
    if (!MakePrivateDir(config.dataDir, outError))
        return false;
    // Unlike the data folder, the content folder is not created when missing; startup fails
    // instead.
    if (!std::filesystem::is_directory(config.contentDir, ec)) {
        outError = "the content folder " + config.contentDir.string() + " does not exist";
        return false;
    }
    if (database.empty())
        return true;
    // A missing file is not empty in this sense and passes, to be made when the store opens. If
    // the size cannot be read, ec is set and the file does not count as empty either, so it is not
    // removed below.
    bool isEmpty = std::filesystem::exists(database, ec)
        && std::filesystem::file_size(database, ec) == 0 && !ec;
    if (isEmpty && !config.init) {
        outError = "the database " + database.string()
            + " is empty: restore it from a backup, or start with --init for a new one";
        return false;
    }
    if (isEmpty)
        std::filesystem::remove(database, ec);
    return true;
}

bool OpenStore(Services& services, std::string& outError)
{
    const auto& config = services.config;
    // Comes first because the account store and the reports are built on a reference to this
    // storage.
    services.storage = OpenStorage(DatabaseUrl(config), config.threads, outError);
    if (!services.storage)
        return false;
    services.accounts = std::make_unique<AccountStore>(*services.storage);
    services.reports = std::make_unique<Reports>(*services.storage, config.maxReports);
    services.info = std::make_unique<InfoService>(config.dataDir / "info.txt");
    if (!services.info->CreateDefault()) {
        outError = "cannot write " + (config.dataDir / "info.txt").string();
        return false;
    }
    services.levels = std::make_unique<LevelFiles>(config.contentDir, config.levelRecheck);
    return true;
}

// Loads the token secret; a new one is made only while no account depends on the old one.
bool OpenSecret(Services& services, std::string& outError)
{
    const auto& config = services.config;
    auto secretFile
        = config.secretFile.empty() ? config.dataDir / "server.secret" : config.secretFile;
    std::error_code ec;
    if (!std::filesystem::exists(secretFile, ec)) {
        // Needs the accounts opened by OpenStore. A negative count is an error, and it is refused
        // like a positive one, since it cannot show that no account depends on the lost secret.
        // Only an exact 0 lets a new secret be made below.
        int64_t accounts = services.accounts->CountAccounts();
        if (accounts != 0) {
            outError = "the secret file " + secretFile.string()
                + " is missing but the database holds "
                + (accounts < 0 ? std::string("accounts") : std::to_string(accounts) + " accounts")
                + ": restore the file from a backup (a new secret would make every account's "
                  "password fail)";
            return false;
        }
    }
    auto secret = LoadOrCreateSecret(secretFile, outError);
    if (!secret)
        return false;
    services.verifier = TokenVerifier::Create(*secret, config.verifier, outError);
    return services.verifier != nullptr;
}

// The sign-in and creation limits live in the store when it is shared by several instances.
void MakeLimiters(Services& services)
{
    const auto& config = services.config;
    // A null pointer means the store is not shared, and the counts then stay in this process's
    // memory. With a shared store the limiters get a wall clock, which the config can replace, and
    // a distinct name for each kind of limit.
    if (SharedFailures* shared = services.storage->Shared()) {
        WallClock clock = config.limitClock ? config.limitClock : SystemWallClock;
        services.accountLimiter = MakeSharedLimiter(config.accountLimits, *shared, "pair", clock);
        services.loginLimiter = MakeSharedLimiter(config.loginLimits, *shared, "login", clock);
        services.known = MakeSharedAddressBook(config.loginLimits.window, *shared, clock);
        services.addressLimiter
            = MakeSharedLimiter(config.addressLimits, *shared, "address", clock);
        services.createLimiter = MakeSharedLimiter(config.createLimits, *shared, "create", clock);
    } else {
        services.accountLimiter = MakeMemoryLimiter(config.accountLimits);
        services.loginLimiter = MakeMemoryLimiter(config.loginLimits);
        // Remembers addresses for the same window as the login limits; in memory it also takes
        // their cap on the number of keys.
        services.known
            = MakeMemoryAddressBook(config.loginLimits.window, config.loginLimits.maxKeys);
        services.addressLimiter = MakeMemoryLimiter(config.addressLimits);
        services.createLimiter = MakeMemoryLimiter(config.createLimits);
    }
    // The report limits are not given the shared store in either case, so each instance counts its
    // own reports.
    services.reportLimiter = std::make_unique<RateLimiter>(config.reportLimits);
    services.allReports = std::make_unique<RateLimiter>(config.allReportLimits);
}

} // namespace

std::unique_ptr<Server> Server::Create(const ServerConfig& config, std::string& outError)
{
    std::unique_ptr<Server> server(new Server());
    auto services = std::make_unique<Services>();
    services->config = config;
    // The order matters: the folder check must see an empty database file before the store opens
    // it, and the secret check counts accounts through the opened store. The first failure skips
    // the rest and leaves its message in outError.
    if (!CheckDataFolder(config, outError) || !OpenStore(*services, outError)
        || !OpenSecret(*services, outError))
        return nullptr;
    MakeLimiters(*services);
    server->log_ = AccessLog::Open(config.accessLog, outError);
    if (!server->log_)
        return nullptr;
    server->router_ = std::make_unique<Router>();
    RegisterRoutes(*server->router_, *services);
    server->pages_ = std::make_unique<WebPages>(*services);
    server->pages_->Register(*server->router_);
    server->pool_ = std::make_unique<WorkerPool>(config.threads, config.transport.maxQueuedJobs);
    TransportLimits limits = config.transport;
    // The config can lower the body limit but not raise it above kMaxBodyBytes.
    limits.maxBodyBytes = std::min(limits.maxBodyBytes, kMaxBodyBytes);
    server->engine_
        = std::make_unique<HttpsEngine>(limits, *server->router_, *server->pool_, *server->log_);
    if (!server->engine_->LoadCertificate(config.certFile, config.keyFile, outError))
        return nullptr;
    // Moves the pointer, not the object, so the references already taken by the routes and pages
    // stay valid.
    server->services_ = std::move(services);
    return server;
}

Server::~Server()
{
    Stop();
}

bool Server::Bind(std::string& outError)
{
    const auto& config = services_->config;
    // The port is read back after binding because the config may hold 0, which leaves the choice
    // to the system.
    if (!engine_->Bind(config.listen, config.port, outError))
        return false;
    port_ = engine_->Port();
    return true;
}

bool Server::Run()
{
    engine_->Run();
    return true;
}

bool Server::Start(std::string& outError)
{
    // Binding happens on the caller's thread, so its error can be returned and Port() is already
    // set when Start returns.
    if (!Bind(outError))
        return false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void Server::Stop()
{
    // Covers a server whose creation failed before the engine was made. The pool is built before
    // the engine, so past this check it exists too.
    if (!engine_)
        return;
    // Stopping the engine lets Run return; without that the join below would wait forever. A
    // server driven by Run directly has no thread to join.
    engine_->Stop();
    if (thread_.joinable())
        thread_.join();
    // Requests being handled finish; their connections are closed already.
    pool_->Stop();
}

TransportCounters Server::Counters() const
{
    // Gives zero counters when there is no engine, the same guard as in Stop; the two readers
    // below do likewise.
    return engine_ ? engine_->Counters() : TransportCounters{};
}

size_t Server::BufferedBytes() const
{
    return engine_ ? engine_->BufferedBytes() : 0;
}

int Server::OpenConnections() const
{
    return engine_ ? engine_->OpenConnections() : 0;
}

} // namespace mirvella::server
