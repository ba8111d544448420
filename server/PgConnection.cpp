/*
 * Wraps libpq so that connections, results and transactions are released by their destructors.
 * PgPool lends a PgConnection through a Lease; Run sends one statement and hands back a PgResult,
 * which owns its rows and stays readable after the next statement. Failures are logged here and
 * reach callers as an empty Lease or a result whose IsOk is false. The pool's mutex guards only
 * idle_ and open_; connecting and reviving happen outside it, on a connection one thread holds.
 */
#include "server/PgConnection.h"

#include <charconv>

#include "server/ServerLog.h"

namespace mirvella::server {

bool PgResult::IsOk() const
{
    if (!result_)
        return false;
    ExecStatusType status = PQresultStatus(result_.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

int64_t PgResult::Changed() const
{
    if (!result_)
        return 0;
    // A statement without a row count gives an empty text here, which from_chars leaves as 0.
    std::string_view text = PQcmdTuples(result_.get());
    int64_t number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

bool PgResult::IsNull(int row, int column) const
{
    return !result_ || PQgetisnull(result_.get(), row, column) == 1;
}

std::string PgResult::Text(int row, int column) const
{
    if (IsNull(row, column))
        return {};
    return std::string(PQgetvalue(result_.get(), row, column),
        static_cast<size_t>(PQgetlength(result_.get(), row, column)));
}

int64_t PgResult::Int(int row, int column) const
{
    std::string text = Text(row, column);
    int64_t number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be a number: "12x" gives 0, not 12.
    return ec == std::errc() && end == text.data() + text.size() ? number : 0;
}

std::string PgResult::Bytes(int row, int column) const
{
    if (IsNull(row, column))
        return {};
    size_t length = 0;
    // Run asks for results in text form, so a bytea arrives escaped and is decoded here. libpq
    // allocates the decoded buffer, which PQfreemem has to release.
    unsigned char* bytes = PQunescapeBytea(
        reinterpret_cast<const unsigned char*>(PQgetvalue(result_.get(), row, column)), &length);
    if (!bytes)
        return {};
    std::string out(reinterpret_cast<const char*>(bytes), length);
    PQfreemem(bytes);
    return out;
}

std::string PgResult::State() const
{
    const char* state = result_ ? PQresultErrorField(result_.get(), PG_DIAG_SQLSTATE) : nullptr;
    return state ? std::string(state) : std::string();
}

std::unique_ptr<PgConnection> PgConnection::Open(const std::string& url, std::string& outError)
{
    // A database host that does not answer holds a request 5 s at most, unless the URL says
    // otherwise (its values come after, so they win).
    const char* keywords[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {"5", url.c_str(), nullptr};
    // The last argument makes libpq expand the URL passed as dbname into its separate settings.
    PGconn* conn = PQconnectdbParams(keywords, values, 1);
    if (!conn) {
        outError = "cannot connect to " + DescribePgUrl(url) + ": out of memory";
        return nullptr;
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to conn, so it is copied before PQfinish, which even a failed
        // connection needs.
        outError = "cannot connect to " + DescribePgUrl(url) + ": " + PQerrorMessage(conn);
        while (!outError.empty() && outError.back() == '\n')
            outError.pop_back();
        PQfinish(conn);
        return nullptr;
    }
    std::unique_ptr<PgConnection> connection(new PgConnection(conn));
    // Notices (a table that exists already) are not the operator's business.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    return connection;
}

PgConnection::~PgConnection()
{
    PQfinish(conn_);
}

PgResult PgConnection::Run(const char* sql, std::initializer_list<PgValue> values)
{
    return Run(sql, std::span<const PgValue>(values.begin(), values.size()));
}

PgResult PgConnection::Run(const char* sql, std::span<const PgValue> values)
{
    // The pointers refer to strings inside `values`, which outlive the call. No parameter types
    // are sent, so the server takes them from the SQL, hence casts such as $1::bigint. libpq reads
    // the lengths for binary values only.
    std::vector<const char*> texts;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const PgValue& value : values) {
        texts.push_back(value.bytes.c_str());
        lengths.push_back(static_cast<int>(value.bytes.size()));
        formats.push_back(value.isBinary ? 1 : 0);
    }
    PgResult result(PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, texts.data(),
        lengths.data(), formats.data(), 0));
    if (!result.IsOk()) {
        std::string message = PQerrorMessage(conn_);
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        ServerLog("database: " + message + " in " + sql);
    }
    return result;
}

bool PgConnection::Revive()
{
    // Reading what waits on the socket (without blocking) finds a connection the database
    // closed while it was idle, as on a restart, before a request is lost to it.
    // The database says goodbye before it closes, so the goodbye is read, then the close.
    bool isOpen = PQstatus(conn_) == CONNECTION_OK;
    for (int read = 0; read < 2 && isOpen; ++read) {
        isOpen = PQconsumeInput(conn_) == 1 && PQstatus(conn_) == CONNECTION_OK;
        // Called for its side effect of parsing what was just read; its answer is not needed.
        PQisBusy(conn_);
    }
    if (isOpen)
        return true;
    PQreset(conn_);
    return PQstatus(conn_) == CONNECTION_OK;
}

PgTransaction::PgTransaction(PgConnection& connection)
    : connection_(connection)
{
    isOpen_ = connection_.Run("BEGIN").IsOk();
}

PgTransaction::~PgTransaction()
{
    if (isOpen_)
        connection_.Run("ROLLBACK");
}

// Call it only when each statement before it succeeded: PostgreSQL answers COMMIT in an aborted
// transaction by rolling back, without an error.
bool PgTransaction::Commit()
{
    if (!isOpen_)
        return false;
    // Cleared first, so the destructor sends no ROLLBACK after a COMMIT, whatever its outcome.
    isOpen_ = false;
    // A failed COMMIT ends the transaction with nothing kept.
    return connection_.Run("COMMIT").IsOk();
}

PgPool::Lease::~Lease()
{
    // A lease that was moved from holds no connection and gives nothing back.
    if (pool_ && connection_)
        pool_->GiveBack(std::move(connection_));
}

// Waits until a connection is idle or a slot is free, with no time limit. A thread that borrows
// again while holding the last connection would therefore wait for itself.
PgPool::Lease PgPool::Borrow()
{
    std::unique_ptr<PgConnection> connection;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        freed_.wait(lock, [&] { return !idle_.empty() || open_ < size_; });
        if (!idle_.empty()) {
            connection = std::move(idle_.back());
            idle_.pop_back();
        } else {
            ++open_; // the slot is taken while connecting, outside the lock
        }
    }
    if (connection) {
        // A connection still down is lent all the same: its statements fail, and its next borrower
        // tries to revive it again.
        if (!connection->Revive())
            ServerLog("database: the connection to " + DescribePgUrl(url_) + " is down");
        return Lease(this, std::move(connection));
    }
    std::string error;
    connection = PgConnection::Open(url_, error);
    if (!connection) {
        ServerLog("database: " + error);
        std::lock_guard<std::mutex> lock(mutex_);
        // Without this, each failed attempt would use up a slot until Borrow waited forever. The
        // woken thread can then try to connect itself.
        --open_;
        freed_.notify_one();
        return Lease();
    }
    return Lease(this, std::move(connection));
}

void PgPool::GiveBack(std::unique_ptr<PgConnection> connection)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // open_ stays as it is, since it counts idle connections too.
    idle_.push_back(std::move(connection));
    freed_.notify_one();
}

std::string DescribePgUrl(const std::string& url)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
    if (!options) {
        PQfreemem(error);
        return "postgresql://(unreadable)";
    }
    std::string user, host, port, dbname;
    // Only these four settings are copied out, so the password stays out of the text. A setting
    // the URL does not give has a null val.
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        std::string_view keyword = option->keyword;
        std::string value = option->val ? option->val : "";
        if (keyword == "user")
            user = value;
        else if (keyword == "host")
            host = value;
        else if (keyword == "port")
            port = value;
        else if (keyword == "dbname")
            dbname = value;
    }
    PQconninfoFree(options);
    std::string text = "postgresql://";
    if (!user.empty())
        text += user + "@";
    text += host;
    if (!port.empty())
        text += ":" + port;
    return text + "/" + dbname;
}

} // namespace mirvella::server
