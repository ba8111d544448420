#pragma once
// The route table: each route says which requests it takes (a method and a pattern of the path,
// or a matcher of its own) and whether its handler may block (the slow hash, a database commit),
// in which case the transport runs it on the worker pool instead of the event loop.

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "server/HttpMessage.h"

namespace mirvella::server {

using Handler = std::function<void(Request&, Response&)>;
// A blocking route's try on the event loop: true when it answered, false (nothing answered) when
// the request must go to the worker pool after all.
using QuickTry = std::function<bool(Request&, Response&)>;

enum class Work {
    Quick,    // answers from memory: runs on the event loop
    Blocking, // may wait on the disk or a slow hash: runs on the worker pool
};

struct Route {
    std::string method;                    // "GET" also takes HEAD
    std::function<bool(Request&)> matches; // true when the route takes the request
    Work work = Work::Blocking;
    Handler handler;
    QuickTry quick; // blocking routes only; may be empty
};

class Router {
public:
    // A route for `method` whose `pattern` (a regular expression) matches the whole path; its
    // groups land in Request::matches.
    void Add(std::string method, const std::string& pattern, Work work, Handler handler,
        QuickTry quick = {});
    // A route with a matcher of its own, tried before the patterns (the busiest route).
    void AddFirst(
        std::string method, std::function<bool(Request&)> matches, Work work, Handler handler);

    // The route that takes `req`; nullptr with outStatus 404 (no route has its path) or 405
    // (routes have its path, none its method).
    const Route* Find(Request& req, int& outStatus) const;

private:
    std::vector<Route> routes_;
};

} // namespace mirvella::server
