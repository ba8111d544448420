/*
 * Turns the app's requests into calls on the shared services and their results into short text
 * bodies or file contents. Load and save read login and token, check their other inputs, sign in,
 * and touch stored levels last, so a malformed request is refused before the costly steps. State
 * requests and event reports have a quick try that runs first: true means it answered, false
 * passes the request on to the blocking handler. The registered handlers hold a reference to the
 * services, which must stay in place while requests are served.
 */
#include "server/Routes.h"

#include <cstdint>
#include <limits>

#include "platform/text/Fields.h"
#include "server/HttpMessage.h"
#include "server/UploadCheck.h"

namespace mirvella::server {

namespace {

constexpr const char* kText = "text/plain; charset=utf-8";
constexpr size_t kMaxFormParts = 8;

void Answer(Response& res, std::string_view body, int status = 200)
{
    res.status = status;
    res.SetHeader("Cache-Control", "no-store");
    res.SetContent(std::string(body), kText);
}

// The account fields every account request starts with; false after answering 400.
bool ReadAccount(const Request& req, Response& res, std::string& outLogin, std::string& outToken)
{
    // Counts the parts of the whole form, so 9 parts are refused even when login and token are
    // among them.
    if (req.form.size() > kMaxFormParts) {
        Answer(res, "too many form fields", 400);
        return false;
    }
    auto login = FormField(req, "login", 64);
    auto token = FormField(req, "token", 32);
    if (!login || !token || !IsValidLogin(*login) || !IsValidToken(*token)) {
        Answer(res, "login and token required", 400);
        return false;
    }
    outLogin = std::move(*login);
    outToken = std::move(*token);
    return true;
}

// Answers the failures of a sign-in the way every account request but state does. true when
// the sign-in succeeded and nothing was answered.
bool SignedIn(SignIn outcome, Response& res, std::string_view deniedBody)
{
    switch (outcome) {
    case SignIn::Ok:
        return true;
    case SignIn::Unknown:
    case SignIn::Denied:
    case SignIn::Limited:
        // The body also picks the status: HandleSave passes "1" and the refusal goes out with 200,
        // while HandleLoad passes "denied" and it goes out with 403.
        Answer(res, deniedBody, deniedBody == "1" ? 200 : 403);
        return false;
    case SignIn::Held:
    case SignIn::Busy:
        Answer(res, "busy", 503);
        return false;
    case SignIn::Error:
        Answer(res, "server error", 500);
        return false;
    }
    return false;
}

// Accepts 0 to 2147483647. The text is parsed as 64 bits first, so "2147483648" parses but is then
// refused by the range check instead of wrapping to a negative stamp.
std::optional<int64_t> ParseStamp(std::string_view digits)
{
    std::optional<int64_t> value = text::ParseDecimal<int64_t>(digits);
    if (!value || *value < 0 || *value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return value;
}

// The state answer of a signed-in login: "ok|" and its stamps.
void AnswerState(Services& services, const std::string& login, Response& res)
{
    std::vector<StoredLevel> levels;
    // A negative result is a store error and 0 means the account is gone. An account that exists
    // but has no levels passes both checks and is answered with a bare "ok|".
    int rc = services.accounts->Levels(login, levels);
    if (rc < 0) {
        Answer(res, "server error", 500);
        return;
    }
    if (rc == 0) {
        Answer(res, "none"); // deleted while this request ran
        return;
    }
    // Builds key=stamp pairs joined by "&": level 3 at stamp 7 and level 12 at stamp 40 give
    // "ok|3=7&12=40".
    std::string body = "ok|";
    for (size_t i = 0; i < levels.size(); ++i) {
        if (i > 0)
            body += '&';
        body += std::to_string(levels[i].levelKey);
        body += '=';
        body += std::to_string(levels[i].iter);
    }
    Answer(res, body);
}

// Handles its sign-in outcomes itself because SignedIn would merge an unknown login with a refused
// one. Here they differ, "none" against "denied", and both go out with status 200, so the body
// alone tells them apart.
void HandleState(Services& services, const Request& req, Response& res)
{
    std::string login, token;
    if (!ReadAccount(req, res, login, token))
        return;
    switch (CheckSignIn(services, login, token, req.remoteAddr)) {
    case SignIn::Ok:
        break;
    case SignIn::Unknown:
        Answer(res, "none");
        return;
    case SignIn::Denied:
    case SignIn::Limited:
        Answer(res, "denied");
        return;
    case SignIn::Held:
    case SignIn::Busy:
        Answer(res, "busy", 503);
        return;
    case SignIn::Error:
        Answer(res, "server error", 500);
        return;
    }
    AnswerState(services, login, res);
}

// The state request of a sync under way, on the event loop: its token was verified a moment
// ago, so it costs no slow hash, only a read of the account's stamps from the database's read
// connections (which no write holds up). false, with nothing answered, when the request needs
// the full sign-in on a worker.
bool TryStateQuickly(Services& services, const Request& req, Response& res)
{
    std::string login, token;
    // A false here means the 400 is already written, so the try returns true; returning false
    // would send an answered request on to a worker.
    if (!ReadAccount(req, res, login, token))
        return true;
    if (!services.verifier->IsRemembered(login, token))
        return false;
    AnswerState(services, login, res);
    return true;
}

void HandleAdd(Services& services, const Request& req, Response& res)
{
    std::string login, token;
    if (!ReadAccount(req, res, login, token))
        return;
    // Index 0 holds the whole path and index 1 the app id captured by the route's pattern. The
    // size check comes first so that index 1 is read only when it exists.
    if (req.matches.size() < 2 || req.matches[1] != services.config.appId) {
        Answer(res, "1");
        return;
    }
    std::string existing;
    // Looks up the login before the limiter and before a verifier is made, so a taken name costs
    // neither. The verifier text that comes back is unused; what counts is whether one was found.
    int found = services.accounts->FindVerifier(login, existing);
    if (found != 0) {
        Answer(res, found < 0 ? "server error" : "1", found < 0 ? 500 : 200);
        return;
    }
    // Three outcomes: 1 lets the creation go on, a negative value is a limiter error answered with
    // 500, and anything else is a refusal, "1" with status 200.
    int mayCreate = services.createLimiter->Allows(req.remoteAddr);
    if (mayCreate != 1) {
        Answer(res, mayCreate < 0 ? "server error" : "1", mayCreate < 0 ? 500 : 200);
        return;
    }
    auto verifier = services.verifier->MakeVerifier(token);
    if (!verifier) {
        Answer(res, "busy", 503);
        return;
    }
    // Another request can take the login after the lookup above, so this result decides: 0 means
    // created, a positive value is answered "1" like a login found earlier.
    int added = services.accounts->AddAccount(login, *verifier, services.config.appId, UnixNow());
    if (added < 0) {
        Answer(res, "server error", 500);
        return;
    }
    if (added == 0) {
        // Despite the method's name, this counts a success: each created account uses up part of
        // its address's creation allowance, while refused attempts leave it untouched.
        services.createLimiter->RecordFailure(req.remoteAddr);
        // The sync that created the account goes on at once; spare it the slow hash.
        services.verifier->Remember(login, token);
    }
    Answer(res, added == 0 ? "0" : "1");
}

void HandleLoad(Services& services, const Request& req, Response& res)
{
    std::string login, token;
    if (!ReadAccount(req, res, login, token))
        return;
    auto levelText = FormField(req, "level", 16);
    std::optional<int> level;
    if (levelText)
        level = ParseLevelKey(*levelText, FavouritesKeys::Accepted);
    // Checked before the sign-in, so a request without a usable key costs no token check.
    if (!level) {
        Answer(res, "level key required", 400);
        return;
    }
    if (!SignedIn(CheckSignIn(services, login, token, req.remoteAddr), res, "denied"))
        return;
    std::string archive;
    // The result is negative for a store error and 0 for a level that is not stored. The 404 is
    // given only after the sign-in, so it is seen by the account's owner alone.
    int rc = services.accounts->LoadLevel(login, *level, archive);
    if (rc < 0) {
        Answer(res, "server error", 500);
        return;
    }
    if (rc == 0) {
        Answer(res, "no such level", 404);
        return;
    }
    res.status = 200;
    res.SetHeader("Cache-Control", "no-store");
    res.SetContent(archive, "application/octet-stream");
}

void HandleSave(Services& services, const Request& req, Response& res)
{
    std::string login, token;
    if (!ReadAccount(req, res, login, token))
        return;
    // Every field and the archive are checked before anything is stored; a refusal is "1".
    auto levelText = FormField(req, "level", 16);
    auto iterText = FormField(req, "iter", 16);
    std::optional<int> level;
    std::optional<int64_t> iter;
    if (levelText)
        level = ParseLevelKey(*levelText, FavouritesKeys::Accepted);
    if (iterText)
        iter = ParseStamp(*iterText);
    if (!level || !iter || req.FieldCount("data") != 1) {
        Answer(res, "1");
        return;
    }
    // The count of exactly one, checked above, is what allows this dereference. The archive below
    // is a view into this field's bytes, not a copy, so the request must stay alive and unchanged
    // until SaveLevel returns.
    const FormPart& data = *req.Field("data");
    std::span<const uint8_t> archive(
        reinterpret_cast<const uint8_t*>(data.value.data()), data.value.size());
    // A save may not claim a newer stamp than its own pack holds.
    auto stamp = data.filename.empty() ? std::nullopt : UploadStamp(*level, archive);
    // A data field without a file name has no stamp and is refused here too. With a pack stamp of
    // 100, an iter of 100 or 90 passes and 101 is answered "1".
    if (!stamp || *iter > *stamp) {
        Answer(res, "1");
        return;
    }
    if (!SignedIn(CheckSignIn(services, login, token, req.remoteAddr), res, "1"))
        return;
    int rc = services.accounts->SaveLevel(login, *level, *iter, archive, UnixNow());
    if (rc < 0) {
        Answer(res, "server error", 500);
        return;
    }
    // A positive result means the level was not saved, and it gets the same "1" as a rejected
    // field.
    Answer(res, rc == 0 ? "0" : "1");
}

// On the event loop: checks the report and queues it in the order reports came, answering
// only a refusal. false (nothing answered) once it is queued, with the ticket on the request for
// the worker that waits for its write.
bool QueueReport(Services& services, Request& req, Response& res)
{
    auto query = ParseUrlEncoded(req.query);
    size_t count = 0;
    std::string text;
    // A query that cannot be parsed is treated as having no fields, so it ends in the 400 below.
    // Repeated "log" fields overwrite the text but raise the count, and a count of 2 is refused.
    for (const FormPart& field : query.value_or(std::vector<FormPart>{})) {
        if (field.name == "log") {
            ++count;
            text = field.value;
        }
    }
    if (count != 1 || !Reports::IsValidText(text)) {
        Answer(res, "reports are 1 to 64 letters, digits and _", 400);
        return true;
    }
    // The second limiter is asked with one fixed key, so reports from different addresses share
    // its count.
    if (!services.reportLimiter->IsAllowed(req.remoteAddr) || !services.allReports->IsAllowed("")) {
        Answer(res, "too many reports", 429);
        return true;
    }
    // Accepted reports are what these calls count. They come after both checks, so a report
    // refused by either limiter uses up neither allowance.
    services.reportLimiter->RecordFailure(req.remoteAddr);
    services.allReports->RecordFailure("");
    req.pending = services.reports->Queue(text, UnixNow());
    return false;
}

// On a worker: waits until the queued report is written.
void HandleReport(Services& services, Request& req, Response& res)
{
    // With a ticket present the quick try has queued the report already, and queuing it again
    // would store it twice. Without one it is queued here, and a true result means a refusal has
    // been answered.
    if (!req.pending && QueueReport(services, req, res))
        return;
    // This worker may write the whole batch itself, or sleep while another does. A failed write
    // gives false to each report in that batch.
    if (!services.reports->Wait(req.pending)) {
        Answer(res, "server error", 500);
        return;
    }
    Answer(res, "0");
}

// Whether `path` is under the level files' folder: base + "base/".
bool IsLevelFilePath(const Services& services, std::string_view path)
{
    const std::string& base = services.config.basePath;
    constexpr std::string_view kFiles = "base/";
    return path.size() >= base.size() + kFiles.size() && path.substr(0, base.size()) == base
        && path.substr(base.size(), kFiles.size()) == kFiles;
}

} // namespace

bool AnswerLevelFile(Services& services, const Request& req, Response& res)
{
    // False is returned only for another method or folder. Under the level folder a wrong app id,
    // a bad key or a missing file ends in a 404 and true.
    if ((req.method != "GET" && req.method != "HEAD") || !IsLevelFilePath(services, req.path))
        return false;
    std::string_view path(req.path);
    // With base path "/app/", "/app/base/x/5" is cut to "x/5": the part before the slash must
    // equal the app id and the rest must be a level key.
    path.remove_prefix(services.config.basePath.size() + std::string_view("base/").size());
    size_t slash = path.find('/');
    std::optional<int> key;
    if (slash != std::string_view::npos && path.substr(0, slash) == services.config.appId)
        key = ParseLevelKey(path.substr(slash + 1), FavouritesKeys::Refused);
    std::shared_ptr<const std::string> file;
    if (key)
        file = services.levels->Get(*key);
    if (!file) {
        Answer(res, "no such level", 404);
        return true;
    }
    res.status = 200;
    res.contentType = kText;
    // Hands over shared ownership instead of copying the text, so the file's contents stay alive
    // for as long as the response refers to them.
    res.sharedBody = std::move(file);
    return true;
}

// Escapes dots so that they match only themselves: "/v1.2/" becomes "/v1\.2/". The backslash also
// makes Router::Add compile even the plain routes under such a base as regular expressions.
std::string BasePattern(std::string_view basePath)
{
    std::string pattern;
    for (char c : basePath) {
        if (c == '.')
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

std::optional<std::string> FormField(const Request& req, std::string_view name, size_t maxBytes)
{
    // A repeated field is refused rather than one copy being picked, and the length limit counts
    // bytes: with maxBytes 64, a value of 64 passes and 65 does not.
    if (req.FieldCount(name) != 1)
        return std::nullopt;
    const FormPart& field = *req.Field(name);
    if (!field.filename.empty() || field.value.size() > maxBytes)
        return std::nullopt;
    return field.value;
}

void RegisterRoutes(Router& router, Services& services)
{
    const std::string base = BasePattern(services.config.basePath);
    // The matcher looks at the path alone, so a POST to a level file is reported by Router::Find
    // as 405, not 404.
    router.AddFirst(
        "GET", [&services](Request& req) { return IsLevelFilePath(services, req.path); },
        Work::Quick,
        [&services](Request& req, Response& res) { AnswerLevelFile(services, req, res); });
    // The path must carry two numbers of 1 to 10 digits, but the handler ignores them and the
    // answer is the same for all.
    router.Add("GET", base + R"(info/(\d{1,10})/(\d{1,10}))", Work::Blocking,
        [&services](Request&, Response& res) {
            auto text = services.info->Text();
            if (!text) {
                Answer(res, "no info text", 404);
                return;
            }
            Answer(res, *text);
        });
    // Both functions get the same request object: QueueReport leaves the ticket on it and
    // HandleReport picks it up on the worker.
    router.Add(
        "GET", base + R"(log\.php)", Work::Blocking,
        [&services](Request& req, Response& res) { HandleReport(services, req, res); },
        [&services](Request& req, Response& res) { return QueueReport(services, req, res); });
    router.Add(
        "POST", base + "user/state", Work::Blocking,
        [&services](Request& req, Response& res) { HandleState(services, req, res); },
        [&services](Request& req, Response& res) { return TryStateQuickly(services, req, res); });
    router.Add("POST", base + R"(user/add/([^/]{1,128}))", Work::Blocking,
        [&services](Request& req, Response& res) { HandleAdd(services, req, res); });
    router.Add("POST", base + "user/load", Work::Blocking,
        [&services](Request& req, Response& res) { HandleLoad(services, req, res); });
    router.Add("POST", base + "user/save", Work::Blocking,
        [&services](Request& req, Response& res) { HandleSave(services, req, res); });
}

} // namespace mirvella::server
