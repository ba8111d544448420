/*
 * Serves the HTML pages on which a person reads the privacy policy, signs in, sees what is stored
 * for an account and deletes it. A sign-in puts a session into an in-memory map guarded by one
 * mutex, and later requests find it through their cookie. The delete and sign-out forms carry the
 * session's csrf value, which has to come back unchanged before anything is erased. Pages are
 * joined from strings, so text such as a login goes through HtmlEscape on its way into a body.
 * Accounts, the verifier and the configuration are reached through the shared services.
 */
#include "server/WebPages.h"

#include <sodium.h>

#include <ctime>
#include <vector>

#include "app/learning/CatalogueRules.h"
#include "platform/codec/Hex.h"
#include "platform/codec/Md5.h"
#include "server/Routes.h"

namespace mirvella::server {

namespace {

constexpr const char* kCookieName = "mirvella_session";
// On reaching this number StartSession first drops the expired sessions and then, if that frees
// nothing, one more.
constexpr size_t kMaxSessions = 10000;
constexpr size_t kMaxPasswordBytes = 256;

// Indexed by the language part of a level key. The comparison with 5 in LevelName has to follow
// the length of this array.
const char* kLanguageNames[] = {"English", "Russian", "Spanish", "German", "French"};

// The text is twice as long as `bytes`: 32 bytes give the 64 characters that FindSession expects
// of a cookie.
std::string RandomHex(size_t bytes)
{
    std::vector<uint8_t> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    return codec::HexDigits(raw);
}

// Sessions are kept by a hash of the cookie, so a memory dump does not hand out live cookies.
std::string SessionKey(std::string_view cookie)
{
    // An unkeyed, fast hash is enough here because the cookie is 32 random bytes and cannot be
    // found by trying likely values. The same cookie gives the same key each time, so a lookup
    // needs no stored copy of it.
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(cookie.data()),
        cookie.size(), nullptr, 0);
    return codec::HexDigits(hash);
}

std::string CookieValue(const Request& req)
{
    std::string header = req.Header("Cookie");
    std::string_view rest(header);
    std::string_view name = kCookieName;
    // Goes through the items between semicolons and returns the first with the right name. For
    // "a=1; mirvella_session=xy" the first item is "a=1"; the second loses its leading space and
    // yields "xy".
    while (!rest.empty()) {
        size_t semi = rest.find(';');
        std::string_view item = rest.substr(0, semi);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        // The size test comes first so that the character after the name exists. That character
        // must be "=", or a cookie whose name merely starts the same way would match.
        if (item.size() > name.size() && item.substr(0, name.size()) == name
            && item[name.size()] == '=')
            return std::string(item.substr(name.size() + 1));
        if (semi == std::string_view::npos)
            break;
        rest.remove_prefix(semi + 1);
    }
    return {};
}

std::string FormatDate(int64_t unixSeconds)
{
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    // gmtime_r fills the local `utc` instead of a static buffer, so calls on different threads do
    // not overwrite each other. A time of 0 gives "1970-01-01 00:00 UTC", 20 characters, well
    // within the 32.
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
    return text;
}

std::string LevelName(int levelKey)
{
    int language = learning::LevelKeyLanguage(levelKey);
    int section = learning::LevelKeySection(levelKey);
    int level = learning::LevelKeyLevel(levelKey);
    // A language beyond the table still gets a readable name: 7 becomes "Language 7".
    std::string languageName
        = language < 5 ? kLanguageNames[language] : "Language " + std::to_string(language);
    std::string sectionName = section == 0 ? "Words" : "Phrases";
    if (level == kFavouritesLevel)
        return languageName + ", " + sectionName + ", favourites";
    // Keys count levels from 0 and people from 1, so language 1, section 0, level 2 reads
    // "Russian, Words, level 3". The favourites level has been dealt with above, since its number
    // means nothing to a reader.
    return languageName + ", " + sectionName + ", level " + std::to_string(level + 1);
}

// The title is escaped here but the body goes in as it is, since it holds markup; whoever builds a
// body has to escape the values put into it.
std::string Page(std::string_view title, std::string_view body)
{
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>";
    html += HtmlEscape(title);
    html += " - Mirvella</title><style>"
            "body{font-family:sans-serif;max-width:40em;margin:2em auto;padding:0 1em;"
            "line-height:1.5;color:#222}"
            "h1{font-size:1.6em}table{border-collapse:collapse;width:100%}"
            "td,th{border-bottom:1px solid #ddd;padding:.3em;text-align:left}"
            "label{display:block;margin:.6em 0}input[type=text],input[type=password]"
            "{width:100%;padding:.4em;box-sizing:border-box}"
            "button{padding:.5em 1.2em;margin-top:.6em}.error{color:#a00}.danger{color:#fff;"
            "background:#b00;border:0}"
            "</style></head><body>";
    html += body;
    html += "</body></html>\n";
    return html;
}

void SendPage(Response& res, int status, std::string_view title, std::string_view body)
{
    res.status = status;
    // Pages may show account data and a csrf value, so neither the browser nor a proxy may keep a
    // copy.
    res.SetHeader("Cache-Control", "no-store");
    // Everything is forbidden except what the pages use: the inline style block from Page and
    // forms that post to this same origin. A script, image or outside style sheet added to a page
    // would not load until this policy names it.
    res.SetHeader("Content-Security-Policy",
        "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
        "frame-ancestors 'none'; base-uri 'none'");
    // Repeats frame-ancestors for browsers that know only the older header.
    res.SetHeader("X-Frame-Options", "DENY");
    res.SetHeader("Referrer-Policy", "no-referrer");
    res.SetContent(Page(title, body), "text/html; charset=utf-8");
}

// With an empty message the error paragraph is left out, so the same form serves the first visit
// and each failed attempt.
std::string SignInForm(std::string_view action, std::string_view message)
{
    std::string body = "<h1>Your Mirvella data</h1>"
                       "<p>Sign in with the login and password of your account, as you entered "
                       "them in the app, to see what the server keeps for it and to delete it.</p>";
    if (!message.empty())
        body += "<p class=\"error\" id=\"message\">" + HtmlEscape(message) + "</p>";
    body += "<form method=\"post\" action=\"" + HtmlEscape(action)
        + "\" accept-charset=\"UTF-8\">"
          "<label>Login <input type=\"text\" name=\"login\" id=\"login\" maxlength=\"64\" "
          "autocomplete=\"username\" required></label>"
          "<label>Password <input type=\"password\" name=\"password\" id=\"password\" "
          "maxlength=\"256\" autocomplete=\"current-password\" required></label>"
          "<button type=\"submit\" id=\"sign-in\">Sign in</button></form>";
    return body;
}

// Goes into the page unescaped, as markup. The text makes statements that code elsewhere carries
// out, such as the slow hash over a keyed hash in TokenVerifier::MakeVerifier, so the two have to
// change together.
const char* kPrivacyPolicy
    = "<h1>Privacy policy</h1>"
      "<p>Mirvella is an app for learning the words and everyday phrases of a foreign language. "
      "Everything you learn is stored on your device. The server learns something about you only "
      "when you use one of the features below.</p>"
      "<h2>Learner accounts</h2>"
      "<p>When you tie a profile to an account and sync it, the server keeps the login you chose, "
      "the progress of each level you have learned and your favourite phrases, each with its "
      "progress stamp and the time it was last saved, the app it was created from and when. Your "
      "password never leaves your device: the app sends a digest of it, and the server keeps only "
      "a salted slow hash of a keyed hash of that digest, from which neither can be recovered.</p>"
      "<h2>Level data and the info text</h2>"
      "<p>Downloading levels and the periodic info request send no personal data. The server keeps "
      "no log of them.</p>"
      "<h2>Event reports</h2>"
      "<p>The app may report a failed download as a short code such as download_error_11. The "
      "server keeps the code and the time only: no address, account or device, and only a limited "
      "number of the newest reports.</p>"
      "<h2>Protection against guessing</h2>"
      "<p>To stop password guessing, the server counts failed sign-ins per login and per network "
      "address, and notes the addresses each login signed in from, in memory for up to an hour. "
      "These counts are never written to disk.</p>"
      "<h2>Seeing and deleting your data</h2>"
      "<p>On the data-management page you can sign in with your login and password, see "
      "everything the server keeps for your account, and delete it at once. Deleted data is "
      "overwritten in the database.</p>"
      "<p>Data is not shared with anyone, not sold, and not used for advertising.</p>";

} // namespace

