#pragma once
// The controller's compiled-in tuning: section sizes, lesson sizes, frame rates, time-outs and
// limits. Every subsystem reads these by name; none of them changes while the app runs.

#include <array>
#include <span>

namespace mirvella {

inline constexpr int kSections = 2;
inline constexpr int kMaxLanguages = 10;
inline constexpr int kFavouritesLevel = 991; // the favourites pseudo-level of a section

namespace detail {
inline constexpr std::array<int, 20> kPartsSection0{
    10, 22, 34, 50, 66, 82, 98, 114, 130, 150, 170, 190, 210, 230, 250, 270, 290, 310, 330, 350};
inline constexpr std::array<int, 13> kPartsSection1{
    8, 18, 30, 42, 58, 74, 90, 110, 130, 150, 170, 190, 210};
inline constexpr std::array<int, 40> kSegmentsSection0{4, 10, 16, 22, 28, 34, 42, 50, 58, 66, 74,
    82, 90, 98, 106, 114, 122, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 240, 250, 260,
    270, 280, 290, 300, 310, 320, 330, 340, 350};
inline constexpr std::array<int, 26> kSegmentsSection1{4, 8, 12, 18, 24, 30, 36, 42, 50, 58, 66, 74,
    82, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210};
} // namespace detail

// Per section, the exclusive end level of each part and of each check segment.
inline constexpr std::array<std::span<const int>, kSections> gamePartSizeArray{
    std::span<const int>(detail::kPartsSection0), std::span<const int>(detail::kPartsSection1)};
inline constexpr std::array<std::span<const int>, kSections> gameSegmentSizeArray{
    std::span<const int>(detail::kSegmentsSection0),
    std::span<const int>(detail::kSegmentsSection1)};

inline constexpr std::array<int, kSections> maxLevelItems{30, 20}; // phrases per level
inline constexpr std::array<int, kSections> segmentCheckQuestionsMax{
    60, 40};                                                         // questions of a check lesson
inline constexpr std::array<int, kSections> sectionLevels{350, 210}; // last entry of each part row

inline constexpr float dictListenRateThreshold = 0.7f;
inline constexpr int dictPhraseQuestionMinFreq = 3;
inline constexpr int dictPhraseAnswerMinFreq = 1;

inline constexpr std::array<int, 3> gameLessonSizeArray{8, 15, 30};
inline constexpr std::array<float, 7> gameIntroDelayArray{
    0.0f, 0.5f, 1.0f, 2.0f, 3.0f, 5.0f, 10.0f}; // seconds
inline constexpr std::array<float, 7> gameReverseTaskArray{
    0.0f, 0.1f, 0.2f, 0.3f, 0.5f, 0.8f, 1.0f};
inline constexpr std::array<int, 6> gameBgRepeatArray{1, 2, 3, 5, 10, 20};

inline constexpr int minFrameRate = 31; // idle frame rate; also the catalogue load's time slice
inline constexpr int maxFrameRate = 61; // while an animation runs
inline constexpr int maxUsers = 5;

inline constexpr float serviceLoadingTimeout = 5.0f; // seconds
inline constexpr float levelLoadingTimeout = 5.0f;   // seconds

inline constexpr float swipeMenuArea = 1.5f;          // layout units
inline constexpr float swipeMenuDist = 2.0f;          // layout units
inline constexpr float swipeQuestionThreshold = 1.0f; // layout units
inline constexpr float swipeQuestionDist = 4.0f;      // layout units

inline constexpr int infoReqPeriod = 259200; // seconds (3 days)
inline constexpr int infoReqTimeout = 3;     // seconds
inline constexpr int syncReqTimeout = 30;
inline constexpr int syncDownloadTimeout = 180;
inline constexpr int levelDownloadTimeout = 180;

inline constexpr int maxPhraseDataItems = 20; // entries kept in each answer history
inline constexpr int favWarningNum = 100;
inline constexpr int favMax = 1500;

inline constexpr int kTimeGridSize = 128;

// Phrase-service language codes: texts only, or texts and voice.
inline constexpr int kLanguageCodeText = 1000;
inline constexpr int kLanguageCodeVoice = 3000;

} // namespace mirvella
