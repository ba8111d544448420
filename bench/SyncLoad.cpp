// A load generator for the account service: many clients, each playing whole syncs of its own
// accounts the way the app does (state, then loads and saves of level packs of a learner's real
// size) over HTTPS keep-alive connections, through libcurl's multi interface on a few threads.
// Prints the rate and the latency percentiles of each request kind. scripts/bench-cluster and
// scripts/cluster-faults drive it; run without --site it only says how to use it.
//
// Modes:
//   sync     syncs for --seconds: state, --loads loads of levels the state listed, --saves saves
//            (each one above the stored stamp, so every one is kept)
//   signin   one state request per account, each its first sign-in at that site (cold)
//   saves    state and one save per round, each client on its own accounts, retrying what
//            fails; every save answered "0" is written to --ack-log with its archive's MD5
//   verify   reads --ack-log and checks that every account holds, for each level, a stamp no
//            lower than its newest acknowledged save and exactly the pack that was sent with it
#include <curl/curl.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/persistence/PackedForms.h"
#include "platform/codec/Md5.h"
#include "platform/codec/Zip.h"

namespace mirvella::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string mode = "sync";
    std::string site;   // base URL, ending in "/"
    std::string caFile; // CA of the site's certificate
    std::string prefix = "load";
    std::string token; // MD5 of every account's password
    std::string appId = "com.TambleStudios.Mirvella";
    std::string ackLog;
    std::string stopFile; // saves mode ends when this file exists
    int firstAccount = 1;
    int accounts = 1000;
    int connections = 64;
    int threads = 4;
    int loads = 1;
    int saves = 2;
    int records = 40; // records in a saved pack
    double seconds = 10;
    bool create = false; // saves mode: create each account first
};

// --- request kinds and their figures -----------------------------------------------------------
enum Kind { kState, kLoad, kSave, kAdd, kKinds };
constexpr const char* kKindNames[kKinds + 1] = {"state", "load", "save", "add", "?"};

struct Figures {
    std::vector<double> micros[kKinds];
    long failures[kKinds] = {};
    long lost = 0;                        // connection failures and timeouts (no answer)
    std::map<std::string, long> refusals; // "kind status body" of the failures, counted
    void Merge(const Figures& other)
    {
        for (const auto& [what, count] : other.refusals)
            refusals[what] += count;
        for (int k = 0; k < kKinds; ++k) {
            micros[k].insert(micros[k].end(), other.micros[k].begin(), other.micros[k].end());
            failures[k] += other.failures[k];
        }
        lost += other.lost;
    }
};

double Percentile(std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    auto index
        = static_cast<size_t>(std::lround(p / 100.0 * static_cast<double>(sorted.size() - 1)));
    return sorted[std::min(index, sorted.size() - 1)];
}

void PrintFigures(Figures& figures, double seconds)
{
    long total = 0;
    std::vector<double> all;
    std::printf("%-6s %10s %10s %9s %9s %9s %9s %8s\n", "kind", "count", "per s", "p50 ms",
        "p90 ms", "p99 ms", "p99.9 ms", "failed");
    for (int k = 0; k < kKinds; ++k) {
        auto& v = figures.micros[k];
        if (v.empty() && figures.failures[k] == 0)
            continue;
        std::sort(v.begin(), v.end());
        total += static_cast<long>(v.size());
        all.insert(all.end(), v.begin(), v.end());
        std::printf("%-6s %10zu %10.0f %9.2f %9.2f %9.2f %9.2f %8ld\n", kKindNames[k], v.size(),
            static_cast<double>(v.size()) / seconds, Percentile(v, 50) / 1000,
            Percentile(v, 90) / 1000, Percentile(v, 99) / 1000, Percentile(v, 99.9) / 1000,
            figures.failures[k]);
    }
    std::sort(all.begin(), all.end());
    std::printf("%-6s %10ld %10.0f %9.2f %9.2f %9.2f %9.2f %8ld\n", "all", total,
        static_cast<double>(total) / seconds, Percentile(all, 50) / 1000,
        Percentile(all, 90) / 1000, Percentile(all, 99) / 1000, Percentile(all, 99.9) / 1000,
        figures.lost);
    for (const auto& [what, count] : figures.refusals)
        std::printf("failed: %ld x %s\n", count, what.c_str());
    std::printf("RESULT requests_per_s=%.0f p99_ms=%.3f seconds=%.2f failed=%ld lost=%ld\n",
        static_cast<double>(total) / seconds, Percentile(all, 99) / 1000, seconds,
        figures.failures[kState] + figures.failures[kLoad] + figures.failures[kSave], figures.lost);
}

