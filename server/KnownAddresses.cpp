/*
 * Remembers, under one mutex, when each login last signed in from an address, with both the logins
 * and the addresses per login bounded.
 */
#include "server/KnownAddresses.h"

#include <algorithm>

namespace mirvella::server {

void KnownAddresses::Add(std::string_view login, std::string_view address, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (logins_.size() >= maxLogins_ && !logins_.contains(std::string(login)))
        logins_.erase(logins_.begin()); // full: forget one login rather than grow
    auto& entries = logins_[std::string(login)];
    // Dropping the address's earlier entry before appending it anew keeps the vector in order of
    // last sign-in, so begin() below is the one to forget.
    std::erase_if(
        entries, [&](const Entry& e) { return e.address == address || e.seen + life_ <= now; });
    if (entries.size() >= kPerLogin)
        entries.erase(entries.begin());
    entries.push_back(Entry{std::string(address), now});
}

bool KnownAddresses::Contains(
    std::string_view login, std::string_view address, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = logins_.find(std::string(login));
    if (found == logins_.end())
        return false;
    return std::any_of(found->second.begin(), found->second.end(),
        [&](const Entry& e) { return e.address == address && e.seen + life_ > now; });
}

} // namespace mirvella::server
