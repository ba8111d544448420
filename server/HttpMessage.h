#pragma once
// One HTTP request as the routes see it, and the answer they fill in. The transport parses the
// head and body into a Request (the form fields only from a POST body, never from the query) and
// sends a Response as one write: its head, then its body.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirvella::server {

// A field of a URL-encoded form or a part of a multipart form.
struct FormPart {
    std::string name;
    std::string value;
    std::string filename; // multipart file parts only
};

struct Request {
    std::string method; // as sent: "GET", "POST", ...
    std::string path;   // the target up to "?", still percent-encoded
    std::string query;  // after "?", empty when none
    std::vector<std::pair<std::string, std::string>> headers; // as sent, in order
    std::string body;
    std::string remoteAddr;           // numeric address of the peer
    std::vector<std::string> matches; // set by the router: the whole path, then each group
    std::vector<FormPart> form;       // the POST body's fields; empty for other requests
    std::shared_ptr<void> pending;    // work a route began on the event loop for its worker

    // The first header named `name` (any case); empty when there is none.
    std::string Header(std::string_view name) const;
    // How many form fields are named `name`.
    size_t FieldCount(std::string_view name) const;
    // The first form field named `name`; nullptr when there is none.
    const FormPart* Field(std::string_view name) const;
};

struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers; // besides the type and length
    std::string contentType;
    std::string body;
    std::shared_ptr<const std::string> sharedBody; // sent instead of body when set (level files)

    void SetHeader(std::string name, std::string value);
    void SetContent(std::string content, std::string type);
    // The bytes of the body that will be sent.
    std::string_view Body() const { return sharedBody ? *sharedBody : body; }
};

// The reason phrase of a status code ("OK", "Not Found"); "Unknown" for codes we never send.
std::string_view ReasonPhrase(int status);

// The head of `response`: status line, its headers, Content-Type, Content-Length, and
// "Connection: close" when `isClosing`; ends with the empty line.
std::string ResponseHead(const Response& response, bool isClosing);

// Decodes %XX and "+" of a form value; std::nullopt when a "%" is not followed by two
// hexadecimal digits.
std::optional<std::string> UrlDecode(std::string_view text);

// The fields of an application/x-www-form-urlencoded text (a body or a query). std::nullopt when
// a field cannot be decoded.
std::optional<std::vector<FormPart>> ParseUrlEncoded(std::string_view text);

// The parts of a multipart/form-data body sent with `contentType` (which names the boundary).
// std::nullopt when the boundary is missing or the body is not well formed to its closing line.
std::optional<std::vector<FormPart>> ParseMultipart(
    std::string_view contentType, std::string_view body);

} // namespace mirvella::server
