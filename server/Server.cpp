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

} // namespace

std::unique_ptr<Server> Server::Create(const ServerConfig& config, std::string& outError)
{
    std::unique_ptr<Server> server(new Server());
    auto services = std::make_unique<Services>();
    services->config = config;
    if (!MakePrivateDir(config.dataDir, outError))
        return nullptr;
    std::error_code ec;
    if (!std::filesystem::is_directory(config.contentDir, ec)) {
        outError = "the content folder " + config.contentDir.string() + " does not exist";
        return nullptr;
    }
    auto secretFile
        = config.secretFile.empty() ? config.dataDir / "server.secret" : config.secretFile;
    auto secret = LoadOrCreateSecret(secretFile, outError);
    if (!secret)
        return nullptr;
    services->verifier = TokenVerifier::Create(*secret, config.verifier, outError);
    if (!services->verifier)
        return nullptr;
    services->db = Database::Open(config.dataDir / "server.sqlite", outError);
    if (!services->db)
        return nullptr;
    services->accounts = std::make_unique<AccountStore>(*services->db);
    services->reports = std::make_unique<Reports>(*services->db, config.maxReports);
    if (!services->accounts->Init() || !services->reports->Init()) {
        outError = "cannot create the tables of " + (config.dataDir / "server.sqlite").string();
        return nullptr;
    }
    services->accountLimiter = std::make_unique<RateLimiter>(config.accountLimits);
    services->loginLimiter = std::make_unique<RateLimiter>(config.loginLimits);
    services->known
        = std::make_unique<KnownAddresses>(config.loginLimits.window, config.loginLimits.maxKeys);
    services->addressLimiter = std::make_unique<RateLimiter>(config.addressLimits);
    services->createLimiter = std::make_unique<RateLimiter>(config.createLimits);
    services->reportLimiter = std::make_unique<RateLimiter>(config.reportLimits);
    services->allReports = std::make_unique<RateLimiter>(config.allReportLimits);
    services->info = std::make_unique<InfoService>(config.dataDir / "info.txt");
    if (!services->info->CreateDefault()) {
        outError = "cannot write " + (config.dataDir / "info.txt").string();
        return nullptr;
    }
    services->levels = std::make_unique<LevelFiles>(config.contentDir, config.levelRecheck);

    server->log_ = AccessLog::Open(config.accessLog, outError);
    if (!server->log_)
        return nullptr;
    server->router_ = std::make_unique<Router>();
    RegisterRoutes(*server->router_, *services);
    server->pages_ = std::make_unique<WebPages>(*services);
    server->pages_->Register(*server->router_);
    server->pool_ = std::make_unique<WorkerPool>(config.threads, config.transport.maxQueuedJobs);
    TransportLimits limits = config.transport;
    limits.maxBodyBytes = std::min(limits.maxBodyBytes, kMaxBodyBytes);
    server->engine_
        = std::make_unique<HttpsEngine>(limits, *server->router_, *server->pool_, *server->log_);
    if (!server->engine_->LoadCertificate(config.certFile, config.keyFile, outError))
        return nullptr;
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
    if (!Bind(outError))
        return false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void Server::Stop()
{
    if (!engine_)
        return;
    engine_->Stop();
    if (thread_.joinable())
        thread_.join();
    // Requests being handled finish; their connections are closed already.
    pool_->Stop();
}

TransportCounters Server::Counters() const
{
    return engine_ ? engine_->Counters() : TransportCounters{};
}

int Server::OpenConnections() const
{
    return engine_ ? engine_->OpenConnections() : 0;
}

} // namespace mirvella::server
