/*
 * Keeps routes in an ordered list and picks the first that accepts both path and method, so
 * registration order decides between overlapping patterns. A pattern becomes a matcher function
 * when added, and calling it during the search also writes the path's groups into the request,
 * where the chosen handler reads them. A search that finds nothing reports 404 or 405.
 */
#include "server/Router.h"

namespace mirvella::server {

namespace {

bool TakesMethod(const Route& route, const std::string& method)
{
    return route.method == method || (route.method == "GET" && method == "HEAD");
}

} // namespace

void Router::Add(
    std::string method, const std::string& pattern, Work work, Handler handler, QuickTry quick)
{
    // A pattern without operators is compared as text: most routes are, and a regex costs more.
    if (pattern.find_first_of("\\^$.|?*+()[]{}") == std::string::npos) {
        auto matches = [pattern](Request& req) {
            if (req.path != pattern)
                return false;
            req.matches.assign(1, req.path);
            return true;
        };
        routes_.push_back(Route{
            std::move(method), std::move(matches), work, std::move(handler), std::move(quick)});
        return;
    }
    // Held by shared_ptr so that copies of the matcher share one compiled regex.
    auto expression = std::make_shared<const std::regex>(pattern);
    auto matches = [expression](Request& req) {
        std::smatch found;
        if (!std::regex_match(req.path, found, *expression))
            return false;
        req.matches.assign(found.begin(), found.end());
        return true;
    };
    routes_.push_back(
        Route{std::move(method), std::move(matches), work, std::move(handler), std::move(quick)});
}

void Router::AddFirst(
    std::string method, std::function<bool(Request&)> matches, Work work, Handler handler)
{
    routes_.insert(routes_.begin(),
        Route{std::move(method), std::move(matches), work, std::move(handler), {}});
}

const Route* Router::Find(Request& req, int& outStatus) const
{
    outStatus = 404;
    for (const Route& route : routes_) {
        if (!route.matches(req))
            continue;
        if (TakesMethod(route, req.method))
            return &route;
        // Keeps looking, since a later route may take the same path with this method.
        outStatus = 405;
    }
    // Drops groups left by a route that fitted the path but not the method.
    req.matches.clear();
    return nullptr;
}

} // namespace mirvella::server
