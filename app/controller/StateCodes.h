#pragma once
// The codes of Main::state: which screen or activity is current. A start code is held only until
// the next frame step runs its start handler; the screen's running code follows it.
//
// | Code | Meaning                                        | Per frame         |
// |------|------------------------------------------------|-------------------|
// |    0 | start of the intro                             | GameIntroInit     |
// |    5 | intro animation and info request both running  | GameIntro         |
// |    6 | animation done, info request running           | GameIntro         |
// |    7 | info done, animation running                   | frame time only   |
// |   30 | setup                                          | GameSetupInit     |
// |   35 | first-run language menu open                   | frame time only   |
// |   40 | start of a level-data download                 | GameDownloadInit  |
// |   45 | download running                               | GameDownload      |
// |   49 | download error message open                    | none              |
// |   50 | start of the catalogue load                    | GameLoadInit      |
// |   55 | level states loading, a slice per frame        | GameLoad          |
// |   60 | start of an account sync                       | GameSyncInit      |
// |   65 | sync exchange running                          | GameSync          |
// |   66 | sync waits while the account menu is open      | GameSync          |
// |   69 | sync error message open                        | none              |
// |   90 | start of the section list                      | GameSectionInit   |
// |   95 | section list shown                             | frame time only   |
// |  100 | start of the part list                         | GamePartInit      |
// |  105 | part list shown                                | frame time only   |
// |  110 | start of the level list                        | GameLevelInit     |
// |  115 | level list shown                               | frame time only   |
// |  120 | start of the mode list                         | GameModeInit      |
// |  125 | mode list shown                                | frame time only   |
// |  130 | start of a lesson                              | GamePlayInit      |
// |  132 | lesson loading                                 | GamePlayLoad      |
// |  133 | lesson did not start; message open             | none              |
// |  134 | lesson screen being built (within one frame)   | none              |
// |  135 | lesson running                                 | GamePlay          |
// |  136 | answer given, lesson waiting to go on          | GamePlay          |
// |  140 | start of the result screen                     | GameResultInit    |
// |  145 | result screen shown                            | frame time only   |
//
// Codes not in the table are never used. The screen roots follow the code: intro 0–9, lists
// 10–129, play 130–139, result 140–149.

namespace mirvella::states {

inline constexpr int kIntroStart = 0;
inline constexpr int kIntro = 5;
inline constexpr int kIntroWaitsForInfo = 6;
inline constexpr int kIntroWaitsForAnimation = 7;
inline constexpr int kSetup = 30;
inline constexpr int kSetupLanguageMenu = 35;
inline constexpr int kDownloadStart = 40;
inline constexpr int kDownload = 45;
inline constexpr int kDownloadError = 49;
inline constexpr int kLoadStart = 50;
inline constexpr int kLoad = 55;
inline constexpr int kSyncStart = 60;
inline constexpr int kSync = 65;
inline constexpr int kSyncWaitsForMenu = 66;
inline constexpr int kSyncError = 69;
inline constexpr int kSectionStart = 90;
inline constexpr int kSection = 95;
inline constexpr int kPartStart = 100;
inline constexpr int kPart = 105;
inline constexpr int kLevelStart = 110;
inline constexpr int kLevel = 115;
inline constexpr int kModeStart = 120;
inline constexpr int kMode = 125;
inline constexpr int kPlayStart = 130;
inline constexpr int kPlayLoad = 132;
inline constexpr int kPlayFailed = 133;
inline constexpr int kPlayBuild = 134;
inline constexpr int kPlay = 135;
inline constexpr int kPlayAnswered = 136;
inline constexpr int kResultStart = 140;
inline constexpr int kResult = 145;

// The first code at which the back key closes an open menu; below it (the intro, setup and the
// first-run language menu) a menu cannot be left with the back key.
inline constexpr int kFirstMenuBackState = kSyncStart;

// The screen root a code belongs to: [first, last] inclusive.
inline constexpr int kIntroRootFirst = 0, kIntroRootLast = 9;
inline constexpr int kListRootFirst = 10, kListRootLast = 129;
inline constexpr int kPlayRootFirst = 130, kPlayRootLast = 139;
inline constexpr int kResultRootFirst = 140, kResultRootLast = 149;

} // namespace mirvella::states