bool IsSameSecret(std::string_view given, std::string_view expected)
{
    // The length of a form's secret is no secret; its bytes are compared in constant time.
    return given.size() == expected.size()
        && sodium_memcmp(given.data(), expected.data(), given.size()) == 0;
}

std::string HtmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the ampersands written here are not escaped again. Both kinds of
    // quote are replaced, which lets the result stand inside an attribute, and the bytes of UTF-8
    // letters pass through unchanged.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string WebPages::PagePath() const
{
    // Joined without a separator, so basePath has to end in a slash: "/" gives "/data-management".
    return services_.config.basePath + "data-management";
}

// Used both to set and to clear the cookie. A browser replaces a cookie only when name and path
// agree, so both uses need the same Path; an empty value with a Max-Age of 0 removes it. The path
// also keeps the cookie away from the index and policy pages.
std::string WebPages::CookieHeader(std::string_view value, int maxAge) const
{
    return std::string(kCookieName) + "=" + std::string(value) + "; Path=" + PagePath()
        + "; Max-Age=" + std::to_string(maxAge) + "; Secure; HttpOnly; SameSite=Strict";
}

// The two pages that only join strings are registered as Quick, and the handlers that deal with
// sessions, accounts or sign-ins as Blocking. Most of the handlers capture `this`, so the object
// has to outlive their use by the router.
void WebPages::Register(Router& router)
{
    const std::string base = BasePattern(services_.config.basePath);
    router.Add("GET", base, Work::Quick, [this](Request&, Response& res) { ShowIndex(res); });
    router.Add("GET", base + R"(privacy-policy\.html)", Work::Quick,
        [](Request&, Response& res) { SendPage(res, 200, "Privacy policy", kPrivacyPolicy); });
    router.Add("GET", base + "data-management", Work::Blocking,
        [this](Request& req, Response& res) { ShowDataManagement(req, res); });
    router.Add("POST", base + "data-management/sign-in", Work::Blocking,
        [this](Request& req, Response& res) { SignInPost(req, res); });
    router.Add("POST", base + "data-management/delete", Work::Blocking,
        [this](Request& req, Response& res) { DeletePost(req, res); });
    router.Add("POST", base + "data-management/sign-out", Work::Blocking,
        [this](Request& req, Response& res) { SignOutPost(req, res); });
}

