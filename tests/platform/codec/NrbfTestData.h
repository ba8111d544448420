#pragma once
// Shared inputs of the record-list codec tests: the stream a real .NET formatter wrote with the
// values beside it, and seeded record lists of both forms.

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codec/Base64.h"
#include "platform/codec/PhraseRecords.h"

namespace mirvella::codec::testdata {

inline std::string ReadFixtureText(const std::string& name)
{
    std::ifstream in(
        std::string(MIRVELLA_SOURCE_DIR) + "/tests/fixtures/nrbf/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fixture's Base64 text without its final line break.
inline std::string FixtureBase64()
{
    std::string text = ReadFixtureText("level-30-records.b64");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

inline std::vector<uint8_t> FixtureStream()
{
    auto bytes = Base64Decode(FixtureBase64());
    return bytes ? *bytes : std::vector<uint8_t>{};
}

inline std::vector<uint8_t> ParseByteList(const std::string& text)
{
    std::vector<uint8_t> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        out.push_back(static_cast<uint8_t>(std::stoi(item)));
    return out;
}

// The values the fixture holds, from its .expected.txt: one record per line after the header,
// "index questionIter answerIter state btime learn listen".
inline std::vector<phraseState2> FixtureRecords()
{
    std::stringstream in(ReadFixtureText("level-30-records.expected.txt"));
    std::string line;
    std::vector<phraseState2> records;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream fields(line);
        int index = 0, state = 0;
        std::string learn, listen;
        phraseState2 r;
        fields >> index >> r.questionIter >> r.answerIter >> state >> r.btime >> learn >> listen;
        r.state = static_cast<uint8_t>(state);
        r.learn = ParseByteList(learn);
        r.listen = ParseByteList(listen);
        records.push_back(r);
    }
    return records;
}

// Records of the current form with full histories (20 + 20 entries), every field drawn.
inline std::vector<phraseState2> CurrentRecords(
    size_t count, unsigned seed, size_t historyLength = 20)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> anyInt(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::vector<phraseState2> records(count);
    for (auto& r : records) {
        r.questionIter = anyInt(random);
        r.answerIter = anyInt(random);
        r.state = static_cast<uint8_t>(anyByte(random));
        r.btime = anyInt(random);
        for (size_t i = 0; i < historyLength; ++i) {
            r.learn.push_back(static_cast<uint8_t>(anyByte(random)));
            r.listen.push_back(static_cast<uint8_t>(anyByte(random)));
        }
    }
    return records;
}

inline std::vector<phraseState> PreviousRecords(
    size_t count, unsigned seed, size_t historyLength = 20)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> anyInt(INT32_MIN, INT32_MAX);
    std::vector<phraseState> records(count);
    for (auto& r : records) {
        r.questionIter = anyInt(random);
        r.answerIter = anyInt(random);
        r.state = anyInt(random);
        for (size_t i = 0; i < historyLength; ++i) {
            r.learn.push_back(anyInt(random));
            r.listen.push_back(anyInt(random));
        }
    }
    return records;
}

} // namespace mirvella::codec::testdata