// --- acknowledged saves ------------------------------------------------------------------------
struct Ack {
    std::string login;
    int level = 0;
    long iter = 0;
    std::string md5;
};

class AckLog {
public:
    explicit AckLog(const std::string& path)
    {
        if (!path.empty())
            out_.open(path, std::ios::app);
    }
    bool IsOpen() const { return out_.is_open(); }
    void Write(const Ack& ack)
    {
        std::lock_guard lock(mutex_);
        out_ << ack.login << ' ' << ack.level << ' ' << ack.iter << ' ' << ack.md5 << '\n';
        out_.flush();
        ++count_;
    }
    long Count() const { return count_; }

private:
    std::mutex mutex_;
    std::ofstream out_;
    long count_ = 0;
};

// --- packs -------------------------------------------------------------------------------------
constexpr int kSavedLevels[] = {100, 200, 300};

// A pack of `records` learnt phrases whose stamp is `iter`, zipped as the app uploads it.
std::string PackArchive(int records, long iter)
{
    std::vector<phraseState2> list(static_cast<size_t>(records));
    for (size_t i = 0; i < list.size(); ++i) {
        auto& r = list[i];
        r.questionIter = static_cast<int32_t>(iter - static_cast<long>(i % 7));
        r.answerIter = static_cast<int32_t>(iter - static_cast<long>(i % 5));
        r.learn = {3, 5, 7, 9, static_cast<uint8_t>(i)};
        r.listen = {2, 4, static_cast<uint8_t>(i * 3)};
        r.state = static_cast<uint8_t>(i % 4);
        r.btime = 300000000 + static_cast<int32_t>(i * 61);
    }
    auto zipped = codec::Zip(persistence::PackLevelBytes(1, list));
    return zipped ? std::string(zipped->begin(), zipped->end()) : std::string();
}

// "ok|100=5&200=7" -> {100: 5, 200: 7}; false unless the answer starts "ok|".
bool ParseState(const std::string& body, std::map<int, long>& stamps)
{
    stamps.clear();
    if (body.rfind("ok|", 0) != 0)
        return false;
    std::istringstream in(body.substr(3));
    std::string item;
    while (std::getline(in, item, '&')) {
        auto eq = item.find('=');
        if (eq == std::string::npos)
            return false;
        stamps[std::atoi(item.substr(0, eq).c_str())] = std::atol(item.substr(eq + 1).c_str());
    }
    return true;
}

// --- one client: one connection, one account at a time ------------------------------------------
struct Client {
    CURL* easy = nullptr;
    curl_mime* mime = nullptr;
    std::string form;
    std::string body;
    std::string archive;
    Kind kind = kState;
    int account = 0; // index among this client's accounts
    int step = 0;    // requests made of the current sync
    int tries = 0;
    int loadsThisSync = 0; // loads after the state: none when it listed no level
    int level = 0;
    long iter = 0;
    std::map<int, long> stamps;
    Clock::time_point started;
    Clock::time_point resumeAt; // saves mode: a retry waits until then
    bool waiting = false;
};

size_t Collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<Client*>(user)->body.append(data, size * count);
    return size * count;
}

