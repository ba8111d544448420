/*
 * Turns command-line words into a ServerConfig or a CertRequest, and renders settings back as the
 * help text and the start line. For a server run, one table row per flag holds both the function
 * that reads its value and the one that prints its default, so ParseServerArgs and ServerUsage
 * follow the same list. A reader stores its value and returns true, or sets outError and returns
 * false, which ends parsing at that first refusal. Required flags are checked after the last word,
 * so flags may come in any order. The gen-cert flags are read in pairs, outside the table.
 */
#include "server/ServerConfig.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <vector>

#include "platform/text/Fields.h"
#include "server/Storage.h"

namespace mirvella::server {

namespace {

// `value` of `flag` as a whole number from low to high; std::nullopt with outError set when it is
// not one.
std::optional<int64_t> ReadNumber(
    std::string_view flag, std::string_view value, int64_t low, int64_t high, std::string& outError)
{
    std::optional<int64_t> number = text::ParseDecimal<int64_t>(value);
    // Both bounds are inclusive: with 1 to 64, 64 passes and 65 is refused. Text that is no number
    // gets the same message as a number out of range. The empty test must stay first, since the
    // comparisons dereference the optional.
    if (!number || *number < low || *number > high) {
        outError = std::string(flag) + " takes a number from " + std::to_string(low) + " to "
            + std::to_string(high);
        return std::nullopt;
    }
    return number;
}

// Always false, with outError naming the flag.
bool RefuseUnknown(std::string_view flag, std::string& outError)
{
    outError = "unknown flag " + std::string(flag);
    // The constant result lets a `read` callback report and refuse in one return statement.
    return false;
}

// Hands each flag and its value, in order, to `read`, which sets outError when it refuses one.
// false when a flag has no value (outError set) or `read` refused.
template <typename Read>
bool ReadFlags(std::span<const std::string_view> args, std::string& outError, Read read)
{
    for (size_t i = 0; i < args.size(); i += 2) {
        // An odd count of words shows only at the last step: for --out d --host, i is 2 and i + 1
        // equals the size, 3. The pairs before it have already reached `read` by then.
        if (i + 1 >= args.size()) {
            outError = "missing value after " + std::string(args[i]);
            return false;
        }
        if (!read(args[i], args[i + 1]))
            return false;
    }
    return true;
}

// Spelled-out ASCII ranges do not depend on the locale, and the bytes of non-ASCII text fall
// outside them. Characters with a meaning in URLs, such as %, ? and #, are refused too, which lets
// StartLine print the base path as it is.
bool IsSafePathChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/'
        || c == '-' || c == '_' || c == '.';
}

bool IsValidAppId(std::string_view id)
{
    if (id.empty() || id.size() > 128)
        return false;
    for (char c : id) {
        // Nearly the set of IsSafePathChar, but without '/': an id stays within one segment of a
        // URL.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '.' || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

// The fallback is worked out at each call instead of being stored while parsing, so --database and
// --data-dir may come in either order. With dataDir /srv/m and no database, the result is
// sqlite:/srv/m/server.sqlite.
std::string DatabaseUrl(const ServerConfig& config)
{
    if (!config.database.empty())
        return config.database;
    return "sqlite:" + (config.dataDir / "server.sqlite").string();
}

bool IsValidBasePath(std::string_view path)
{
    constexpr std::string_view kTail = "/mirvella/";
    // The length test must come first: on a shorter path the subtraction would wrap around and
    // substr would throw. "/mirvella/" and "/app/mirvella/" pass; "app/mirvella/" has the right
    // tail but fails on its first character.
    if (path.size() < kTail.size() || path.substr(path.size() - kTail.size()) != kTail
        || path.front() != '/')
        return false;
    for (char c : path) {
        if (!IsSafePathChar(c))
            return false;
    }
    // The path is known to start and end with a slash here, so each segment has one on both sides
    // and these searches find a dot segment at any position. Dots inside a longer name, as in
    // /a..b/mirvella/, are allowed.
    return path.find("//") == std::string_view::npos && path.find("/./") == std::string_view::npos
        && path.find("/../") == std::string_view::npos;
}

namespace {

using Reader = bool (*)(ServerConfig&, std::string_view flag, std::string_view value, std::string&);
using Shower = std::string (*)(const ServerConfig&);

// One flag of the server's command line: how it reads its value and how its default is shown.
struct ServerFlag {
    std::string_view name;
    std::string_view value; // the value's name in the help; empty for a switch
    std::string_view help;
    // Returns false only after setting outError. It is nullptr for a switch, so `value` must be
    // tested before this is called.
    Reader read;
    Shower shown; // nullptr: no default (a required flag, or a switch)
};

// Reads a whole number from low to high into `target`.
template <typename Number>
bool ReadInto(Number& target, std::string_view flag, std::string_view value, int64_t low,
    int64_t high, std::string& outError)
{
    // The number is held as int64_t until its range is checked, so --port 70000 is refused and not
    // cut down to fit. The cast is exact only while low and high fit in Number; keep that in mind
    // when raising a limit. A refused value leaves `target` as it was.
    auto number = ReadNumber(flag, value, low, high, outError);
    if (number)
        target = static_cast<Number>(*number);
    return number.has_value();
}

std::string HashCostName(HashCost cost)
{
    // There is no default case, so a compiler can warn when an enumerator is added without a name.
    // The return after the switch covers a value outside the enumerators.
    switch (cost) {
    case HashCost::Interactive:
        return "interactive";
    case HashCost::Moderate:
        return "moderate";
    case HashCost::Sensitive:
        return "sensitive";
    case HashCost::Minimum:
        return "min";
    }
    return "interactive";
}

// -- balancer: "ADDR[,ADDR...]" as exact IP addresses, each kept as boost::asio writes it.
bool ReadTrustedProxies(ServerConfig& config, std::string_view value, std::string& outError)
{
    // Addresses gather in a local list, so a bad word late in the value leaves the config
    // untouched.
    std::vector<std::string> addresses;
    size_t start = 0;
    for (;;) {
        size_t comma = value.find(',', start);
        std::string word(value.substr(start, comma - start));
        boost::system::error_code ec;
        auto address = boost::asio::ip::make_address(word, ec);
        // An empty word is no address, so an empty value, a doubled comma and a trailing comma are
        // all refused here.
        if (ec) {
            outError
                = "--trusted-proxy takes IP addresses separated by commas, not \"" + word + "\"";
            return false;
        }
        // A peer is named as IPv4 when it is one seen through an IPv6 socket: so is this.
        if (address.is_v6() && address.to_v6().is_v4_mapped())
            address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
        addresses.push_back(address.to_string());
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    // This replaces the list, so when --trusted-proxy is given twice the last one counts; several
    // addresses must share one value.
    config.transport.trustedProxies = std::move(addresses);
    return true;
}

std::string TrustedProxiesText(const ServerConfig& config)
{
    std::string text;
    for (const auto& address : config.transport.trustedProxies)
        text += (text.empty() ? "" : ",") + address;
    // "none" is for display only: ReadTrustedProxies would refuse it as an address.
    return text.empty() ? "none" : text;
}

// Row order is the order in the help. The lambdas capture nothing, which is what lets them convert
// to plain function pointers. A new required flag needs a line in MissingFlag as well as a row
// here. The defaults shown for --database and --secret-file are fixed text, because they depend on
// a data directory that is not known when the help is printed; the former must be kept in step
// with DatabaseUrl.
const ServerFlag kServerFlags[] = {
    {"--listen", "ADDR", "the IP address to listen on",
        [](ServerConfig& c, std::string_view, std::string_view v, std::string&) {
            c.listen = v;
            return true;
        },
        [](const ServerConfig& c) { return c.listen; }},
    {"--port", "N", "the TCP port; 0 takes a free one",
        [](ServerConfig& c, std::string_view f, std::string_view v, std::string& e) {
            return ReadInto(c.port, f, v, 0, 65535, e);
        },
        [](const ServerConfig& c) { return std::to_string(c.port); }},
    {"--data-dir", "DIR", "database, secret and info text (required)",
        [](ServerConfig& c, std::string_view, std::string_view v, std::string&) {
            c.dataDir = v;
            return true;
        },
        nullptr},
    {"--database", "URL", "sqlite:PATH, or postgresql://… shared by several instances",
        [](ServerConfig& c, std::string_view, std::string_view v, std::string& e) {
            if (!KindOfDatabaseUrl(v)) {
                e = "--database takes sqlite:PATH or postgresql://…";
                return false;
            }
            c.database = v;
            return true;
        },
        [](const ServerConfig&) { return std::string("sqlite:DIR/server.sqlite"); }},
    {"--content", "DIR", "the level files, one per level key (required)",
        [](ServerConfig& c, std::string_view, std::string_view v, std::string&) {
            c.contentDir = v;
            return true;
        },
        nullptr},
    {"--cert", "FILE", "the PEM certificate chain (required)",
        [](ServerConfig& c, std::string_view, std::string_view v, std::string&) {
            c.certFile = v;
            return true;
        },
        nullptr},
    {"--key", "FILE", "the PEM private key (required)",
        [](ServerConfig& c, std::string_view, std::string_view v, std::string&) {
            c.keyFile = v;
            return true;
        },
        nullptr},
    {"--secret-file", "FILE", "the token secret",
        [](ServerConfig& c, std::string_view, std::string_view v, std::string&) {
            c.secretFile = v;
            return true;
        },
        [](const ServerConfig&) { return std::string("DIR/server.secret"); }},
    {"--init", "", "make a new database in place of an empty database file", nullptr, nullptr},
    {"--base-path", "PATH", "the path every route starts with",
        [](ServerConfig& c, std::string_view, std::string_view v, std::string& e) {
            if (!IsValidBasePath(v)) {
                e = "--base-path must start with / and end with /mirvella/";
                return false;
            }
            c.basePath = v;
            return true;
        },
        [](const ServerConfig& c) { return c.basePath; }},
    {"--app-id", "ID", "the app id of the level-file and account URLs",
        [](ServerConfig& c, std::string_view, std::string_view v, std::string& e) {
            if (!IsValidAppId(v)) {
                e = "--app-id takes letters, digits, '.', '_' and '-'";
                return false;
            }
            c.appId = v;
            return true;
        },
        [](const ServerConfig& c) { return c.appId; }},
    {"--threads", "N", "worker threads for requests that may block",
        [](ServerConfig& c, std::string_view f, std::string_view v, std::string& e) {
            return ReadInto(c.threads, f, v, 1, 1024, e);
        },
        [](const ServerConfig& c) { return std::to_string(c.threads); }},
    {"--loop-threads", "N", "event-loop threads for connections and TLS",
        [](ServerConfig& c, std::string_view f, std::string_view v, std::string& e) {
            return ReadInto(c.transport.loopThreads, f, v, 1, 64, e);
        },
        [](const ServerConfig& c) { return std::to_string(c.transport.loopThreads); }},
    {"--max-connections", "N", "open connections in all",
        [](ServerConfig& c, std::string_view f, std::string_view v, std::string& e) {
            return ReadInto(c.transport.maxConnections, f, v, 1, 1000000, e);
        },
        [](const ServerConfig& c) { return std::to_string(c.transport.maxConnections); }},
    {"--max-per-address", "N", "open connections from one client address",
        [](ServerConfig& c, std::string_view f, std::string_view v, std::string& e) {
            return ReadInto(c.transport.maxPerAddress, f, v, 1, 1000000, e);
        },
        [](const ServerConfig& c) { return std::to_string(c.transport.maxPerAddress); }},
    {"--trusted-proxy", "ADDR[,ADDR...]",
        "load balancers whose connections begin with the client's address",
        [](ServerConfig& c, std::string_view, std::string_view v, std::string& e) {
            return ReadTrustedProxies(c, v, e);
        },
        TrustedProxiesText},
    {"--hash-cost", "COST", "interactive, moderate, sensitive or min",
        [](ServerConfig& c, std::string_view, std::string_view v, std::string& e) {
            auto cost = ParseHashCost(v);
            if (!cost) {
                e = "--hash-cost takes interactive, moderate, sensitive or min";
                return false;
            }
            c.verifier.cost = *cost;
            return true;
        },
        [](const ServerConfig& c) { return HashCostName(c.verifier.cost); }},
    {"--max-reports", "N", "event reports kept",
        [](ServerConfig& c, std::string_view f, std::string_view v, std::string& e) {
            return ReadInto(c.maxReports, f, v, 1, 100000000, e);
        },
        [](const ServerConfig& c) { return std::to_string(c.maxReports); }},
    {"--access-log", "WHERE", "\"-\" (standard error), \"off\" or a file",
        [](ServerConfig& c, std::string_view, std::string_view v, std::string&) {
            c.accessLog = v;
            return true;
        },
        [](const ServerConfig& c) { return c.accessLog; }},
};

// Names must match in full: "--port=80" is not split and finds nothing. The pointer leads into the
// static table, so it stays valid and is never freed.
const ServerFlag* FindFlag(std::string_view name)
{
    for (const ServerFlag& flag : kServerFlags) {
        if (flag.name == name)
            return &flag;
    }
    return nullptr;
}

// The first required flag missing from `config`; nullptr when none is.
const char* MissingFlag(const ServerConfig& config)
{
    // The fields themselves are tested, not which flags were seen, so --data-dir with an empty
    // value counts as missing.
    if (config.dataDir.empty())
        return "--data-dir";
    if (config.contentDir.empty())
        return "--content";
    if (config.certFile.empty())
        return "--cert";
    if (config.keyFile.empty())
        return "--key";
    return nullptr;
}

} // namespace

std::optional<ServerConfig> ParseServerArgs(
    std::span<const std::string_view> args, std::string& outError)
{
    ServerConfig config;
    for (size_t i = 0; i < args.size(); ++i) {
        const ServerFlag* flag = FindFlag(args[i]);
        if (!flag) {
            RefuseUnknown(args[i], outError);
            return std::nullopt;
        }
        if (flag->value.empty()) {
            // Repeating --init changes nothing. Any row with an empty `value` ends up here, so a
            // second switch needs a way to be told apart from this one.
            config.init = true; // the one switch
            continue;
        }
        if (i + 1 >= args.size()) {
            outError = "missing value after " + std::string(args[i]);
            return std::nullopt;
        }
        // Taking the value moves i onto it, and the loop then steps to the next flag: in --port 80
        // --init, the flag at 0 uses the word at 1 and the loop goes on at 2. A repeated flag
        // overwrites its earlier value.
        if (!flag->read(config, flag->name, args[++i], outError))
            return std::nullopt;
    }
    if (const char* missing = MissingFlag(config)) {
        outError = std::string(missing) + " is required";
        return std::nullopt;
    }
    return config;
}

std::optional<CertRequest> ParseGenCertArgs(
    std::span<const std::string_view> args, std::string& outError)
{
    CertRequest request;
    // ReadFlags walks in pairs, so --force is taken out first and may stand before or after any
    // pair: --force --out d leaves --out d.
    std::vector<std::string_view> valued;
    for (std::string_view arg : args) {
        if (arg == "--force")
            request.force = true;
        else
            valued.push_back(arg);
    }
    bool isRead = ReadFlags(valued, outError, [&](std::string_view flag, std::string_view value) {
        if (flag == "--out") {
            request.outDir = value;
        } else if (flag == "--host") {
            // A length of 1 to 253 bytes is the only check made here; the text itself is not
            // parsed as an address or a name.
            if (value.empty() || value.size() > 253) {
                outError = "--host takes an IP address or a host name";
                return false;
            }
            request.host = value;
        } else {
            return RefuseUnknown(flag, outError);
        }
        return true;
    });
    if (!isRead)
        return std::nullopt;
    // Also catches --out given with an empty value.
    if (request.outDir.empty()) {
        outError = "--out is required";
        return std::nullopt;
    }
    return request;
}

// The port is passed in because config.port may be 0, which asks for any free port and would not
// tell where the server listens. The database goes through DescribeDatabaseUrl, since a postgresql
// URL can carry a password.
std::string StartLine(const ServerConfig& config, int port)
{
    const auto& t = config.transport;
    return "serving https://" + config.listen + ":" + std::to_string(port) + config.basePath
        + " (app id " + config.appId + ", " + std::to_string(config.threads) + " worker and "
        + std::to_string(t.loopThreads) + " loop threads, at most "
        + std::to_string(t.maxConnections) + " connections, " + std::to_string(t.maxPerAddress)
        + " per address, trusted proxies " + TrustedProxiesText(config) + ", "
        + std::to_string(config.maxReports) + " reports kept, database "
        + DescribeDatabaseUrl(DatabaseUrl(config)) + ")";
}

std::string ServerUsage()
{
    // A default-built config supplies the printed defaults, so they follow the initializers in the
    // header. The loop thread count among them depends on the machine: 12 hardware threads give 6,
    // and an unknown count of 0 gives the minimum of 2.
    const ServerConfig defaults;
    std::string text = "usage: mirvella-server --data-dir DIR --content DIR --cert FILE --key FILE "
                       "[flags]\n"
                       "       mirvella-server gen-cert --out DIR [--host 127.0.0.1] [--force]\n"
                       "       mirvella-server migrate --from sqlite:PATH --to postgresql://…\n"
                       "       mirvella-server --help | --version\n\n"
                       "Serves the app's info text (DATA/info.txt), level files (CONTENT/<level "
                       "key>), event\nreports, the account service and its web pages over HTTPS "
                       "only.\n\nflags:\n";
    for (const ServerFlag& flag : kServerFlags) {
        std::string left = "  " + std::string(flag.name);
        if (!flag.value.empty())
            left += " " + std::string(flag.value);
        // Help texts line up at column 26: "  --port N" has 10 characters and gets 16 spaces. A
        // longer left part still gets one space, as with --trusted-proxy, where 32 characters
        // become 33.
        left.resize(std::max<size_t>(left.size() + 1, 26), ' ');
        text += left + std::string(flag.help);
        if (flag.shown)
            text += " (default " + flag.shown(defaults) + ")";
        text += "\n";
    }
    const TransportLimits& limits = defaults.transport;
    // The head deadline is printed for all four stages, whose defaults are the same 10000 ms; if
    // one of them changes, this text must too. Dividing by 1000 drops any part of a second.
    text += "\nfixed limits: request head " + std::to_string(limits.maxHeadBytes) + " bytes and "
        + std::to_string(limits.maxHeadLines) + " lines, body "
        + std::to_string(limits.maxBodyBytes)
        + " bytes; deadlines: handshake, head, body progress and answer "
        + std::to_string(limits.head.count() / 1000) + " s each, keep-alive "
        + std::to_string(limits.idle.count() / 1000) + " s; failed sign-ins: "
        + std::to_string(defaults.accountLimits.maxFailures) + " an hour per login and address, "
        + std::to_string(defaults.loginLimits.maxFailures) + " per login.\n"
        + "gen-cert writes ca.pem (point the app at it), cert.pem and key.pem into DIR; it "
          "refuses to\nreplace them without --force.\n";
    return text;
}

} // namespace mirvella::server
