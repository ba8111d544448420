#include "platform/text/Unicode.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <map>
#include <memory>

// ICU reports failures through status codes; the only exceptions it may raise are allocation
// failures, which the function-try-blocks below turn into the documented fallback.

namespace mirvella::text {

namespace {

icu::UnicodeString FromUtf8(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string ToUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Compiled patterns, kept because the input filters check every typed character against the same
// few patterns. The cache is per thread (ICU patterns are not to be shared while matching) and
// small: the app uses a handful of patterns.
const icu::RegexPattern* Pattern(std::string_view pattern)
{
    thread_local std::map<std::string, std::unique_ptr<icu::RegexPattern>, std::less<>> cache;
    if (auto it = cache.find(pattern); it != cache.end())
        return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(FromUtf8(pattern), 0, parseError, status));
    if (U_FAILURE(status) || !compiled)
        return nullptr;
    if (cache.size() >= 64)
        cache.clear();
    return cache.emplace(std::string(pattern), std::move(compiled)).first->second.get();
}

const icu::Collator* CollatorFor(std::string_view locale)
{
    thread_local std::map<std::string, std::unique_ptr<icu::Collator>, std::less<>> cache;
    if (auto it = cache.find(locale); it != cache.end())
        return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    std::string name(locale);
    icu::Locale where = name.empty() ? icu::Locale::getRoot() : icu::Locale(name.c_str());
    if (where.isBogus())
        where = icu::Locale::getRoot();
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(where, status));
    if (U_FAILURE(status) || !collator)
        return nullptr;
    return cache.emplace(std::move(name), std::move(collator)).first->second.get();
}

// Applies a per-code-point mapping to UTF-8 text; bytes that are not UTF-8 pass unchanged.
template <typename Map> std::string MapCodePoints(std::string_view text, Map map)
{
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
            continue;
        }
        uint8_t encoded[U8_MAX_LENGTH];
        int32_t size = 0;
        UBool error = false;
        U8_APPEND(encoded, size, U8_MAX_LENGTH, map(c), error);
        if (error) { // cannot happen for a mapped code point; keep the original then
            out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
            continue;
        }
        out.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(size));
    }
    return out;
}

// Runs `test` (find or matches) of a compiled pattern over the text; false for an invalid
// pattern or any ICU failure.
template <class Test> bool RunMatcher(std::string_view pattern, std::string_view text, Test test)
try {
    const icu::RegexPattern* compiled = Pattern(pattern);
    if (!compiled)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString subject = FromUtf8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(subject, status));
    if (U_FAILURE(status))
        return false;
    bool result = test(*matcher, status);
    return U_SUCCESS(status) && result;
} catch (...) {
    return false;
}

} // namespace

bool RegexFind(std::string_view pattern, std::string_view text)
{
    return RunMatcher(pattern, text,
        [](icu::RegexMatcher& matcher, UErrorCode& status) { return matcher.find(status); });
}

bool RegexMatchWhole(std::string_view pattern, std::string_view text)
{
    return RunMatcher(pattern, text,
        [](icu::RegexMatcher& matcher, UErrorCode& status) { return matcher.matches(status); });
}

// Pieces between matches, empty ones included at either end and between adjacent matches; an
// empty match splits between characters. Capture groups add nothing.
std::vector<std::string> RegexSplit(std::string_view pattern, std::string_view text)
try {
    const icu::RegexPattern* compiled = Pattern(pattern);
    if (!compiled)
        return {std::string(text)};
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString subject = FromUtf8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(subject, status));
    if (U_FAILURE(status))
        return {std::string(text)};
    std::vector<std::string> pieces;
    int32_t from = 0;
    while (matcher->find(status) && U_SUCCESS(status)) {
        int32_t start = matcher->start(status);
        int32_t end = matcher->end(status);
        if (U_FAILURE(status))
            break;
        pieces.push_back(ToUtf8(icu::UnicodeString(subject, from, start - from)));
        from = end;
    }
    if (U_FAILURE(status))
        return {std::string(text)};
    pieces.push_back(ToUtf8(icu::UnicodeString(subject, from)));
    return pieces;
} catch (...) {
    return {std::string(text)};
}

int Compare(std::string_view a, std::string_view b, std::string_view locale)
try {
    const icu::Collator* collator = CollatorFor(locale);
    if (!collator)
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result
        = collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
            icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status))
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return result == UCOL_LESS ? -1 : (result == UCOL_EQUAL ? 0 : 1);
} catch (...) {
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// Simple (one-to-one) case mapping of every code point, with no language rules and no context:
// "I" is always "i", and the text keeps its number of code points.
std::string ToLowerInvariant(std::string_view text)
try {
    return MapCodePoints(text, [](UChar32 c) { return u_tolower(c); });
} catch (...) {
    return std::string(text);
}

// Simple case folding rather than lower-casing, so that forms that differ only in case, such as
// a final and a medial sigma, are equal.
bool EqualsIgnoreCase(std::string_view a, std::string_view b)
try {
    auto fold = [](UChar32 c) { return u_foldCase(c, U_FOLD_CASE_DEFAULT); };
    return MapCodePoints(a, fold) == MapCodePoints(b, fold);
} catch (...) {
    return a == b;
}

size_t FirstInvalidUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return static_cast<size_t>(start);
    }
    return std::string_view::npos;
}

} // namespace mirvella::text
