#pragma once
// The server tests' server: the in-process server of tests/support with 8 request threads, on
// either store (its SQLite file, or a fresh database of the program's PostgreSQL cluster), and
// HTTPS clients that trust only the test's CA.

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/LocalServer.h"
#include "tests/support/TempDir.h"

namespace mirvella::server::testing {

using ::mirvella::testing::TempDir;

// The stores the protocol and security tests run on: one list of tests, a fixture per store.
enum class Store { Sqlite, Postgresql };
inline const Store kStores[] = {Store::Sqlite, Store::Postgresql};
// "Sqlite" or "Postgresql", for the names of parameterised tests.
std::string StoreName(Store store);
std::string StoreCaseName(const ::testing::TestParamInfo<Store>& info);
void PrintTo(Store store, std::ostream* os);

class TestServer : public ::mirvella::testing::LocalServer {
public:
    // On PostgreSQL the test fails at once, saying why, when no cluster can be started.
    explicit TestServer(Store store = Store::Sqlite);

    // The database the server is given; on SQLite its file in the data folder.
    std::string DatabaseUrl() const;
    // The report texts kept, newest first, read from the store itself; empty when unreadable
    // (a test failure).
    std::vector<std::string> KeptReports() const;

    // A client that verifies the server against the test's CA.
    std::unique_ptr<httplib::SSLClient> Client(const std::string& host = "127.0.0.1") const;

    // POST of a URL-encoded form to base + path; the body, or "HTTP <status>" when the status
    // is not 200, or "ERROR" when no answer came.
    std::string PostForm(const std::string& path, const httplib::Params& fields) const;
    // POST of multipart form data.
    std::string PostParts(
        const std::string& path, const httplib::MultipartFormDataItems& parts) const;
    // GET of base + path, answered the same way.
    std::string Get(const std::string& path) const;

    // The app's requests for an account, answered as PostForm answers: creating it from the
    // default app, and reading its state.
    std::string AddAccount(const std::string& login, const std::string& password) const;
    std::string AccountState(const std::string& login, const std::string& password) const;
};

// The token the app sends for a password.
std::string TokenOf(const std::string& password);

// The parts of a save exactly as the app sends them: the fields, then the file part "data"
// named "level.dat".
httplib::MultipartFormDataItems SaveParts(const std::string& login, const std::string& password,
    const std::string& level, const std::string& iter, const std::string& data);

// An archived current-form pack of `records` records with short histories, as the app uploads.
std::vector<uint8_t> LevelArchive(int records, int32_t stamp);
// An archived favourites text.
std::vector<uint8_t> FavouritesArchive(const std::string& text);
// Bytes as a string, for request bodies.
std::string AsString(const std::vector<uint8_t>& bytes);

// The raw bytes of a file, or empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& file);

} // namespace mirvella::server::testing
