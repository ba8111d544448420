#pragma once
// Indices of the interface texts that code names (Main::InterfaceText). Text k is the k-th line
// of a language's interface file; resources/Languages/README.md lists every index and its use.
// Texts that a table picks by row stay numbers in that table.

namespace mirvella::texts {

inline constexpr int kSectionListTitle = 0; // the learned language's name
inline constexpr int kLevel = 1;            // followed by a blank and the number
inline constexpr int kContinue = 7;
inline constexpr int kSettings = 8;
inline constexpr int kCancel = 51;
inline constexpr int kOk = 54;
inline constexpr int kUpdate = 59;
inline constexpr int kReading = 60;
inline constexpr int kListening = 61;
inline constexpr int kLevelsOpenOneByOne = 62;
inline constexpr int kRate = 66;
inline constexpr int kNothingToLearnWords = 69;
inline constexpr int kTest = 77;
inline constexpr int kPart = 83; // followed by a blank and the number
inline constexpr int kPartLocked = 85;
inline constexpr int kNothingToTestWords = 86;
inline constexpr int kProfile = 89; // "Profile", followed by a blank and the number
inline constexpr int kAccount = 93;
inline constexpr int kDeleteProfileQuestion = 96; // "#" takes the quoted name
inline constexpr int kBackgroundListening = 99;
inline constexpr int kSomethingWentWrong = 106; // followed by a blank and an error number
inline constexpr int kLevelDataUnreadable = 114;
inline constexpr int kDownloadMoreLevels = 124;
inline constexpr int kDownloadFailed = 127; // preceded by "[code] "
inline constexpr int kDataUpdateOffer = 129;
inline constexpr int kDataUpToDate = 130;
inline constexpr int kNothingToLearnPhrases = 148;
inline constexpr int kNothingToTestPhrases = 150;
inline constexpr int kSyncNeedsAccount = 160;
inline constexpr int kSyncNoAccount = 161;
inline constexpr int kCreateAccount = 162;
inline constexpr int kSyncCreateFailed = 163;
inline constexpr int kSyncWrongPassword = 164;
inline constexpr int kSyncNoConnection = 165;
inline constexpr int kFavourites = 167;
inline constexpr int kClearFavourites = 170;
inline constexpr int kClearFavouritesQuestion = 171;

// --- The profile forms' refusals ("#" takes the field's limit) ---
inline constexpr int kNameCharsRefused = 188;
inline constexpr int kNameTooLong = 189;
inline constexpr int kLoginTooLong = 190;
inline constexpr int kLoginNotAnAddress = 191;
inline constexpr int kPasswordTooLong = 192;
inline constexpr int kPasswordCharsRefused = 193;
// --- end of the profile forms' refusals ---

} // namespace mirvella::texts
