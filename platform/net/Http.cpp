/*
 * Runs HTTPS transfers on one libcurl multi handle, driven by the caller's thread without threads
 * of its own. Get, GetToFile and PostForm each build a Transfer with NewTransfer, add what is
 * special to them and pass it to Launch, which puts it in the running map. Poll then moves the
 * transfers on, turns each ended one into an HttpResponse through Finish, frees its handles and
 * calls its completion routine last. A request that cannot start takes the same way out: its
 * failure is queued and delivered by Poll, so no completion routine runs inside the call that
 * starts a request.
 */
#include "platform/net/Http.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>

namespace mirvella::net {

namespace {

// libcurl's global set-up is not thread-safe and must run once before any handle exists.
bool GlobalInit()
{
    static std::once_flag once;
    static bool ok = false;
    // A second thread arriving here waits until the first has finished. The outcome is kept, so a
    // failed set-up is not tried again and later requests end with kHttpOther.
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

// Sorts libcurl's errors into the codes callers see. Certificate failures count as connection
// failures, so a caller cannot tell them from being offline by the result alone.
int ResultOfCurlError(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    // The connection closed before the announced length had arrived, so this is a lost connection
    // and not bad data.
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return kHttpConnection;
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_BAD_CONTENT_ENCODING:
        return kHttpData;
    default:
        return kHttpOther;
    }
}

} // namespace

struct Http::Impl {
    // One request and all it owns. libcurl holds its raw address (CURLOPT_PRIVATE and
    // CURLOPT_WRITEDATA), so it must not move in memory while its easy handle lives; hence the
    // unique_ptr in the map. It has no destructor that frees the handles: Release must run before
    // it is dropped.
    struct Transfer {
        uint64_t id = 0;
        CURL* easy = nullptr;
        curl_mime* mime = nullptr;
        curl_slist* headers = nullptr;
        HttpDone done;
        std::string body;
        size_t maxBody = 0;
        std::FILE* file = nullptr; // file requests: the temporary file
        std::filesystem::path tempPath;
        std::filesystem::path finalPath;
        bool writeFailed = false; // the body was too large or the file refused it
    };

    HttpSettings settings;
    CURLM* multi = nullptr;
    // Starts at 1 because the header promises that an id is never 0.
    uint64_t nextId = 1;
    std::map<uint64_t, std::unique_ptr<Transfer>> running;
    std::vector<std::pair<HttpDone, HttpResponse>> failedAtStart; // delivered by the next Poll

    // libcurl's write callback for memory requests. Returning fewer bytes than were offered makes
    // libcurl end the transfer with CURLE_WRITE_ERROR. With maxBody 100 and 90 bytes held, a chunk
    // of 20 is refused whole (110 > 100), while a chunk of 10 still fits.
    static size_t WriteMemory(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        if (t->body.size() + bytes > t->maxBody) {
            t->writeFailed = true;
            return 0;
        }
        t->body.append(data, bytes);
        return bytes;
    }

    // The counterpart of WriteMemory for file requests. A short write, such as on a full disk,
    // ends the transfer in the same way.
    static size_t WriteFile(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        if (std::fwrite(data, 1, bytes, t->file) != bytes) {
            t->writeFailed = true;
            return 0;
        }
        return bytes;
    }

    // Frees whatever the transfer still holds; each pointer is cleared, so a second call does
    // nothing. The easy handle goes first because it refers to the mime parts and the header list.
    // A tempPath that is still set means the file was not committed, so it is deleted.
    static void Release(Transfer& t)
    {
        if (t.easy)
            curl_easy_cleanup(t.easy);
        t.easy = nullptr;
        if (t.mime)
            curl_mime_free(t.mime);
        t.mime = nullptr;
        if (t.headers)
            curl_slist_free_all(t.headers);
        t.headers = nullptr;
        if (t.file)
            std::fclose(t.file);
        t.file = nullptr;
        if (!t.tempPath.empty()) {
            std::error_code ignored;
            std::filesystem::remove(t.tempPath, ignored);
            t.tempPath.clear();
        }
    }

    // A request that could not be started: its handles are freed and it ends with `result` at
    // the next Poll. Returns its id.
    uint64_t FailAtStart(Transfer& t, int result)
    {
        HttpResponse response;
        response.id = t.id;
        response.result = result;
        HttpDone done = std::move(t.done);
        Release(t);
        failedAtStart.emplace_back(std::move(done), std::move(response));
        return t.id;
    }