class Worker {
public:
    Worker(const Options& options, AckLog& acks, int index, int clients)
        : o_(options)
        , acks_(acks)
        , index_(index)
        , multi_(curl_multi_init())
        , clients_(static_cast<size_t>(clients))
    {
        curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, static_cast<long>(clients + 4));
    }
    ~Worker()
    {
        for (auto& c : clients_) {
            if (c.easy) {
                curl_multi_remove_handle(multi_, c.easy);
                curl_easy_cleanup(c.easy);
            }
            curl_mime_free(c.mime);
        }
        curl_multi_cleanup(multi_);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    Figures figures;

    // Runs until `deadline`, or until every client has no more to do.
    void Run(Clock::time_point deadline)
    {
        deadline_ = deadline;
        for (size_t i = 0; i < clients_.size(); ++i)
            Begin(clients_[i], static_cast<int>(i));
        // Counted here rather than by curl's running count: the perform that ends the last
        // transfers leaves their messages still to be read.
        while (active_ > 0 || !waiting_.empty()) {
            int running = 0;
            curl_multi_perform(multi_, &running);
            Harvest();
            ResumeWaiting();
            if (active_ > 0 || !waiting_.empty())
                curl_multi_poll(multi_, nullptr, 0, waiting_.empty() ? 100 : 10, nullptr);
        }
    }

private:
    const Options& o_;
    AckLog& acks_;
    int index_;
    CURLM* multi_;
    std::vector<Client> clients_;
    Clock::time_point deadline_;
    std::vector<Client*> waiting_;
    int active_ = 0; // transfers added and not yet harvested

    int ClientCount() const { return o_.connections; }
    int GlobalClient(const Client& c) const
    {
        return index_ + static_cast<int>(&c - clients_.data()) * o_.threads;
    }
    // The account numbers of a client: every ClientCount()-th one from its own.
    int AccountNumber(const Client& c) const
    {
        return o_.firstAccount + GlobalClient(c) + c.account * ClientCount();
    }
    bool AccountInRange(const Client& c) const
    {
        return AccountNumber(c) < o_.firstAccount + o_.accounts;
    }
    std::string Login(const Client& c) const
    {
        return o_.prefix + std::to_string(AccountNumber(c));
    }

    // Retries of saves mode wait a little, so an outage is not met with a storm of requests.
    void Retry(Client& c, Kind kind)
    {
        ++c.tries;
        c.kind = kind;
        c.waiting = true;
        c.resumeAt = Clock::now() + std::chrono::milliseconds(std::min(20 * c.tries, 500));
        waiting_.push_back(&c);
    }
    void ResumeWaiting()
    {
        auto now = Clock::now();
        std::vector<Client*> due;
        std::erase_if(waiting_, [&](Client* c) {
            if (c->resumeAt > now && !TimeIsUp())
                return false;
            due.push_back(c);
            return true;
        });
        for (Client* c : due) {
            c->waiting = false;
            if (!TimeIsUp() && !StopAsked())
                Send(*c, c->kind);
        }
    }

    void Begin(Client& c, int)
    {
        c.easy = curl_easy_init();
        if (o_.mode == "saves" && o_.create) {
            Send(c, kAdd);
            return;
        }
        Next(c);
    }

    void SetCommon(Client& c, const std::string& path)
    {
        CURL* e = c.easy;
        curl_easy_reset(e);
        std::string url = o_.site + path;
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CAINFO, o_.caFile.c_str());
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 5L);
        curl_easy_setopt(e, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(e, CURLOPT_TCP_NODELAY, 1L);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &c);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &c);
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    }

    // Sends request `kind` of client `c`'s current account.
    void Send(Client& c, Kind kind)
    {
        c.kind = kind;
        c.body.clear();
        const std::string login = Login(c);
        char* escaped = curl_easy_escape(c.easy, login.c_str(), static_cast<int>(login.size()));
        c.form = std::string("login=") + escaped + "&token=" + o_.token;
        curl_free(escaped);
        SetCommon(c, kind == kState ? "user/state" : "user/load");
        curl_mime_free(c.mime); // after the reset that let go of it
        c.mime = nullptr;
        if (kind == kAdd)
            SetCommon(c, "user/add/" + o_.appId);
        if (kind == kLoad)
            c.form += "&level=" + std::to_string(c.level);
        if (kind == kSave) {
            SetCommon(c, "user/save");
            AttachSave(c, login);
        } else {
            curl_easy_setopt(c.easy, CURLOPT_POSTFIELDS, c.form.c_str());
        }
        c.started = Clock::now();
        if (curl_multi_add_handle(multi_, c.easy) == CURLM_OK)
            ++active_;
        else
            ++figures.lost;
    }

    void AddPart(curl_mime* mime, const char* name, const std::string& value)
    {
        curl_mimepart* part = curl_mime_addpart(mime);
        curl_mime_name(part, name);
        curl_mime_data(part, value.data(), value.size());
    }

    void AttachSave(Client& c, const std::string& login)
    {
        c.mime = curl_mime_init(c.easy);
        AddPart(c.mime, "login", login);
        AddPart(c.mime, "token", o_.token);
        AddPart(c.mime, "level", std::to_string(c.level));
        AddPart(c.mime, "iter", std::to_string(c.iter));
        curl_mimepart* file = curl_mime_addpart(c.mime);
        curl_mime_name(file, "data");
        curl_mime_filename(file, "level.dat");
        curl_mime_type(file, "application/octet-stream");
        curl_mime_data(file, c.archive.data(), c.archive.size());
        curl_easy_setopt(c.easy, CURLOPT_MIMEPOST, c.mime);
    }

    void Harvest()
    {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            Client* c = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&c));
            curl_multi_remove_handle(multi_, msg->easy_handle);
            --active_;
            Finish(*c, msg->data.result);
        }
    }

    // Whether the answer to the client's request is the one that kind expects.
    bool Accepted(Client& c, long status)
    {
        switch (c.kind) {
        case kState:
            return status == 200 && ParseState(c.body, c.stamps);
        case kLoad:
            return status == 200 && !c.body.empty();
        case kSave:
            return status == 200 && c.body == "0";
        case kAdd:
            return status == 200 && (c.body == "0" || c.body == "1");
        case kKinds:
            break;
        }
        return false;
    }

    void Finish(Client& c, CURLcode result)
    {
        long status = 0;
        curl_easy_getinfo(c.easy, CURLINFO_RESPONSE_CODE, &status);
        double micros = std::chrono::duration<double, std::micro>(Clock::now() - c.started).count();
        bool ok = result == CURLE_OK && Accepted(c, status);
        if (ok)
            figures.micros[c.kind].push_back(micros);
        else if (result != CURLE_OK)
            ++figures.lost;
        else {
            ++figures.failures[c.kind];
            figures.refusals[std::string(kKindNames[c.kind]) + " " + std::to_string(status) + " \""
                + c.body.substr(0, 40) + "\""]++;
        }
        if (ok && c.kind == kSave && acks_.IsOpen())
            acks_.Write({Login(c), c.level, c.iter, codec::Md5Hex(c.archive)});
        if (!ok && c.kind == kSave && o_.mode == "saves")
            PrintRefusedSave(c, status, result);
        if (o_.mode == "saves")
            AfterSaveStep(c, ok);
        else
            AfterSyncStep(c, ok);
    }

    // A save that failed in saves mode, with the time of day, to set beside the fault run's steps.
    void PrintRefusedSave(const Client& c, long status, CURLcode result)
    {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        long ms = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 86400000);
        std::printf(
            "save failed at %02ld:%02ld:%02ld.%03ld UTC: %s level %d iter %ld: %s %ld \"%s\"\n",
            ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000, Login(c).c_str(), c.level,
            c.iter, result == CURLE_OK ? "status" : curl_easy_strerror(result), status,
            c.body.substr(0, 40).c_str());
    }

    bool TimeIsUp() const { return Clock::now() >= deadline_; }
    bool StopAsked() const { return !o_.stopFile.empty() && std::filesystem::exists(o_.stopFile); }

    // The next request of the current sync, or the first of the next account's.
    void Next(Client& c)
    {
        if (o_.mode == "signin") {
            if (AccountInRange(c))
                Send(c, kState);
            return;
        }
        if (TimeIsUp() || StopAsked())
            return;
        if (!AccountInRange(c))
            c.account = 0;
        if (!AccountInRange(c))
            return; // more clients than accounts
        Send(c, kState);
    }

    void NextAccount(Client& c)
    {
        ++c.account;
        c.step = 0;
        c.tries = 0;
        Next(c);
    }

    // sync and signin: state, then the loads of listed levels, then the saves; a failure ends
    // the account's sync.
    void AfterSyncStep(Client& c, bool ok)
    {
        if (!ok || o_.mode == "signin") {
            NextAccount(c);
            return;
        }
        if (c.kind == kState)
            c.loadsThisSync = c.stamps.empty() ? 0 : o_.loads;
        ++c.step;
        if (TimeIsUp())
            return;
        int step = c.step - 1; // requests after the state
        if (step < c.loadsThisSync) {
            auto it = c.stamps.begin();
            std::advance(it, step % static_cast<int>(c.stamps.size()));
            c.level = it->first;
            Send(c, kLoad);
            return;
        }
        int save = step - c.loadsThisSync;
        if (save < o_.saves) {
            PrepareSave(c, kSavedLevels[(c.account + save) % 3]);
            Send(c, kSave);
            return;
        }
        NextAccount(c);
    }

    void PrepareSave(Client& c, int level)
    {
        c.level = level;
        auto it = c.stamps.find(level);
        c.iter = (it == c.stamps.end() ? 0 : it->second) + 1;
        c.stamps[level] = c.iter;
        c.archive = PackArchive(o_.records, c.iter);
    }

    // saves: add (once), then rounds of state + one save; what fails is tried again from the
    // state, so a save whose answer was lost is seen in the stamps and not made twice.
    void AfterSaveStep(Client& c, bool ok)
    {
        if (TimeIsUp() || StopAsked())
            return;
        if (c.kind == kAdd) {
            if (ok)
                Next(c);
            else
                Retry(c, kAdd);
            return;
        }
        if (!ok) {
            Retry(c, kState);
            return;
        }
        if (c.kind == kState) {
            PrepareSave(c, kSavedLevels[c.step % 3]);
            Send(c, kSave);
            return;
        }
        ++c.step;
        ++c.account;
        c.tries = 0;
        Next(c);
    }
};

