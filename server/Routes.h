#pragma once
// The app-facing routes under the base path: the info text, the level files, the event reports
// and the account service (state, add, load, save), answering exactly the forms the app reads.

#include <optional>
#include <string>
#include <string_view>

#include "server/HttpMessage.h"
#include "server/Router.h"
#include "server/Services.h"

namespace mirvella::server {

// The base path as a regular expression prefix.
std::string BasePattern(std::string_view basePath);

// The single value of form field `name`, from a URL-encoded POST body or a multipart text part
// (never the query); std::nullopt when missing, given twice, a file part, or longer than maxBytes.
std::optional<std::string> FormField(const Request& req, std::string_view name, size_t maxBytes);

void RegisterRoutes(Router& router, Services& services);

// Serves a level file when `req` asks for one (GET base + "base/" + app id + "/" + level key),
// without going through the route patterns: it is the busiest route. false when the request is
// for another route; otherwise true, with the file or 404 answered.
bool AnswerLevelFile(Services& services, const Request& req, Response& res);

} // namespace mirvella::server