    // Never returns null: a missing easy handle marks the failure, and Launch turns that into
    // kHttpOther. The callers therefore have to check `easy` before setting options of their own.
    std::unique_ptr<Transfer> NewTransfer(const std::string& url, HttpDone done)
    {
        auto t = std::make_unique<Transfer>();
        t->id = nextId++;
        t->done = std::move(done);
        t->maxBody = settings.maxBodyBytes;
        if (!GlobalInit() || !multi)
            return t;
        t->easy = curl_easy_init();
        if (!t->easy)
            return t;
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // Only HTTPS, never redirected elsewhere, always verified.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
        // A redirect is thus an ordinary answer: a 301 lies outside 200 to 299 and ends as
        // kHttpProtocol.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!settings.caFile.empty())
            curl_easy_setopt(e, CURLOPT_CAINFO, settings.caFile.c_str());
        // Without these a silent peer would hold the request for ever.
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds);
        // With the defaults, a transfer slower than 1 byte per second for 60 seconds ends with
        // CURLE_OPERATION_TIMEDOUT, which becomes kHttpConnection.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, settings.stallBytesPerSecond);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, settings.stallSeconds);
        curl_easy_setopt(
            e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxBodyBytes));
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Mirvella");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::WriteMemory);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        return t;
    }

    uint64_t Launch(std::unique_ptr<Transfer> t)
    {
        if (!t->easy || curl_multi_add_handle(multi, t->easy) != CURLM_OK)
            return FailAtStart(*t, kHttpOther);
        uint64_t id = t->id;
        running.emplace(id, std::move(t));
        // Sends the request now rather than at the next frame; never waits.
        int still = 0;
        // This moves the other running transfers on as well. Any that end here stay in libcurl's
        // message queue until Poll reads them.
        curl_multi_perform(multi, &still);
        return id;
    }

    // Closes the temporary file and moves it into place. false when any step failed.
    static bool CommitFile(Transfer& t)
    {
        std::FILE* f = t.file;
        // Cleared first because fclose below ends the file's life whatever its result, and Release
        // must not close it again.
        t.file = nullptr;
        // The data is forced to disk before the rename, so that a crash cannot leave the final
        // name on a file whose contents were never written.
        bool ok = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
        ok = std::fclose(f) == 0 && ok;
        if (!ok)
            return false;
        std::error_code error;
        std::filesystem::rename(t.tempPath, t.finalPath, error);
        if (error)
            return false;
        t.tempPath.clear();
        return true;
    }

    // Must run before Release, since it reads the status from the easy handle and may commit the
    // file. A 404 with its whole body gives kHttpProtocol; a 200 whose connection broke half-way
    // gives kHttpConnection with status 200.
    HttpResponse Finish(Transfer& t, CURLcode code)
    {
        HttpResponse response;
        response.id = t.id;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = status;
        const bool complete = !t.writeFailed && code == CURLE_OK;
        if (complete && status >= 200 && status <= 299) {
            // Only a whole success body ever reaches a file's place.
            response.result = !t.file || CommitFile(t) ? kHttpOk : kHttpData;
        } else if (t.writeFailed) {
            // Tested before the libcurl code, which is only the consequence of the callback's
            // refusal.
            response.result = kHttpData;
        } else if (code != CURLE_OK) {
            response.result = ResultOfCurlError(code);
        } else {
            response.result = kHttpProtocol;
        }
        response.body = std::move(t.body);
        return response;
    }
};

Http::Http(HttpSettings settings)
    : impl(std::make_unique<Impl>())
{
    impl->settings = std::move(settings);
    if (GlobalInit())
        impl->multi = curl_multi_init();
}

Http::~Http()
{
    // Each easy handle has to leave the multi handle before it is cleaned up, and the multi handle
    // goes last. Failures still waiting in failedAtStart are dropped without a call too.
    for (auto& [id, t] : impl->running) {
        if (impl->multi && t->easy)
            curl_multi_remove_handle(impl->multi, t->easy);
        Impl::Release(*t);
    }
    impl->running.clear();
    if (impl->multi)
        curl_multi_cleanup(impl->multi);
}

uint64_t Http::Get(const std::string& url, HttpDone done)
{
    auto t = impl->NewTransfer(url, std::move(done));
    return impl->Launch(std::move(t));
}

uint64_t Http::GetToFile(const std::string& url, const std::filesystem::path& file, HttpDone done)
{
    auto t = impl->NewTransfer(url, std::move(done));
    if (t->easy) {
        // The temporary file lives beside the target so that the rename cannot cross file systems.
        std::string pattern
            = (file.parent_path() / ("." + file.filename().string() + ".part-XXXXXX")).string();
        // mkstemp replaces the six X's in place, so `pattern` then holds the real name: for
        // "maps/a.dat" something like "maps/.a.dat.part-k3Xz9Q".
        int fd = ::mkstemp(pattern.data());
        std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!f) {
            if (fd >= 0) {
                ::close(fd);
                ::unlink(pattern.c_str());
            }
            return impl->FailAtStart(*t, kHttpData);
        }
        t->file = f;
        t->tempPath = pattern;
        t->finalPath = file;
        // Only the callback changes; CURLOPT_WRITEDATA already points to this transfer.
        curl_easy_setopt(t->easy, CURLOPT_WRITEFUNCTION, &Impl::WriteFile);
    }
    return impl->Launch(std::move(t));
}