void WebPages::ShowIndex(Response& res) const
{
    std::string body = "<h1>Mirvella</h1><ul><li><a href=\"" + HtmlEscape(services_.config.basePath)
        + "privacy-policy.html\" id=\"privacy-policy\">Privacy policy</a></li><li><a href=\""
        + HtmlEscape(PagePath())
        + "\" id=\"data-management\">Your data: see or delete it</a></li></ul>";
    SendPage(res, 200, "Mirvella", body);
}

// Returns a copy, so the caller can go on using the session after the lock is released, even when
// another request ends it meanwhile. The expiry is not moved forward on use: a session ends a
// fixed time after its sign-in.
std::optional<WebPages::Session> WebPages::FindSession(const Request& req, std::string* outId)
{
    std::string cookie = CookieValue(req);
    // Also covers a request without the cookie, for which CookieValue returns an empty string.
    if (cookie.size() != 64)
        return std::nullopt;
    std::string key = SessionKey(cookie);
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = sessions_.find(key);
    if (found == sessions_.end())
        return std::nullopt;
    if (found->second.expiry <= std::chrono::steady_clock::now()) {
        sessions_.erase(found);
        return std::nullopt;
    }
    // This is the key in the map, not the cookie, so SignOutPost can erase the entry without
    // hashing again.
    if (outId)
        *outId = key;
    return found->second;
}

