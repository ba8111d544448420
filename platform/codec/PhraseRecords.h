#pragma once
// The two stored forms of a phrase's learning record, as plain values. Their meaning belongs to
// the learning core; the codecs only carry them.

#include <cstdint>
#include <vector>

namespace mirvella {

// Current form: histories of (age index × 2 + success bit) bytes, oldest first.
struct phraseState2 {
    int32_t questionIter = 0;
    int32_t answerIter = 0;
    std::vector<uint8_t> learn;
    std::vector<uint8_t> listen;
    uint8_t state = 0;
    int32_t btime = 0;
    bool operator==(const phraseState2&) const = default;
};

// Previous form: histories of (answer time × 2 + success bit) int32 values.
struct phraseState {
    int32_t questionIter = 0;
    int32_t answerIter = 0;
    std::vector<int32_t> learn;
    std::vector<int32_t> listen;
    int32_t state = 0;
    bool operator==(const phraseState&) const = default;
};

} // namespace mirvella
