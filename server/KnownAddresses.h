#pragma once
// The addresses each login has signed in from lately, in memory only. A login under attack from
// elsewhere is held back for everyone else, but not where its owner has just signed in, so
// wrong tokens from other addresses cannot lock the owner out.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mirvella::server {

class KnownAddresses {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr size_t kPerLogin = 8; // a learner's devices and networks

    // `life`: how long a sign-in keeps an address known; `maxLogins`: the memory bound.
    KnownAddresses(std::chrono::seconds life, size_t maxLogins)
        : life_(life)
        , maxLogins_(maxLogins)
    {
    }

    // Notes a sign-in of `login` from `address` (the oldest of its addresses goes past kPerLogin).
    void Add(
        std::string_view login, std::string_view address, Clock::time_point now = Clock::now());
    // Whether `login` signed in from `address` within the life.
    bool Contains(
        std::string_view login, std::string_view address, Clock::time_point now = Clock::now());

private:
    struct Entry {
        std::string address;
        Clock::time_point seen;
    };

    std::chrono::seconds life_;
    size_t maxLogins_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::vector<Entry>> logins_;
};

} // namespace mirvella::server
