/*
 * ParseSettings cuts the text into trimmed lines and hands those with content to ApplyLine, which
 * finds the key in a table and calls that key's setter. A setter checks the value before writing
 * it into the settings. Problems travel back as an optional string, where none means success, and
 * ParseSettings puts the file name and line number in front. Values are written as the lines are
 * read, with no rollback when a later line fails.
 */
#include "app/desktop/SettingsFile.h"

#include <array>
#include <map>

namespace mirvella::desktop {

namespace {

using Setter = std::optional<std::string> (*)(std::string_view value, DesktopSettings& out);

std::optional<std::string> SetSiteUrl(std::string_view value, DesktopSettings& out)
{
    if (auto problem = SiteUrlProblem(value))
        return problem;
    out.siteUrl = value;
    return std::nullopt;
}

// The field is a template argument, so each instance is a plain function that fits the Setter
// pointer type. An empty value is accepted and clears the field.
template <std::string DesktopSettings::*field>
std::optional<std::string> SetText(std::string_view value, DesktopSettings& out)
{
    out.*field = value;
    return std::nullopt;
}

template <std::string ui::FontPaths::*field>
std::optional<std::string> SetFont(std::string_view value, DesktopSettings& out)
{
    if (value.empty())
        return std::string("a font setting wants the path of a font file");
    out.fonts.*field = value;
    return std::nullopt;
}

std::optional<std::string> SetWindowSize(std::string_view value, DesktopSettings& out)
{
    auto size = host::ParseWindowSize(value);
    if (!size)
        return "window_size wants WIDTHxHEIGHT in pixels (1 to 16384), not \"" + std::string(value)
            + "\"";
    out.windowSize = *size;
    return std::nullopt;
}

std::optional<std::string> SetAutorotate(std::string_view value, DesktopSettings& out)
{
    if (value != "0" && value != "1")
        return "autorotate wants 0 or 1, not \"" + std::string(value) + "\"";
    out.autorotate = value == "1";
    return std::nullopt;
}

struct Key {
    std::string_view name;
    Setter set;
};

// The size must match the number of rows. A spare entry would have an empty name and a null
// setter, and a line such as "= 1" would match it.
constexpr std::array<Key, 10> kKeys{{
    {"site_url", &SetSiteUrl},
    {"ca_file", &SetText<&DesktopSettings::caFile>},
    {"contact_email", &SetText<&DesktopSettings::contactEmail>},
    {"font_regular", &SetFont<&ui::FontPaths::regular>},
    {"font_bold", &SetFont<&ui::FontPaths::bold>},
    {"font_italic", &SetFont<&ui::FontPaths::italic>},
    {"font_bold_italic", &SetFont<&ui::FontPaths::boldItalic>},
    {"font_icons", &SetFont<&ui::FontPaths::icons>},
    {"window_size", &SetWindowSize},
    {"autorotate", &SetAutorotate},
}};

std::string_view Trim(std::string_view s)
{
    // The carriage return is included so that files with Windows line ends parse the same.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Applies one line that is neither blank nor a comment; the reason when it cannot.
std::optional<std::string> ApplyLine(std::string_view line, DesktopSettings& out,
    std::map<std::string, int, std::less<>>& seen, int lineNumber)
{
    // The header is not recorded in seen, so it may stand on any line and more than once.
    if (line == "[mirvella]")
        return std::nullopt;
    // Only the first equals sign splits the line: "ca_file = /a=b.pem" gives the value "/a=b.pem".
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return "expected \"key = value\", not \"" + std::string(line) + "\"";
    const std::string_view name = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    for (const Key& key : kKeys) {
        if (key.name != name)
            continue;
        if (auto first = seen.find(name); first != seen.end())
            return std::string(name) + " is set twice (first on line "
                + std::to_string(first->second) + ")";
        seen.emplace(std::string(name), lineNumber);
        return key.set(value, out);
    }
    return "unknown setting \"" + std::string(name) + "\"";
}

} // namespace

std::optional<std::string> SiteUrlProblem(std::string_view url)
{
    constexpr std::string_view kScheme = "https://";
    if (!url.starts_with(kScheme) || url.size() <= kScheme.size() + 1 || !url.ends_with('/'))
        return "the site URL must start with https:// and end with /, not \"" + std::string(url)
            + "\"";
    // Without the cast, bytes above 127 would be negative where char is signed and be refused as
    // blanks. Control characters up to the space are refused here too.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\\')
            return "the site URL must not hold blanks, quotes or backslashes";
    return std::nullopt;
}

bool ParseSettings(std::string_view text, std::string_view fileName, DesktopSettings& inOutSettings,
    std::string& outError)
{
    std::map<std::string, int, std::less<>> seen;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text; start then passes the size
        // and ends the loop.
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        // Counted before the skip below, so blank and comment lines keep the reported number in
        // step with an editor's.
        ++lineNumber;
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (auto reason = ApplyLine(line, inOutSettings, seen, lineNumber)) {
            outError = std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + *reason;
            return false;
        }
    }
    return true;
}

} // namespace mirvella::desktop
