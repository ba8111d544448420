#include "server/Routes.h"

#include <cstdint>
#include <limits>

#include "platform/text/Fields.h"
#include "server/UploadCheck.h"

namespace mirvella::server {

namespace {

constexpr const char* kText = "text/plain; charset=utf-8";
constexpr size_t kMaxFormParts = 8;

void Answer(httplib::Response& res, std::string_view body, int status = 200)
{
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(std::string(body), kText);
}

// The account fields every account request starts with; false after answering 400.
bool ReadAccount(const httplib::Request& req, httplib::Response& res, std::string& outLogin,
    std::string& outToken)
{
    if (req.files.size() > kMaxFormParts || req.params.size() > kMaxFormParts) {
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
bool SignedIn(SignIn outcome, httplib::Response& res, std::string_view deniedBody)
{
    switch (outcome) {
    case SignIn::Ok:
        return true;
    case SignIn::Unknown:
    case SignIn::Denied:
    case SignIn::Limited:
        Answer(res, deniedBody, deniedBody == "1" ? 200 : 403);
        return false;
    case SignIn::Busy:
        Answer(res, "busy", 503);
        return false;
    case SignIn::Error:
        Answer(res, "server error", 500);
        return false;
    }
    return false;
}

std::optional<int64_t> ParseStamp(std::string_view digits)
{
    std::optional<int64_t> value = text::ParseDecimal<int64_t>(digits);
    if (!value || *value < 0 || *value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return value;
}

void HandleState(Services& services, const httplib::Request& req, httplib::Response& res)
{
    std::string login, token;
    if (!ReadAccount(req, res, login, token))
        return;
    switch (CheckSignIn(services, login, token, req.remote_addr)) {
    case SignIn::Ok:
        break;
    case SignIn::Unknown:
        Answer(res, "none");
        return;
    case SignIn::Denied:
    case SignIn::Limited:
        Answer(res, "denied");
        return;
    case SignIn::Busy:
        Answer(res, "busy", 503);
        return;
    case SignIn::Error:
        Answer(res, "server error", 500);
        return;
    }
    std::vector<StoredLevel> levels;
    int rc = services.accounts->Levels(login, levels);
    if (rc < 0) {
        Answer(res, "server error", 500);
        return;
    }
    if (rc == 0) {
        Answer(res, "none"); // deleted while this request ran
        return;
    }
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

void HandleAdd(Services& services, const httplib::Request& req, httplib::Response& res)
{
    std::string login, token;
    if (!ReadAccount(req, res, login, token))
        return;
    if (req.matches.size() < 2 || req.matches[1].str() != services.config.appId) {
        Answer(res, "1");
        return;
    }
    std::string existing;
    int found = services.accounts->FindVerifier(login, existing);
    if (found != 0) {
        Answer(res, found < 0 ? "server error" : "1", found < 0 ? 500 : 200);
        return;
    }
    if (!services.createLimiter->IsAllowed(req.remote_addr)) {
        Answer(res, "1");
        return;
    }
    auto verifier = services.verifier->MakeVerifier(token);
    if (!verifier) {
        Answer(res, "busy", 503);
        return;
    }
    int added = services.accounts->AddAccount(login, *verifier, services.config.appId, UnixNow());
    if (added < 0) {
        Answer(res, "server error", 500);
        return;
    }
    if (added == 0) {
        services.createLimiter->RecordFailure(req.remote_addr);
        // The sync that created the account goes on at once; spare it the slow hash.
        services.verifier->Remember(login, token);
    }
    Answer(res, added == 0 ? "0" : "1");
}

void HandleLoad(Services& services, const httplib::Request& req, httplib::Response& res)
{
    std::string login, token;
    if (!ReadAccount(req, res, login, token))
        return;
    auto levelText = FormField(req, "level", 16);
    std::optional<int> level;
    if (levelText)
        level = ParseLevelKey(*levelText, FavouritesKeys::Accepted);
    if (!level) {
        Answer(res, "level key required", 400);
        return;
    }
    if (!SignedIn(CheckSignIn(services, login, token, req.remote_addr), res, "denied"))
        return;
    std::string archive;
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
    res.set_header("Cache-Control", "no-store");
    res.set_content(archive, "application/octet-stream");
}

void HandleSave(Services& services, const httplib::Request& req, httplib::Response& res)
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
    if (!level || !iter || req.files.count("data") != 1) {
        Answer(res, "1");
        return;
    }
    const httplib::MultipartFormData data = req.get_file_value("data");
    std::span<const uint8_t> archive(
        reinterpret_cast<const uint8_t*>(data.content.data()), data.content.size());
    if (data.filename.empty() || !IsValidUpload(*level, archive)) {
        Answer(res, "1");
        return;
    }
    if (!SignedIn(CheckSignIn(services, login, token, req.remote_addr), res, "1"))
        return;
    int rc = services.accounts->SaveLevel(login, *level, *iter, archive, UnixNow());
    if (rc < 0) {
        Answer(res, "server error", 500);
        return;
    }
    Answer(res, rc == 0 ? "0" : "1");
}

} // namespace

bool AnswerLevelFile(Services& services, const httplib::Request& req, httplib::Response& res)
{
    if (req.method != "GET" && req.method != "HEAD")
        return false;
    const std::string& base = services.config.basePath;
    std::string_view path(req.path);
    constexpr std::string_view kFiles = "base/";
    if (path.size() < base.size() + kFiles.size() || path.substr(0, base.size()) != base
        || path.substr(base.size(), kFiles.size()) != kFiles)
        return false;
    path.remove_prefix(base.size() + kFiles.size());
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
    res.set_content(*file, kText);
    return true;
}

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

std::optional<std::string> FormField(
    const httplib::Request& req, const std::string& name, size_t maxBytes)
{
    size_t inParams = req.get_param_value_count(name);
    size_t inParts = req.files.count(name);
    if (inParams + inParts != 1)
        return std::nullopt;
    std::string value;
    if (inParams == 1) {
        value = req.get_param_value(name);
    } else {
        const auto& part = req.files.find(name)->second;
        if (!part.filename.empty())
            return std::nullopt;
        value = part.content;
    }
    if (value.size() > maxBytes)
        return std::nullopt;
    return value;
}

void RegisterRoutes(httplib::Server& http, Services& services)
{
    const std::string base = BasePattern(services.config.basePath);

    http.Get(base + R"(info/(\d{1,10})/(\d{1,10}))",
        [&services](const httplib::Request&, httplib::Response& res) {
            auto text = services.info->Text();
            if (!text) {
                Answer(res, "no info text", 404);
                return;
            }
            Answer(res, *text);
        });

    http.Get(
        base + R"(log\.php)", [&services](const httplib::Request& req, httplib::Response& res) {
            const std::string text = req.get_param_value("log");
            if (req.get_param_value_count("log") != 1 || !Reports::IsValidText(text)) {
                Answer(res, "reports are 1 to 64 letters, digits and _", 400);
                return;
            }
            if (!services.reports->Add(text, UnixNow())) {
                Answer(res, "server error", 500);
                return;
            }
            Answer(res, "0");
        });

    http.Post(
        base + "user/state", [&services](const httplib::Request& req, httplib::Response& res) {
            HandleState(services, req, res);
        });
    http.Post(base + R"(user/add/([^/]{1,128}))",
        [&services](const httplib::Request& req, httplib::Response& res) {
            HandleAdd(services, req, res);
        });
    http.Post(base + "user/load", [&services](const httplib::Request& req, httplib::Response& res) {
        HandleLoad(services, req, res);
    });
    http.Post(base + "user/save", [&services](const httplib::Request& req, httplib::Response& res) {
        HandleSave(services, req, res);
    });
}

} // namespace mirvella::server
