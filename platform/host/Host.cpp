/*
 * Works out the two-letter system language from the POSIX locale variables, and holds the build
 * version and frame rate limits for the hosts.
 */
#include "platform/host/Host.h"

#include <algorithm>
#include <cstdlib>

#ifndef MIRVELLA_VERSION
#define MIRVELLA_VERSION "0.0.0"
#endif

namespace mirvella::host {

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char ToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string LanguageFromLocale(std::string_view locale)
{
    // The length test must come before the two letters are read below.
    if (locale == "C" || locale == "POSIX" || locale.size() < 2)
        return "en";
    if (!IsAsciiLetter(locale[0]) || !IsAsciiLetter(locale[1]))
        return "en";
    // "de_DE", "de.UTF-8", "de@euro" and plain "de" all name German; "deu" is not a code we know.
    if (locale.size() > 2 && IsAsciiLetter(locale[2]))
        return "en";
    return std::string{ToLower(locale[0]), ToLower(locale[1])};
}

std::string LanguageFromEnvironment()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first non-empty variable decides, even if it only yields the default: LC_ALL=C with
        // LANG=de_DE gives "en".
        if (value != nullptr && value[0] != '\0')
            return LanguageFromLocale(value);
    }
    return "en";
}

std::string BuildVersion()
{
    return MIRVELLA_VERSION;
}

int ClampFrameRate(int framesPerSecond)
{
    return std::clamp(framesPerSecond, 1, 1000);
}

} // namespace mirvella::host
