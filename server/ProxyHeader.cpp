/*
 * Tells from the bytes read so far whether a connection begins with a forwarding header, and whose
 * address it names. ScanProxyHeader picks the binary or the text scanner by the first byte. Each
 * scanner refuses a wrong start early, asks for missing bytes until the header is complete, and
 * then hands it to ReadBinary or ReadTextLine. No state is kept between calls, so the caller
 * passes everything read so far again each time.
 */
#include "server/ProxyHeader.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace mirvella::server {

namespace {

// The first byte differs from the P that starts the text form, so one byte is enough to choose the
// scanner.
constexpr std::array<uint8_t, 12> kBinarySignature
    = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D, 0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};
constexpr size_t kBinaryFixedBytes = 16; // signature, command, family, length
constexpr size_t kShortestTextLine = 15; // "PROXY UNKNOWN\r\n"
constexpr size_t kLongestTextLine = 107; // two full IPv6 addresses and ports, with CRLF
constexpr std::string_view kTextStart = "PROXY ";
constexpr size_t kIpv4Block = 12; // source, destination, their ports
constexpr size_t kIpv6Block = 36;

ProxyScan Bad()
{
    return {ProxyScanStatus::Bad, 0, 0, {}};
}

ProxyScan NeedMore(size_t more)
{
    return {ProxyScanStatus::NeedMore, more, 0, {}};
}

ProxyScan Local(size_t size)
{
    return {ProxyScanStatus::Local, 0, size, {}};
}

// An empty source means the address could not be turned into text, so callers pass the result of
// Ipv4Text, Ipv6Text or AddressText straight in and failure becomes Bad here.
ProxyScan Proxied(size_t size, std::string source)
{
    if (source.empty())
        return Bad();
    return {ProxyScanStatus::Proxied, 0, size, std::move(source)};
}

std::string Ipv4Text(const uint8_t* bytes)
{
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, bytes, text, sizeof text) ? std::string(text) : std::string();
}

// An IPv4 client seen through an IPv6 socket is named as IPv4, so its limits are the same.
std::string Ipv6Text(const uint8_t* bytes)
{
    constexpr std::array<uint8_t, 12> kMappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), bytes))
        return Ipv4Text(bytes + kMappedPrefix.size());
    char text[INET6_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET6, bytes, text, sizeof text) ? std::string(text) : std::string();
}

// The binary form once its whole length is there.
ProxyScan ReadBinary(std::span<const uint8_t> header)
{
    // High four bits are the version, low four the command: 0x21 is version 2, command 1. Reading
    // bytes 12 and 13 relies on ScanBinary having passed at least 16.
    const uint8_t versionAndCommand = header[12];
    if (versionAndCommand >> 4 != 2)
        return Bad();
    const int command = versionAndCommand & 0x0F;
    if (command == 0)
        return Local(header.size());
    if (command != 1)
        return Bad();
    const int family = header[13] >> 4;
    const int transport = header[13] & 0x0F;
    const auto block = header.subspan(kBinaryFixedBytes);
    switch (family) {
    case 0: // unspecified or a local socket: nothing to take, the peer's address stays
    case 3:
        return Local(header.size());
    case 1:
        // A block longer than the addresses is accepted: the rest is extensions, which are skipped
        // but still counted in the header's size. The source comes first in the block, so its data
        // pointer is the address.
        if (transport != 1 || block.size() < kIpv4Block)
            return Bad();
        return Proxied(header.size(), Ipv4Text(block.data()));
    case 2:
        if (transport != 1 || block.size() < kIpv6Block)
            return Bad();
        return Proxied(header.size(), Ipv6Text(block.data()));
    default:
        return Bad();
    }
}