namespace {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// The fields as "name=value&…", each part URL-escaped; none when libcurl cannot escape one.
std::optional<std::string> EncodeForm(CURL* e, const FormFields& fields)
{
    std::string encoded;
    bool ok = true;
    for (const auto& [name, value] : fields) {
        // A length of 0 tells libcurl to use strlen, which also gives 0 for an empty string. The
        // fields a="1 2" and b="" become "a=1%202&b=".
        char* n = curl_easy_escape(e, name.data(), static_cast<int>(name.size()));
        char* v = curl_easy_escape(e, value.data(), static_cast<int>(value.size()));
        ok = ok && n && v;
        if (n && v) {
            if (!encoded.empty())
                encoded += '&';
            encoded += n;
            encoded += '=';
            encoded += v;
        }
        curl_free(n);
        curl_free(v);
    }
    if (!ok)
        return std::nullopt;
    return encoded;
}

// Adds the fields and then the file part "data" to `mime`; false when libcurl refuses one.
bool AddMimeParts(curl_mime* mime, const FormFields& fields, std::span<const uint8_t> file)
{
    bool ok = true;
    for (const auto& [name, value] : fields) {
        // After the first failure no more parts are added, and the file part below is skipped too.
        curl_mimepart* part = ok ? curl_mime_addpart(mime) : nullptr;
        ok = part && curl_mime_name(part, name.c_str()) == CURLE_OK
            && curl_mime_data(part, value.data(), value.size()) == CURLE_OK;
    }
    curl_mimepart* filePart = ok ? curl_mime_addpart(mime) : nullptr;
    return filePart && curl_mime_name(filePart, "data") == CURLE_OK
        && curl_mime_filename(filePart, "level.dat") == CURLE_OK
        && curl_mime_type(filePart, "application/octet-stream") == CURLE_OK
        && curl_mime_data(filePart, reinterpret_cast<const char*>(file.data()), file.size())
        == CURLE_OK;
}

} // namespace

uint64_t Http::PostForm(const std::string& url, const FormFields& fields,
    std::optional<std::span<const uint8_t>> fileData, HttpDone done)
{
    auto t = impl->NewTransfer(url, std::move(done));
    if (!t->easy)
        return impl->Launch(std::move(t));
    CURL* e = t->easy;
    if (!fileData) {
        std::optional<std::string> encoded = EncodeForm(e, fields);
        if (!encoded) {
            // Dropping the easy handle is how this failure is reported: Launch finds none and ends
            // the request with kHttpOther.
            curl_easy_cleanup(e);
            t->easy = nullptr;
        } else {
            // The size has to be set before CURLOPT_COPYPOSTFIELDS, which uses it to know how much
            // to copy. The copy is needed because `encoded` is gone before the transfer ends.
            curl_easy_setopt(
                e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(encoded->size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, encoded->c_str());
        }
        return impl->Launch(std::move(t));
    }
    t->mime = curl_mime_init(e);
    const bool ok = t->mime != nullptr && AddMimeParts(t->mime, fields, *fileData);
    // No "Expect: 100-continue": it would hold every upload up to a second.
    t->headers = curl_slist_append(nullptr, "Expect:");
    if (!ok || !t->headers)
        return impl->FailAtStart(*t, kHttpOther);
    curl_easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    return impl->Launch(std::move(t));
}

void Http::Poll()
{
    // Taken out into a local list, so a completion routine that starts a request which fails at
    // once adds to the member and not to the list being walked. That failure waits for the next
    // Poll.
    std::vector<std::pair<HttpDone, HttpResponse>> ended = std::move(impl->failedAtStart);
    impl->failedAtStart.clear();
    if (impl->multi && !impl->running.empty()) {
        int still = 0;
        curl_multi_perform(impl->multi, &still);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(impl->multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            Impl::Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            // Copied now because the message does not outlive curl_multi_remove_handle.
            CURLcode code = msg->data.result;
            if (!t)
                continue;
            auto found = impl->running.find(t->id);
            if (found == impl->running.end())
                continue;
            HttpResponse response = impl->Finish(*t, code);
            curl_multi_remove_handle(impl->multi, t->easy);
            // Moved out before the erase, which destroys the transfer.
            HttpDone done = std::move(t->done);
            Impl::Release(*t);
            impl->running.erase(found);
            ended.emplace_back(std::move(done), std::move(response));
        }
    }
    // Completion routines may start new requests; they run after the bookkeeping above.
    for (auto& [done, response] : ended)
        if (done)
            done(response);
}

size_t Http::Running() const
{
    // Requests that failed at the start are not counted, though their completion routines are
    // still to be called by Poll.
    return impl->running.size();
}

} // namespace mirvella::net