// --- verify mode: a plain, one-at-a-time check through the site ---------------------------------
struct Fetch {
    long status = 0;
    std::string body;
    bool ok = false;
};

size_t CollectString(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

Fetch PostForm(CURL* e, const Options& o, const std::string& path, const std::string& form)
{
    Fetch f;
    curl_easy_reset(e);
    std::string url = o.site + path;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_CAINFO, o.caFile.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, form.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CollectString);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &f.body);
    f.ok = curl_easy_perform(e) == CURLE_OK;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &f.status);
    return f;
}

// The newest acknowledged save of each login and level, and every archive's MD5 by stamp.
struct AckIndex {
    std::map<std::pair<std::string, int>, long> newest;
    std::map<std::tuple<std::string, int, long>, std::string> md5;
    long count = 0;
};

bool ReadAcks(const std::string& path, AckIndex& index)
{
    std::ifstream in(path);
    if (!in)
        return false;
    Ack a;
    while (in >> a.login >> a.level >> a.iter >> a.md5) {
        auto& newest = index.newest[{a.login, a.level}];
        newest = std::max(newest, a.iter);
        index.md5[{a.login, a.level, a.iter}] = a.md5;
        ++index.count;
    }
    return true;
}

// Checks one login's levels; prints each fault and returns how many it found.
long VerifyLogin(CURL* e, const Options& o, const AckIndex& acks, const std::string& login,
    const std::vector<std::pair<int, long>>& levels)
{
    std::string account = "login=" + login + "&token=" + o.token;
    Fetch state = PostForm(e, o, "user/state", account);
    std::map<int, long> stamps;
    if (!state.ok || state.status != 200 || !ParseState(state.body, stamps)) {
        std::printf("FAULT %s: state answered %ld \"%s\"\n", login.c_str(), state.status,
            state.body.c_str());
        return 1;
    }
    long faults = 0;
    for (const auto& [level, newest] : levels) {
        long stored = stamps.count(level) ? stamps[level] : -1;
        if (stored < newest) {
            std::printf("FAULT %s level %d: stored stamp %ld below acknowledged %ld\n",
                login.c_str(), level, stored, newest);
            ++faults;
            continue;
        }
        Fetch pack = PostForm(e, o, "user/load", account + "&level=" + std::to_string(level));
        auto sent = acks.md5.find({login, level, stored});
        if (!pack.ok || pack.status != 200 || sent == acks.md5.end()
            || codec::Md5Hex(pack.body) != sent->second) {
            // A save committed whose answer was lost has no acknowledgement: only its stamp
            // above the newest acknowledged one is allowed, and its pack must still parse.
            auto archive
                = std::span(reinterpret_cast<const uint8_t*>(pack.body.data()), pack.body.size());
            auto bytes = codec::Unzip(archive);
            bool whole
                = pack.ok && pack.status == 200 && bytes && persistence::ParseLevelPack(*bytes);
            if (!whole || stored == newest) {
                std::printf("FAULT %s level %d: stored pack (stamp %ld) is not the one sent\n",
                    login.c_str(), level, stored);
                ++faults;
            }
        }
    }
    return faults;
}

