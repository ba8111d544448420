#pragma once
// A real mirvella-server in the test's own process on 127.0.0.1: a CA and certificate made by
// the test, fresh data and content folders, the cheapest hash cost and a free port. Adjust
// `config` before Start(); the server stops when the object goes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "server/Certificates.h"
#include "server/Server.h"
#include "server/ServerConfig.h"
#include "tests/support/TempDir.h"

namespace mirvella::testing {

class LocalServer {
public:
    explicit LocalServer(int threads)
    {
        std::string error;
        if (!server::GenerateCertificates(dir_.path / "certs", "127.0.0.1", certs_, error))
            ADD_FAILURE() << "cannot make test certificates: " << error;
        config.port = 0;
        config.dataDir = dir_.path / "data";
        config.contentDir = dir_.path / "content";
        config.certFile = certs_.certFile;
        config.keyFile = certs_.keyFile;
        config.threads = threads;
        config.verifier.cost = server::HashCost::Minimum;
        std::filesystem::create_directories(config.contentDir);
    }
    ~LocalServer() { Stop(); }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    server::ServerConfig config;

    // Starts the server; false (with a test failure) when it cannot. It is listening on return,
    // so requests made at once wait in the queue rather than fail.
    bool Start()
    {
        // --- an outside site (scripts/cluster-e2e) ---
        // MIRVELLA_TEST_SITE_URL and MIRVELLA_TEST_CA_FILE name a site already running: nothing
        // is started, and the CA file the devices get trusts both that site and this test's own
        // certificate (which the tests' stand-in peers serve).
        if (UseOutsideSite())
            return true;
        // --- end of the outside site ---
        std::string error;
        server_ = server::Server::Create(config, error);
        if (!server_) {
            ADD_FAILURE() << "server not created: " << error;
            return false;
        }
        if (!server_->Start(error)) {
            ADD_FAILURE() << "server not started: " << error;
            server_.reset();
            return false;
        }
        return true;
    }
    void Stop()
    {
        if (server_)
            server_->Stop();
        server_.reset();
    }

    int Port() const { return server_ ? server_->Port() : 0; }
    // The running server (its transport counters, its open connections); nullptr when stopped.
    const server::Server* Running() const { return server_.get(); }
    const server::CertFiles& Certs() const { return certs_; }
    const std::filesystem::path& Root() const { return dir_.path; }
    std::filesystem::path DatabaseFile() const { return config.dataDir / "server.sqlite"; }
    // The base of every route, as the app is given it.
    std::string SiteUrl() const
    {
        if (!outsideSite_.empty())
            return outsideSite_;
        return "https://127.0.0.1:" + std::to_string(Port()) + config.basePath;
    }

private:
    bool UseOutsideSite()
    {
        const char* site = std::getenv("MIRVELLA_TEST_SITE_URL");
        const char* ca = std::getenv("MIRVELLA_TEST_CA_FILE");
        if (!site || !*site)
            return false;
        std::ifstream own(certs_.caFile), outside(ca ? ca : "");
        if (!outside) {
            ADD_FAILURE()
                << "MIRVELLA_TEST_SITE_URL needs MIRVELLA_TEST_CA_FILE, a readable CA file";
            return false;
        }
        const auto both = dir_.path / "certs" / "site-and-own-ca.pem";
        std::ofstream(both) << own.rdbuf() << outside.rdbuf();
        certs_.caFile = both;
        outsideSite_ = site;
        return true;
    }

    std::string outsideSite_;
    TempDir dir_;
    server::CertFiles certs_;
    std::unique_ptr<server::Server> server_;
};

} // namespace mirvella::testing
