#pragma once
// PostgreSQL through libpq: one connection, statements with their values passed apart from the
// SQL text (PQexecParams: nothing a client sends ever becomes SQL), and a small pool of
// connections that the request threads borrow. A connection the server dropped is reset on its
// next use, so a restarted database is taken up again without restarting the server.

#include <libpq-fe.h>

#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirvella::server {

// One value of a statement: text (numbers too) or bytes.
struct PgValue {
    PgValue(std::string_view text)
        : bytes(text)
    {
    }
    PgValue(const char* text)
        : bytes(text)
    {
    }
    PgValue(const std::string& text)
        : bytes(text)
    {
    }
    PgValue(int64_t number)
        : bytes(std::to_string(number))
    {
    }
    PgValue(int number)
        : bytes(std::to_string(number))
    {
    }
    static PgValue Binary(std::span<const uint8_t> data)
    {
        PgValue value(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        value.isBinary = true;
        return value;
    }

    std::string bytes;
    bool isBinary = false;
};

// The answer to one statement; empty when it failed (logged).
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(PGresult* result)
        : result_(result, PQclear)
    {
    }
    bool IsOk() const;
    int Rows() const { return result_ ? PQntuples(result_.get()) : 0; }
    // Rows a write changed; 0 when not known.
    int64_t Changed() const;
    bool IsNull(int row, int column) const;
    std::string Text(int row, int column) const;
    int64_t Int(int row, int column) const;       // 0 when not a number
    std::string Bytes(int row, int column) const; // a bytea column
    // The SQLSTATE of a failure ("23503"); empty when none.
    std::string State() const;

private:
    std::shared_ptr<PGresult> result_;
};

class PgConnection {
public:
    // Connects to `url`. nullptr with outError set (libpq's reason) when it cannot.
    static std::unique_ptr<PgConnection> Open(const std::string& url, std::string& outError);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs `sql` with `values` as $1, $2…; the failure is logged with the SQL, never the values.
    PgResult Run(const char* sql, std::initializer_list<PgValue> values = {});
    PgResult Run(const char* sql, std::span<const PgValue> values);
    // Reconnects when the server dropped the connection. false when it is still down.
    bool Revive();

private:
    explicit PgConnection(PGconn* conn)
        : conn_(conn)
    {
    }
    PGconn* conn_ = nullptr;
};

// One transaction on a connection; rolled back unless Commit succeeds.
class PgTransaction {
public:
    explicit PgTransaction(PgConnection& connection);
    ~PgTransaction();
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;
    bool IsOpen() const { return isOpen_; }
    // false when the commit failed: nothing of the transaction is kept.
    bool Commit();

private:
    PgConnection& connection_;
    bool isOpen_ = false;
};

// Up to `size` connections to one database, opened when first needed.
class PgPool {
public:
    PgPool(std::string url, size_t size)
        : url_(std::move(url))
        , size_(size)
    {
    }

    // A connection lent until the lease goes; empty when none can be opened (logged).
    class Lease {
    public:
        Lease() = default;
        Lease(PgPool* pool, std::unique_ptr<PgConnection> connection)
            : pool_(pool)
            , connection_(std::move(connection))
        {
        }
        Lease(Lease&&) = default;
        Lease& operator=(Lease&&) = default;
        ~Lease();
        explicit operator bool() const { return connection_ != nullptr; }
        PgConnection& operator*() { return *connection_; }
        PgConnection* operator->() { return connection_.get(); }

    private:
        PgPool* pool_ = nullptr;
        std::unique_ptr<PgConnection> connection_;
    };

    Lease Borrow();

private:
    void GiveBack(std::unique_ptr<PgConnection> connection);

    std::string url_;
    size_t size_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
    size_t open_ = 0; // lent and idle
};

// `url` without its password, for the start line and messages.
std::string DescribePgUrl(const std::string& url);

} // namespace mirvella::server
