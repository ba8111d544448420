// Hostile info texts: the parser must never crash, and whatever it reads must keep its shape:
// one advert text per language, no line break in any field, ids only from a base line.
#include "app/online/InfoText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    int languages = data[0] % 11; // 0 … 10 languages
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    mirvella::online::InfoText info = mirvella::online::ParseInfoText(text, languages);
    if (info.advertMess.size() != static_cast<size_t>(languages))
        std::abort();
    auto clean = [](std::string_view field) {
        return field.find('\n') == std::string_view::npos
            && field.find('\r') == std::string_view::npos;
    };
    if (!clean(info.baseIds) || info.baseIds.find('|') != std::string::npos)
        std::abort();
    for (const std::string& mess : info.advertMess)
        if (!clean(mess) || mess.find('|') != std::string::npos)
            std::abort();
    // Ids come only from a base line, advert texts only from an advert line.
    std::string plain;
    for (char c : text)
        if (c != '\r')
            plain += c;
    if (!info.baseIds.empty() && plain.find("base|") == std::string::npos)
        std::abort();
    for (const std::string& mess : info.advertMess)
        if (!mess.empty() && plain.find("advert|") == std::string::npos)
            std::abort();
    return 0;
}
