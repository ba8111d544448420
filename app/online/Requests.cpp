// The request tasks of the online services: each starts an HTTPS request at once and writes its
// outcome into its request record when Http::Poll() sees it end. A record takes only the outcome
// of the request it started last, so a late answer to a request its poller gave up on is dropped.
#include "app/controller/Main.h"

#include <filesystem>
#include <system_error>

#include "app/controller/Log.h"
#include "platform/codec/Md5.h"
#include "platform/net/Http.h"
#include "platform/text/Fields.h"

namespace mirvella {

void Main::GetFile(const std::string& url)
{
    infoData.siteState = net::kHttpUnderWay;
    if (!platform.http) {
        infoData.reqId = 0;
        infoData.siteState = net::kHttpOther;
        return;
    }
    infoData.reqId = platform.http->Get(url, [this](const net::HttpResponse& response) {
        if (response.id != infoData.reqId)
            return;
        if (response.result == net::kHttpOk)
            infoData.siteData = response.body;
        infoData.siteState = response.result;
    });
}

void Main::SendRequest(const std::string& url)
{
    if (platform.http)
        platform.http->Get(url, nullptr);
}

void Main::DownloadFile(const std::string& url, const std::string& fpath)
{
    downloadData.reqState = net::kHttpUnderWay;
    downloadData.reqStatus = 0;
    if (!platform.http) {
        downloadData.reqId = 0;
        downloadData.reqState = net::kHttpOther;
        return;
    }
    std::filesystem::path file(fpath);
    std::error_code error;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        Log("download: cannot create the data folder: " + error.message());
    downloadData.reqId
        = platform.http->GetToFile(url, file, [this](const net::HttpResponse& response) {
              if (response.id != downloadData.reqId)
                  return;
              downloadData.reqState = response.result;
              downloadData.reqStatus = response.status;
          });
}

void Main::SyncReq(const std::string& url, const std::vector<std::string>& vals,
    std::optional<std::span<const uint8_t>> data)
{
    syncData.reqState = online::form::kRunning;
    if (!platform.http) {
        syncData.reqId = 0;
        syncData.reqState = online::form::kFailed;
        return;
    }
    std::vector<std::pair<std::string, std::string>> fields;
    for (size_t i = 0; i + 1 < vals.size(); i += 2)
        fields.emplace_back(vals[i], vals[i + 1]);
    syncData.reqId
        = platform.http->PostForm(url, fields, data, [this](const net::HttpResponse& response) {
              if (response.id != syncData.reqId)
                  return;
              if (response.result != net::kHttpOk) {
                  syncData.reqState = online::form::kFailed;
                  return;
              }
              if (syncData.answerMode == online::form::kAnswerBytes)
                  syncData.answerData.assign(response.body.begin(), response.body.end());
              else
                  syncData.answerText = response.body;
              syncData.reqState = online::form::kDone;
          });
}

void Main::Report(std::string_view val)
{
    // The text goes into the URL as it stands, so only the safe characters may pass.
    if (!text::IsAsciiWord(val)) {
        Log("report dropped: not made of letters, digits and _");
        return;
    }
    SendRequest(siteUrl + "log.php?log=" + std::string(val));
}

std::string Main::Md5(std::string_view text)
{
    return codec::Md5Hex(text);
}

} // namespace mirvella