std::string WebPages::StartSession(const std::string& login)
{
    std::string cookie = RandomHex(32);
    auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    // If no session has expired, whichever entry the map lists first is dropped, and its owner has
    // to sign in again. This keeps the map from growing past the limit.
    if (sessions_.size() >= kMaxSessions) {
        std::erase_if(sessions_, [now](const auto& entry) { return entry.second.expiry <= now; });
        if (sessions_.size() >= kMaxSessions)
            sessions_.erase(sessions_.begin());
    }
    // The map gets only the hash of the cookie, so the value returned below is the one chance to
    // send it to the browser. The csrf value is drawn separately and has 32 characters.
    sessions_[SessionKey(cookie)]
        = Session{login, RandomHex(16), now + services_.config.sessionLife};
    return cookie;
}

// Ends the login's sessions in other browsers too, not just the one making the request. It takes
// mutex_ itself, so a caller must not already hold it.
void WebPages::EndSessions(const std::string& login)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(sessions_, [&](const auto& entry) { return entry.second.login == login; });
}

void WebPages::ShowDataManagement(const Request& req, Response& res)
{
    auto session = FindSession(req);
    if (!session) {
        SendPage(res, 200, "Your data", SignInForm(PagePath() + "/sign-in", ""));
        return;
    }
    auto summary = services_.accounts->Summary(session->login);
    // No summary is taken to mean that the account went away while the session lived, so its
    // sessions end and the sign-in form comes back.
    if (!summary) {
        EndSessions(session->login);
        SendPage(res, 200, "Your data",
            SignInForm(PagePath() + "/sign-in", "This account no longer exists."));
        return;
    }
    std::string body = "<h1>Your Mirvella data</h1><p>Signed in as <strong id=\"account\">"
        + HtmlEscape(session->login) + "</strong>.</p>";
    body += "<p>Account created " + FormatDate(summary->created) + " from the app "
        + HtmlEscape(summary->appId) + ".</p>";
    if (summary->levels.empty()) {
        body += "<p id=\"levels-empty\">No progress is stored for this account.</p>";
    } else {
        size_t count = summary->levels.size();
        body += "<p>Stored progress (" + std::to_string(count) + (count == 1 ? " item" : " items")
            + "):</p><table id=\"levels\"><tr><th>Item</th><th>Stamp</th><th>Size</th>"
              "<th>Saved</th></tr>";
        for (const auto& level : summary->levels) {
            body += "<tr><td>" + HtmlEscape(LevelName(level.levelKey)) + "</td><td>"
                + std::to_string(level.iter) + "</td><td>" + std::to_string(level.bytes)
                + " bytes</td><td>" + FormatDate(level.updated) + "</td></tr>";
        }
        body += "</table>";
    }
    body += "<p>Besides this the server keeps a hash from which your password cannot be "
            "recovered.</p>";
    // The csrf value goes into the attribute unescaped because RandomHex yields nothing but
    // hexadecimal digits.
    body += "<h2>Delete</h2><form method=\"post\" action=\"" + HtmlEscape(PagePath())
        + "/delete\"><input type=\"hidden\" name=\"csrf\" value=\"" + session->csrf
        + "\"><label><input type=\"checkbox\" name=\"confirm\" value=\"yes\" id=\"confirm\" "
          "required> Delete the account and all its progress from the server. This cannot be "
          "undone; the progress on your devices stays.</label>"
          "<button type=\"submit\" class=\"danger\" id=\"delete\">Delete my data</button></form>";
    body += "<form method=\"post\" action=\"" + HtmlEscape(PagePath())
        + "/sign-out\"><input type=\"hidden\" name=\"csrf\" value=\"" + session->csrf
        + "\"><button type=\"submit\" id=\"sign-out\">Sign out</button></form>";
    SendPage(res, 200, "Your data", body);
}

