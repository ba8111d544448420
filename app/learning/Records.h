#pragma once
// The learning core's small value records: a phrase's rating pair and a level's progress record.
// The phrase records themselves (phraseState2, phraseState) live with the codecs that carry them.

#include <cstdint>

#include "platform/codec/PhraseRecords.h"

namespace mirvella {

// The ratings of one phrase: x from its text history, y from its listening history, 0–1.
struct RatingPair {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const RatingPair&) const = default;
};

// The status part of levelState::state (its value modulo 100); the stars are in the hundreds.
inline constexpr int32_t kLevelLocked = 0;
inline constexpr int32_t kLevelOpen = 1;
inline constexpr int32_t kLevelCompleted = 2;
inline constexpr int32_t kLevelStar = 100; // one star in levelState::state

// The values of phraseState2::state: still to learn, or marked known (rated as learned).
inline constexpr uint8_t kPhraseToLearn = 0;
inline constexpr uint8_t kPhraseKnown = 1;

// A level's progress: two mean ratings, the percentage and stars × 100 + status.
struct levelState {
    float progressX = 0.0f;
    float progressY = 0.0f;
    int32_t total = 0;            // 0–100
    int32_t state = kLevelLocked; // stars × 100 + status
    bool operator==(const levelState&) const = default;
};

} // namespace mirvella
