/*
 * Turns a request's form text into fields and a Response into the bytes of its head.
 * ParseUrlEncoded cuts the text at its separators and decodes each piece; ParseMultipart walks the
 * body from delimiter to delimiter and reads each part's name through the header helpers. One bad
 * field or part fails the whole text with std::nullopt. The lookups on Request go through headers
 * and fields in the order they came, so the first match wins. Parsed fields own copies of their
 * text, so the views passed in need to live only for the call.
 */
#include "server/HttpMessage.h"

#include <algorithm>

namespace mirvella::server {

namespace {

// Changes ASCII letters only, whatever the locale; other bytes, those of UTF-8 included, pass
// through.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameWord(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal walks `a` and would run past the end of a
    // shorter `b`.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return Lower(x) == Lower(y);
    });
}

// 'f' and 'F' both give 15; -1 marks a character that is no hexadecimal digit, which UrlDecode
// turns into a failure.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The result is a view into the same characters and lives no longer than they do.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The value of parameter `name` in a header value such as `form-data; name="a"; filename="b"`,
// unquoted; std::nullopt when it is not there.
std::optional<std::string> HeaderParameter(std::string_view header, std::string_view name)
{
    // Starting at the first semicolon keeps the leading value (`form-data`) from being taken for a
    // parameter.
    size_t at = header.find(';');
    while (at != std::string_view::npos) {
        std::string_view rest = header.substr(at + 1);
        size_t next = rest.find(';');
        std::string_view item = Trim(rest.substr(0, next));
        size_t equals = item.find('=');
        if (equals != std::string_view::npos && SameWord(Trim(item.substr(0, equals)), name)) {
            std::string_view value = Trim(item.substr(equals + 1));
            // The size check keeps a lone quote mark, which is both first and last character, from
            // passing as a pair.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return std::string(value);
        }
        // `next` counts from the character after `at`, so it is shifted back into `header`. In
        // `form-data; name="a"; filename="b"` the first semicolon is at 9 and the next is 9
        // characters into the rest: 9 + 1 + 9 = 19.
        at = next == std::string_view::npos ? next : at + 1 + next;
    }
    return std::nullopt;
}

// One part's head ("Content-Disposition: form-data; name=..."): fills name and filename. false
// when the part names no field.
bool ReadPartHead(std::string_view head, FormPart& part)
{
    while (!head.empty()) {
        size_t end = head.find("\r\n");
        std::string_view line = head.substr(0, end);
        size_t colon = line.find(':');
        // Other lines of the part's head, such as its Content-Type, are passed over; the first
        // Content-Disposition decides.
        if (colon != std::string_view::npos
            && SameWord(Trim(line.substr(0, colon)), "Content-Disposition")) {
            std::string_view value = line.substr(colon + 1);
            auto name = HeaderParameter(value, "name");
            if (!name)
                return false;
            part.name = std::move(*name);
            part.filename = HeaderParameter(value, "filename").value_or("");
            return true;
        }
        if (end == std::string_view::npos)
            break;
        head.remove_prefix(end + 2);
    }
    return false;
}

} // namespace

std::string Request::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (SameWord(key, name))
            return value;
    }
    return {};
}

// Lets a caller notice a repeated field, of which Field gives the first alone. Field names must
// match exactly, unlike header names.
size_t Request::FieldCount(std::string_view name) const
{
    return static_cast<size_t>(std::count_if(
        form.begin(), form.end(), [name](const FormPart& p) { return p.name == name; }));
}

// The pointer leads into `form`, so it must not be used after that list changes or the request is
// gone.
const FormPart* Request::Field(std::string_view name) const
{
    auto found = std::find_if(
        form.begin(), form.end(), [name](const FormPart& p) { return p.name == name; });
    return found == form.end() ? nullptr : &*found;
}

// Adds a line and replaces none: setting the same name twice sends it twice.
void Response::SetHeader(std::string name, std::string value)
{
    headers.emplace_back(std::move(name), std::move(value));
}

