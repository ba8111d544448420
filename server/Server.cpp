#include "server/Server.h"

#include <chrono>

#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <exception>

#include "server/HttpsServer.h"
#include "server/Routes.h"
#include "server/ServerLog.h"
#include "server/Services.h"
#include "server/UploadCheck.h"
#include "server/WebPages.h"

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
    services->addressLimiter = std::make_unique<RateLimiter>(config.addressLimits);
    services->createLimiter = std::make_unique<RateLimiter>(config.createLimits);
    services->info = std::make_unique<InfoService>(config.dataDir / "info.txt");
    if (!services->info->CreateDefault()) {
        outError = "cannot write " + (config.dataDir / "info.txt").string();
        return nullptr;
    }
    services->levels = std::make_unique<LevelFiles>(config.contentDir, config.levelRecheck);

    auto http = std::make_unique<HttpsServer>(config.certFile.c_str(), config.keyFile.c_str());
    if (!http->is_valid()) {
        outError = "cannot load the certificate " + config.certFile.string() + " and key "
            + config.keyFile.string();
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(http->ssl_context(), TLS1_2_VERSION);
    // AES-128-GCM first: as strong as the app needs and the cheapest for both ends per record.
    SSL_CTX_set_ciphersuites(http->ssl_context(),
        "TLS_AES_128_GCM_SHA256:TLS_CHACHA20_POLY1305_SHA256:TLS_AES_256_GCM_SHA384");
    SSL_CTX_set_options(http->ssl_context(), SSL_OP_CIPHER_SERVER_PREFERENCE);
    int threads = config.threads;
    http->new_task_queue
        = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // Without keep-alive and TCP_NODELAY every few requests pay a new TLS handshake and small
    // answers wait for the delayed-ACK timer.
    http->set_keep_alive_max_count(100000);
    http->set_keep_alive_timeout(5);
    http->set_tcp_nodelay(true);
    http->set_read_timeout(10, 0);
    http->set_write_timeout(10, 0);
    http->set_payload_max_length(kMaxBodyBytes);
    http->set_default_headers({{"X-Content-Type-Options", "nosniff"}});
    // Not the library's SO_REUSEPORT: a second server on the same port must fail, not share it.
    Server* self = server.get();
    http->set_socket_options([self](int fd) {
        int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        self->listenFd_ = fd;
    });
    http->set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, const std::exception_ptr& error) {
            std::string what = "unknown exception";
            try {
                if (error)
                    std::rethrow_exception(error);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            ServerLog("error in " + req.method + " " + req.path + ": " + what);
            res.status = 500;
            res.set_content("server error", "text/plain; charset=utf-8");
        });
    http->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            res.set_content(
                res.status == 404 ? "not found" : "request refused", "text/plain; charset=utf-8");
    });
    // Only failures are logged, by path alone: bodies carry tokens and passwords.
    http->set_logger([](const httplib::Request& req, const httplib::Response& res) {
        if (res.status >= 500)
            ServerLog(req.method + " " + req.path + " -> " + std::to_string(res.status));
    });

    Services* parts = services.get();
    http->set_pre_routing_handler([parts](const httplib::Request& req, httplib::Response& res) {
        return AnswerLevelFile(*parts, req, res) ? httplib::Server::HandlerResponse::Handled
                                                 : httplib::Server::HandlerResponse::Unhandled;
    });
    RegisterRoutes(*http, *services);
    server->pages_ = std::make_unique<WebPages>(*services);
    server->pages_->Register(*http);
    server->services_ = std::move(services);
    server->http_ = std::move(http);
    return server;
}

Server::~Server()
{
    Stop();
}

bool Server::Bind(std::string& outError)
{
    const auto& config = services_->config;
    if (config.port == 0) {
        port_ = http_->bind_to_any_port(config.listen);
    } else if (http_->bind_to_port(config.listen, config.port)) {
        port_ = config.port;
    }
    if (port_ <= 0) {
        port_ = 0;
        outError = "cannot listen on " + config.listen + ":" + std::to_string(config.port);
        return false;
    }
    // The library listens with a queue of 5; a burst of new connections (32 clients starting at
    // once) would see dropped SYNs and a second's wait. Listening again only lengthens the queue.
    if (listenFd_ >= 0)
        ::listen(listenFd_, 1024);
    return true;
}

bool Server::Run()
{
    return http_->listen_after_bind();
}

bool Server::Start(std::string& outError)
{
    if (!Bind(outError))
        return false;
    finished_ = false;
    thread_ = std::thread([this] {
        Run();
        finished_ = true;
    });
    return true;
}

void Server::Stop()
{
    if (!http_)
        return;
    if (!thread_.joinable()) {
        http_->stop();
        return;
    }
    // The library ignores a stop that comes before its listen loop has begun, so a Stop right
    // after Start would wait for ever; ask again until the loop has seen it.
    while (!finished_) {
        http_->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread_.join();
}

} // namespace mirvella::server
