/*
 * Splits the info text into lines and the lines into fields, the first field choosing how the rest
 * is read. A bad line is skipped without failing the whole text, so the caller gets a complete
 * InfoText with defaults where nothing valid was found.
 */
#include "app/online/InfoText.h"

#include "app/persistence/Keys.h"
#include "platform/text/Fields.h"

namespace mirvella::online {

InfoText ParseInfoText(std::string_view text, int languages)
{
    InfoText info;
    info.advertMess.assign(static_cast<size_t>(languages > 0 ? languages : 0), std::string());

    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != '\r')
            clean += c;

    for (std::string_view line : text::SplitAt(clean, '\n')) {
        if (line.empty())
            continue;
        std::vector<std::string_view> fields = text::SplitAt(line, '|');
        int number = 0;
        if (fields[0] == "base") {
            if (fields.size() != 3 || !persistence::ParseInt(fields[1], number))
                continue;
            info.baseVersion = number;
            info.baseIds = std::string(fields[2]);
        } else if (fields[0] == "advert") {
            // For 3 languages the line needs 5 fields: the kind, the id and 3 texts. The exact
            // count keeps fields[j + 2] in range below.
            if (languages < 0 || fields.size() != static_cast<size_t>(languages) + 2
                || !persistence::ParseInt(fields[1], number))
                continue;
            info.advertId = number;
            for (size_t j = 0; j < info.advertMess.size(); ++j)
                info.advertMess[j] = std::string(fields[j + 2]);
        }
    }
    return info;
}

} // namespace mirvella::online