int Verify(const Options& o)
{
    AckIndex acks;
    if (!ReadAcks(o.ackLog, acks)) {
        std::fprintf(stderr, "sync-load: cannot read %s\n", o.ackLog.c_str());
        return 1;
    }
    std::map<std::string, std::vector<std::pair<int, long>>> byLogin;
    for (const auto& [key, iter] : acks.newest)
        byLogin[key.first].emplace_back(key.second, iter);
    CURL* e = curl_easy_init();
    long faults = 0;
    for (const auto& [login, levels] : byLogin)
        faults += VerifyLogin(e, o, acks, login, levels);
    curl_easy_cleanup(e);
    std::printf("RESULT acknowledged=%ld accounts=%zu levels=%zu faults=%ld\n", acks.count,
        byLogin.size(), acks.newest.size(), faults);
    return faults == 0 ? 0 : 1;
}

// --- options -----------------------------------------------------------------------------------
void Usage(std::FILE* to)
{
    std::fprintf(to,
        "usage: bench_SyncLoad --site URL --ca-file FILE --token MD5 [--mode "
        "sync|signin|saves|verify]\n"
        "         [--accounts N] [--first-account N] [--prefix TEXT] [--connections N] [--threads "
        "N]\n"
        "         [--seconds S] [--loads N] [--saves N] [--records N] [--ack-log FILE]\n"
        "         [--stop-file FILE] [--create]\n"
        "  Logins are PREFIX + number from --first-account; every account's token is --token.\n"
        "  scripts/bench-cluster and scripts/cluster-faults run it against a started cluster.\n");
}

