/*
 * Creates the operator's info file when it is absent and reads it whole on request, keeping no
 * copy between calls.
 */
#include "server/InfoService.h"

#include <fstream>

namespace mirvella::server {

bool InfoService::CreateDefault() const
{
    std::error_code ec;
    if (std::filesystem::exists(file_, ec))
        return true;
    std::ofstream out(file_, std::ios::binary);
    // A first field that is neither keyword makes the app skip the line.
    out << "# Info text. Lines: base|<data version>|<changed level keys joined by ,> and "
           "advert|<id>|<text of language 0>|<text of language 1>|...\n";
    return static_cast<bool>(out);
}

std::optional<std::string> InfoService::Text() const
{
    std::ifstream in(file_, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    // A short last chunk makes read fail yet still reports its bytes through gcount, so it is
    // appended too; the next pass gets 0 and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxBytes)
            return std::nullopt;
    }
    if (in.bad())
        return std::nullopt;
    return text;
}

} // namespace mirvella::server
