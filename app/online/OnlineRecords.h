#pragma once
// The request records of the online services: the info request, the level download and the
// account exchange. The request tasks write their result fields; the frame loop polls them.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/controller/Constants.h"
#include "app/online/OnlineCodes.h"

namespace mirvella {

struct infoItem {
    int state = online::info::kStart; // OnlineCodes.h; negative: failed
    float mtime = 0.0f;               // deadline, seconds of real time since start
    int siteState = 0;                // net::HttpResult of the info GET
    std::string siteData;             // body of the last successful answer
    int siteBaseVersion = 0;
    int siteBaseVersionNew = 0;
    int siteBaseVersionReq = 0;
    std::string siteBaseIds;
    int siteAdvertId = 0;
    int siteAdvertIdNew = 0;
    std::vector<std::string> siteAdvertMess; // one per language
    uint64_t reqId = 0;                      // the request whose outcome siteState may take
};

struct downloadItem {
    int state = online::download::kStart; // OnlineCodes.h; negative: failed
    std::string url;                      // siteUrl + "base/" + app id
    float mtime = 0.0f; // deadline of the current file, seconds of real time since start
    int reqNum = 0;
    int reqState = 0;        // net::HttpResult of the file GET
    long reqStatus = 0;      // its HTTP status (404: the server does not have that level)
    int mode = 0;            // 0 more levels, 1 data update
    std::vector<int> levels; // level keys to fetch, in order
    uint64_t reqId = 0;
};

struct syncItem {
    int state = online::sync::kStart;  // OnlineCodes.h; negative: failed
    std::string url;                   // siteUrl + "user"
    std::vector<std::string> postVals; // "login", login, "token", token
    float mtime = 0.0f;
    int reqNum = 0;
    int reqState = online::form::kRunning;      // then kDone or kFailed
    int answerMode = online::form::kAnswerText; // or kAnswerBytes
    std::string answerText;
    std::vector<uint8_t> answerData;
    std::array<std::vector<int>, 2> levels; // 0: level keys to fetch, 1: level keys to send
    uint64_t reqId = 0;
};

} // namespace mirvella