ProxyScan ScanBinary(std::span<const uint8_t> bytes, size_t maxBytes)
{
    // Compares only what has arrived, so a wrong signature is refused without waiting for all 12
    // bytes.
    const size_t signatureSeen = std::min(bytes.size(), kBinarySignature.size());
    if (!std::equal(bytes.begin(), bytes.begin() + static_cast<long>(signatureSeen),
            kBinarySignature.begin()))
        return Bad();
    if (bytes.size() < kBinaryFixedBytes)
        return NeedMore(kBinaryFixedBytes - bytes.size());
    // The length is big-endian and excludes the fixed part: bytes 0x00 0x0C give 12, so the total
    // is 28.
    const size_t total = kBinaryFixedBytes + ((size_t{bytes[14]} << 8) | bytes[15]);
    // Checked before asking for the rest, so an oversized declared length is never waited for.
    if (total > maxBytes)
        return Bad();
    if (bytes.size() < total)
        return NeedMore(total - bytes.size());
    return ReadBinary(bytes.first(total));
}

std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t start = 0;
    for (;;) {
        size_t space = line.find(' ', start);
        // For the last word space is npos, and substr cuts the huge count to the end of the line.
        // Two spaces in a row give an empty word, which spoils the word count or a later check.
        words.push_back(line.substr(start, space - start));
        if (space == std::string_view::npos)
            return words;
        start = space + 1;
    }
}

bool IsPort(std::string_view word)
{
    // Five digits at most keep value within 99999, so it cannot overflow. "0" passes, "080" does
    // not.
    if (word.empty() || word.size() > 5 || (word.size() > 1 && word[0] == '0'))
        return false;
    int value = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value <= 65535;
}

// The address in `word` as `family` writes it; empty when it is not one.
std::string AddressText(int family, std::string_view word)
{
    std::array<uint8_t, 16> raw{};
    // inet_pton needs a terminating zero, which a string_view does not promise.
    std::string text(word);
    if (inet_pton(family, text.c_str(), raw.data()) != 1)
        return {};
    // Writing the parsed bytes back gives one spelling per address: 2001:DB8:0:0:0:0:0:1 becomes
    // 2001:db8::1.
    return family == AF_INET ? Ipv4Text(raw.data()) : Ipv6Text(raw.data());
}

// The text form's line, without its CRLF.
ProxyScan ReadTextLine(std::string_view line, size_t size)
{
    auto words = Words(line);
    // Tested before the word count, because whatever follows UNKNOWN is ignored.
    if (words.size() >= 2 && words[1] == "UNKNOWN")
        return Local(size);
    if (words.size() != 6 || !IsPort(words[4]) || !IsPort(words[5]))
        return Bad();
    int family = words[1] == "TCP4" ? AF_INET : words[1] == "TCP6" ? AF_INET6 : 0;
    // The destination is not returned, but a malformed one still makes the whole line Bad.
    if (family == 0 || AddressText(family, words[3]).empty())
        return Bad();
    return Proxied(size, AddressText(family, words[2]));
}

ProxyScan ScanText(std::span<const uint8_t> bytes, size_t maxBytes)
{
    std::string_view seen(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const size_t startSeen = std::min(seen.size(), kTextStart.size());
    if (seen.substr(0, startSeen) != kTextStart.substr(0, startSeen))
        return Bad();
    const size_t end = seen.find('\n');
    if (end != std::string_view::npos) {
        // The newline must be the last byte seen and follow a carriage return; anything after it
        // would already belong to the TLS bytes.
        if (end == 0 || seen[end - 1] != '\r' || end + 1 != seen.size())
            return Bad();
        return ReadTextLine(seen.substr(0, end - 1), seen.size());
    }
    if (seen.size() >= std::min(kLongestTextLine, maxBytes))
        return Bad();
    // With 6 bytes seen, 9 more are certain to belong to the line.
    if (seen.size() < kShortestTextLine)
        return NeedMore(kShortestTextLine - seen.size());
    // Where the line ends is not known: one byte at a time, so nothing past it is taken.
    return NeedMore(1);
}

} // namespace

ProxyScan ScanProxyHeader(std::span<const uint8_t> bytes, size_t maxBytes)
{
    // The smaller minimum of the two forms, 15, is the most that can be requested before the form
    // is known.
    if (bytes.empty())
        return NeedMore(std::min(kShortestTextLine, kBinaryFixedBytes));
    if (bytes[0] == kBinarySignature[0])
        return ScanBinary(bytes, maxBytes);
    if (bytes[0] == static_cast<uint8_t>(kTextStart[0]))
        return ScanText(bytes, maxBytes);
    return Bad();
}

} // namespace mirvella::server
