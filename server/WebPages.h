#pragma once
// The two web pages the app links to: the privacy policy, and data management, where a learner
// signs in with the app's login and password, sees what the server holds for the account and
// can delete it. Sign-in sessions live in memory only, behind a cookie that scripts cannot read.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/HttpMessage.h"
#include "server/Router.h"
#include "server/Services.h"

namespace mirvella::server {

// Whether a secret sent back by a client equals the one kept, compared in constant time.
bool IsSameSecret(std::string_view given, std::string_view expected);

// Text made safe for HTML element content and attribute values.
std::string HtmlEscape(std::string_view text);

class WebPages {
public:
    explicit WebPages(Services& services)
        : services_(services)
    {
    }

    // The index page at the base path, the policy and the data-management pages.
    void Register(Router& router);

private:
    struct Session {
        std::string login;
        std::string csrf; // must come back with every form of the signed-in page
        std::chrono::steady_clock::time_point expiry;
    };

    void ShowIndex(Response& res) const;
    void ShowDataManagement(const Request& req, Response& res);
    void SignInPost(const Request& req, Response& res);
    void DeletePost(const Request& req, Response& res);
    void SignOutPost(const Request& req, Response& res);

    // The session named by the request's cookie; std::nullopt when none or expired.
    std::optional<Session> FindSession(const Request& req, std::string* outId = nullptr);
    // A new session for `login`; returns the cookie value.
    std::string StartSession(const std::string& login);
    void EndSessions(const std::string& login);

    std::string PagePath() const;
    std::string CookieHeader(std::string_view value, int maxAge) const;

    Services& services_;
    std::mutex mutex_;
    std::unordered_map<std::string, Session> sessions_; // by the hash of the cookie value
};

} // namespace mirvella::server
