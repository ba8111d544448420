#include "platform/codec/Base64.h"

#include <array>

namespace mirvella::codec {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kInvalid = 0xFF;

// The value of every byte as a Base64 digit, kInvalid for everything else ("=" included, which
// the decoder handles apart).
constexpr std::array<uint8_t, 256> MakeDecodeTable()
{
    std::array<uint8_t, 256> table{};
    table.fill(kInvalid);
    for (uint8_t i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<uint8_t, 256> kDecode = MakeDecodeTable();

} // namespace

std::string Base64Encode(std::span<const uint8_t> data)
{
    std::string out;
    out.resize((data.size() + 2) / 3 * 4);
    size_t o = 0;
    size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        uint32_t n = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        out[o++] = kAlphabet[(n >> 18) & 63];
        out[o++] = kAlphabet[(n >> 12) & 63];
        out[o++] = kAlphabet[(n >> 6) & 63];
        out[o++] = kAlphabet[n & 63];
    }
    size_t rest = data.size() - i;
    if (rest == 1) {
        uint32_t n = uint32_t{data[i]} << 16;
        out[o++] = kAlphabet[(n >> 18) & 63];
        out[o++] = kAlphabet[(n >> 12) & 63];
        out[o++] = '=';
        out[o++] = '=';
    } else if (rest == 2) {
        uint32_t n = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
        out[o++] = kAlphabet[(n >> 18) & 63];
        out[o++] = kAlphabet[(n >> 12) & 63];
        out[o++] = kAlphabet[(n >> 6) & 63];
        out[o++] = '=';
    }
    return out;
}

// Canonical text only: a multiple of four characters, "=" only as the last one or two, and the
// bits that padding leaves over all zero, so that every byte string has exactly one text.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<uint8_t> out;
    if (text.empty())
        return out;
    size_t padding = 0;
    if (text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    const size_t fullQuads = text.size() / 4 - (padding ? 1 : 0);
    // Sized once and written through a pointer: a stored level is thousands of quads, and this
    // sits on the path of every level the catalogue load reads.
    out.resize(fullQuads * 3);
    uint8_t* o = out.data();
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t q = 0; q < fullQuads; ++q, p += 4, o += 3) {
        uint8_t a = kDecode[p[0]], b = kDecode[p[1]], c = kDecode[p[2]], d = kDecode[p[3]];
        if ((a | b | c | d) & 0xC0) // kInvalid and every other non-digit has a high bit
            return std::nullopt;
        uint32_t n = (uint32_t{a} << 18) | (uint32_t{b} << 12) | (uint32_t{c} << 6) | d;
        o[0] = static_cast<uint8_t>(n >> 16);
        o[1] = static_cast<uint8_t>(n >> 8);
        o[2] = static_cast<uint8_t>(n);
    }
    if (padding == 0)
        return out;
    out.reserve(out.size() + 2);

    uint8_t a = kDecode[p[0]], b = kDecode[p[1]];
    if ((a | b) & 0xC0)
        return std::nullopt;
    if (padding == 2) {
        if (b & 0x0F) // leftover bits must be zero
            return std::nullopt;
        out.push_back(static_cast<uint8_t>((a << 2) | (b >> 4)));
        return out;
    }
    uint8_t c = kDecode[p[2]];
    if ((c & 0xC0) || (c & 0x03))
        return std::nullopt;
    out.push_back(static_cast<uint8_t>((a << 2) | (b >> 4)));
    out.push_back(static_cast<uint8_t>((b << 4) | (c >> 2)));
    return out;
}

} // namespace mirvella::codec
