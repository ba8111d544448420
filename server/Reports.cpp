#include "server/Reports.h"

#include "platform/text/Fields.h"

namespace mirvella::server {

bool Reports::Init()
{
    Connection& db = db_.Writer();
    auto lock = db.Lock();
    return db.Exec("CREATE TABLE IF NOT EXISTS reports ("
                   " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                   " time INTEGER NOT NULL,"
                   " text TEXT NOT NULL)");
}

bool Reports::IsValidText(std::string_view report)
{
    return report.size() <= kMaxLength && text::IsAsciiWord(report);
}

bool Reports::Add(std::string_view text, int64_t now)
{
    if (!IsValidText(text))
        return false;
    return Wait(Queue(text, now));
}

std::shared_ptr<void> Reports::Queue(std::string_view text, int64_t now)
{
    std::lock_guard<std::mutex> lock(batchMutex_);
    if (!filling_)
        filling_ = std::make_shared<Batch>();
    filling_->reports.push_back(Report{now, std::string(text)});
    return filling_;
}

bool Reports::Wait(const std::shared_ptr<void>& ticket)
{
    auto mine = std::static_pointer_cast<Batch>(ticket);
    std::unique_lock<std::mutex> lock(batchMutex_);
    // Group commit: one waiter writes every report queued at the time in one transaction (one
    // sync) while the others wait for it. A report is answered only once it is on disk.
    while (!mine->isDone) {
        if (isWriting_) {
            batchDone_.wait(lock);
            continue;
        }
        isWriting_ = true;
        std::shared_ptr<Batch> batch = std::move(filling_);
        filling_.reset();
        lock.unlock();
        bool ok = WriteBatch(batch->reports);
        lock.lock();
        batch->isOk = ok;
        batch->isDone = true;
        isWriting_ = false;
        batchDone_.notify_all();
    }
    return mine->isOk;
}

bool Reports::WriteBatch(const std::vector<Report>& batch)
{
    Connection& db = db_.Writer();
    auto lock = db.Lock();
    Transaction tx(db);
    if (!tx.IsOpen())
        return false;
    for (const Report& report : batch) {
        Query insert(db, "INSERT INTO reports (time, text) VALUES (?1, ?2)");
        if (insert.Bind(1, report.time).Bind(2, report.text).Step() != SQLITE_DONE)
            return false;
    }
    Query trim(db, "DELETE FROM reports WHERE id <= (SELECT max(id) FROM reports) - ?1");
    if (trim.Bind(1, maxKept_).Step() != SQLITE_DONE)
        return false;
    return tx.Commit();
}

std::optional<std::vector<Report>> Reports::Newest(int64_t limit)
{
    Connection& db = db_.Reader();
    auto lock = db.Lock();
    Query q(db, "SELECT time, text FROM reports ORDER BY id DESC LIMIT ?1");
    q.Bind(1, limit);
    std::vector<Report> reports;
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW)
        reports.push_back({q.Int(0), q.Text(1)});
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return reports;
}

} // namespace mirvella::server