void WebPages::SignInPost(const Request& req, Response& res)
{
    auto login = FormField(req, "login", 64);
    auto password = FormField(req, "password", kMaxPasswordBytes);
    const std::string action = PagePath() + "/sign-in";
    // Input that fails here is answered before a token is computed and never reaches CheckSignIn.
    if (!login || !password || !IsValidLogin(*login) || password->empty()) {
        SendPage(res, 400, "Your data", SignInForm(action, "Enter your login and password."));
        return;
    }
    // The app's token is the MD5 digest of the password; the page computes the same here, from
    // the password that came over TLS, so the browser needs no script.
    std::string token = codec::Md5Hex(*password);
    // The analyzer loses track of the optional here.
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.InnerPointer)
    sodium_memzero(password->data(), password->size());
    switch (CheckSignIn(services_, *login, token, req.remoteAddr)) {
    case SignIn::Ok: {
        std::string cookie = StartSession(*login);
        // 303 makes the browser fetch the page with GET, so reloading it does not send the
        // password again.
        res.status = 303;
        res.SetHeader("Location", PagePath());
        // Max-Age is in seconds, so the cookie runs out together with the session as long as
        // sessionLife counts seconds.
        res.SetHeader("Set-Cookie",
            CookieHeader(cookie, static_cast<int>(services_.config.sessionLife.count())));
        res.SetHeader("Cache-Control", "no-store");
        return;
    }
    // Both results get the same answer, so the page does not reveal whether a login exists.
    case SignIn::Unknown:
    case SignIn::Denied:
        SendPage(res, 403, "Your data", SignInForm(action, "The login or password is wrong."));
        return;
    case SignIn::Limited:
    case SignIn::Held:
        SendPage(res, 429, "Your data",
            SignInForm(action, "Too many failed sign-ins. Wait a while and try again."));
        return;
    case SignIn::Busy:
        SendPage(res, 503, "Your data",
            SignInForm(action, "The server is busy. Try again in a moment."));
        return;
    case SignIn::Error:
        SendPage(res, 500, "Your data", SignInForm(action, "The server failed. Try again later."));
        return;
    }
}

void WebPages::DeletePost(const Request& req, Response& res)
{
    auto session = FindSession(req);
    auto csrf = FormField(req, "csrf", 64);
    // The session is tested first because the last comparison reads its csrf value. Another site
    // can make a browser post this form but cannot read that value from the page.
    if (!session || !csrf || !IsSameSecret(*csrf, session->csrf)) {
        SendPage(res, 403, "Your data",
            SignInForm(PagePath() + "/sign-in", "Your sign-in has expired. Sign in again."));
        return;
    }
    auto confirm = FormField(req, "confirm", 8);
    // A browser sends the field only when the box is ticked. Without it nothing is deleted and the
    // person is taken back to the page.
    if (!confirm || *confirm != "yes") {
        res.status = 303;
        res.SetHeader("Location", PagePath());
        return;
    }
    int rc = services_.accounts->DeleteAccount(session->login);
    // Only a negative result stops here. The sessions are still in place then, so the person can
    // try again without a new sign-in.
    if (rc < 0) {
        SendPage(res, 500, "Your data",
            "<h1>Not deleted</h1><p>The server failed; nothing was "
            "deleted. Try again later.</p>");
        return;
    }
    // Follows the deletion, so a failed one leaves everything as it was. Without this call
    // IsRemembered would go on accepting the token of the deleted account until its entry expired.
    services_.verifier->Forget(session->login);
    EndSessions(session->login);
    res.SetHeader("Set-Cookie", CookieHeader("", 0));
    SendPage(res, 200, "Deleted",
        "<h1 id=\"deleted\">Your data has been deleted</h1><p>The account "
            + HtmlEscape(session->login)
            + " and all its progress are gone from the server. Your devices keep their own "
              "progress; the app offers to create the account again at its next sync.</p>");
}

void WebPages::SignOutPost(const Request& req, Response& res)
{
    std::string id;
    auto session = FindSession(req, &id);
    auto csrf = FormField(req, "csrf", 64);
    if (session && csrf && IsSameSecret(*csrf, session->csrf)) {
        // FindSession has already released this mutex, so it can be taken again. Only this one
        // session ends; if another request removed it in between, the erase does nothing.
        std::lock_guard<std::mutex> lock(mutex_);
        sessions_.erase(id);
    }
    // The redirect and the cleared cookie are sent whether or not a session was found, so signing
    // out twice ends on the same page.
    res.status = 303;
    res.SetHeader("Location", PagePath());
    res.SetHeader("Set-Cookie", CookieHeader("", 0));
}

} // namespace mirvella::server
