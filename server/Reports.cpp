#include "server/Reports.h"

#include "platform/text/Fields.h"

namespace mirvella::server {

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
    return storage_.AddReports(batch, maxKept_);
}

std::optional<std::vector<Report>> Reports::Newest(int64_t limit)
{
    return storage_.NewestReports(limit);
}

} // namespace mirvella::server