void Response::SetContent(std::string content, std::string type)
{
    body = std::move(content);
    // Body() prefers the shared body, so one set earlier would be sent in place of this content.
    sharedBody.reset();
    contentType = std::move(type);
}

std::string_view ReasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Unknown";
    }
}

std::string ResponseHead(const Response& response, bool isClosing)
{
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " ";
    head += ReasonPhrase(response.status);
    head += "\r\n";
    for (const auto& [name, value] : response.headers) {
        head += name;
        head += ": ";
        head += value;
        head += "\r\n";
    }
    if (!response.contentType.empty())
        head += "Content-Type: " + response.contentType + "\r\n";
    // Counts the body that Body() picks, shared or own, so the length matches what is sent after
    // the head.
    head += "Content-Length: " + std::to_string(response.Body().size()) + "\r\n";
    if (isClosing)
        head += "Connection: close\r\n";
    head += "\r\n";
    return head;
}

std::optional<std::string> UrlDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c != '%') {
            out += c;
        } else {
            // Both digits must lie inside the text: `%4` fails here, while `%41` gives 4 * 16 + 1
            // = 65, the letter A.
            if (i + 2 >= text.size())
                return std::nullopt;
            int high = HexValue(text[i + 1]);
            int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return out;
}

std::optional<std::vector<FormPart>> ParseUrlEncoded(std::string_view text)
{
    std::vector<FormPart> fields;
    while (!text.empty()) {
        size_t amp = text.find('&');
        std::string_view item = text.substr(0, amp);
        if (!item.empty()) {
            size_t equals = item.find('=');
            // The text is cut before it is decoded, so an encoded %26 or %3D stays inside its
            // value. `a=1&&b` gives a with "1" and b with an empty value; the empty piece between
            // the two ampersands is skipped.
            auto name = UrlDecode(item.substr(0, equals));
            auto value = UrlDecode(equals == std::string_view::npos ? "" : item.substr(equals + 1));
            if (!name || !value)
                return std::nullopt;
            fields.push_back(FormPart{std::move(*name), std::move(*value), {}});
        }
        if (amp == std::string_view::npos)
            break;
        text.remove_prefix(amp + 1);
    }
    return fields;
}

std::optional<std::vector<FormPart>> ParseMultipart(
    std::string_view contentType, std::string_view body)
{
    auto boundary = HeaderParameter(contentType, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > 200)
        return std::nullopt;
    const std::string delimiter = "--" + *boundary;
    // Whatever stands before the first delimiter is skipped as a preamble.
    size_t at = body.find(delimiter);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::vector<FormPart> parts;
    std::string_view rest = body.substr(at + delimiter.size());
    for (;;) {
        if (rest.starts_with("--"))
            return parts; // the closing delimiter; an epilogue after it is ignored
        // After a delimiter comes either the closing `--` or a line end; anything else, such as a
        // longer word that begins like the boundary, fails the body.
        if (!rest.starts_with("\r\n"))
            return std::nullopt;
        rest.remove_prefix(2);
        size_t headEnd = rest.find("\r\n\r\n");
        if (headEnd == std::string_view::npos)
            return std::nullopt;
        FormPart part;
        // The two extra characters keep the line end of the head's last line, so ReadPartHead sees
        // each line ended alike.
        if (!ReadPartHead(rest.substr(0, headEnd + 2), part))
            return std::nullopt;
        rest.remove_prefix(headEnd + 4);
        // The line end before a delimiter belongs to the delimiter, not to the value: `1\r\n--B`
        // with boundary B gives "1", and line ends within a file are kept.
        size_t end = rest.find("\r\n" + delimiter);
        if (end == std::string_view::npos)
            return std::nullopt;
        part.value = std::string(rest.substr(0, end));
        parts.push_back(std::move(part));
        rest.remove_prefix(end + 2 + delimiter.size());
    }
}

} // namespace mirvella::server