bool ParseInt(const char* text, int& out)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 100000000)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool SetOption(Options& o, const std::string& name, const char* value)
{
    std::map<std::string, std::string*> texts = {{"--mode", &o.mode}, {"--site", &o.site},
        {"--ca-file", &o.caFile}, {"--prefix", &o.prefix}, {"--token", &o.token},
        {"--ack-log", &o.ackLog}, {"--stop-file", &o.stopFile}, {"--app-id", &o.appId}};
    std::map<std::string, int*> numbers
        = {{"--accounts", &o.accounts}, {"--first-account", &o.firstAccount},
            {"--connections", &o.connections}, {"--threads", &o.threads}, {"--loads", &o.loads},
            {"--saves", &o.saves}, {"--records", &o.records}};
    if (auto t = texts.find(name); t != texts.end()) {
        *t->second = value;
        return true;
    }
    if (auto n = numbers.find(name); n != numbers.end())
        return ParseInt(value, *n->second);
    if (name == "--seconds") {
        o.seconds = std::atof(value);
        return o.seconds > 0;
    }
    return false;
}

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--create") {
            o.create = true;
            continue;
        }
        if (i + 1 >= argc || !SetOption(o, name, argv[i + 1])) {
            std::fprintf(stderr, "sync-load: bad or unknown option %s\n", name.c_str());
            return false;
        }
        ++i;
    }
    if (!o.site.empty() && o.site.back() != '/')
        o.site += '/';
    bool known = o.mode == "sync" || o.mode == "signin" || o.mode == "saves" || o.mode == "verify";
    // Each client creates one account: there must be as many as there are connections.
    if (o.create && o.accounts != o.connections)
        return false;
    return known && o.token.size() == 32 && o.connections > 0 && o.threads > 0 && o.records > 0
        && (o.mode != "verify" || !o.ackLog.empty());
}

int RunLoad(const Options& o)
{
    AckLog acks(o.ackLog);
    int threads = std::min(o.threads, o.connections);
    Options each = o;
    each.threads = threads;
    std::vector<std::unique_ptr<Worker>> workers;
    for (int t = 0; t < threads; ++t) {
        int clients = o.connections / threads + (t < o.connections % threads ? 1 : 0);
        workers.push_back(std::make_unique<Worker>(each, acks, t, clients));
    }
    // signin ends when every account is done; the others at the deadline.
    auto seconds = o.mode == "signin" ? 86400.0 : o.seconds;
    auto start = Clock::now();
    auto deadline = start
        + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> running;
    running.reserve(workers.size());
    for (auto& w : workers)
        running.emplace_back([&w, deadline] { w->Run(deadline); });
    for (auto& t : running)
        t.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    Figures all;
    for (auto& w : workers)
        all.Merge(w->figures);
    std::printf("mode %s, %d connections on %d threads, %d accounts from %s%d, %.1f s\n",
        o.mode.c_str(), o.connections, threads, o.accounts, o.prefix.c_str(), o.firstAccount,
        elapsed);
    PrintFigures(all, elapsed);
    if (acks.IsOpen())
        std::printf("RESULT acknowledged_saves=%ld\n", acks.Count());
    return 0;
}

} // namespace
} // namespace mirvella::bench

int main(int argc, char** argv)
{
    using namespace mirvella::bench;
    Options options;
    if (argc == 1) {
        Usage(stdout); // scripts/bench runs every program: this one needs a site
        return 0;
    }
    if (!ParseOptions(argc, argv, options) || options.site.empty()) {
        Usage(stderr);
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int rc = options.mode == "verify" ? Verify(options) : RunLoad(options);
    curl_global_cleanup();
    return rc;
}
