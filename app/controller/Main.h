#pragma once
// The controller: one object that owns every list, record and setting of the app for its whole
// life. Its routines are spread over the folders of the subsystems that own them; this header
// groups fields and routines the same way. The host creates it once, calls Start() and then a
// frame step.
//
// Index, in floor order. Each block holds its fields, then its routines under the file that
// defines them.
//   controller    clock inputs, state machine, settings, texts: Start, Settings
//   persistence   profiles, stored records, packed forms: Profiles, StoredRecords, Packs
//   learning      catalogue, lessons, histories, questions, favourites: Catalogue … Favourites
//   online        requests, info, level download, account sync: Requests … Sync
//   presentation  the screen frame: Screen
//   screens       intro, loading and download views: IntroView, ProgressScreens
//   menus         the open menu's snapshot
//   audio         sound effects: SoundEffects

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/audio/BgPlayer.h"
#include "app/controller/Constants.h"
#include "app/controller/FrameStep.h"
#include "app/controller/Gestures.h"
#include "app/controller/Platform.h"
#include "app/controller/StateCodes.h"
#include "app/learning/Records.h"
#include "app/learning/ResultScreen.h" // lessons: result screen, gestures, keys
#include "app/online/OnlineRecords.h"
#include "platform/codec/PhraseRecords.h"
// ===== Presentation =====
#include <functional>

#include "app/presentation/Areas.h"
#include "app/presentation/Styles.h"
#include "platform/ui/Geometry.h"

namespace mirvella::ui {
class Node;
class Text;
} // namespace mirvella::ui
namespace mirvella::presentation {
class GameProgress;
struct Sprite;
} // namespace mirvella::presentation
// ===== end Presentation =====
// ===== menus =====
#include <memory>

#include "app/menus/MenuCatalogue.h"
#include "app/menus/MenuPanels.h"
// ===== end menus =====
// ===== Screens: messages and help (includes) =====
#include "app/presentation/MenuItems.h"
namespace mirvella::screens {
struct Hint;
}
// ===== end Screens: messages and help (includes) =====

namespace mirvella {

// What one step of loading a lesson's content came to.
struct LessonLoadStep {
    // Waiting: poll again next frame. Ready: the texts are in. ListBuilt: the background
    // intro's list is built and goes to the background player. Failed: the lesson cannot start.
    enum class Kind { Waiting, Ready, ListBuilt, Failed };
    Kind kind = Kind::Waiting;
    int text = 0;            // Failed: the interface text that ends the lesson start
    std::string_view suffix; // Failed: appended to that text (" 11" refused, " 13" time-out)
};

// What the save button of the profile menus came to.
enum class UserSaveResult {
    Closed,     // the add-profile menu had no room: nothing changed, the menu closes
    Saved,      // name, login and password stored: the menu closes
    LoginTaken, // another profile uses the login: only the name was stored (add menu: nothing)
};

class Main {
public:
    explicit Main(const Platform& platform);

    // ===== controller =====

    Platform platform;

    // Clock inputs, set by the host's frame input before Start() and every frame.
    int64_t wallClockUtc = 0;        // seconds since 1970-01-01 00:00 UTC
    double realTimeSinceStart = 0.0; // seconds the app has run
    float frameTime = 0.0f;          // seconds of the current frame

    // State machine and frame loop.
    int state = states::kIntroStart; // the current screen or activity (StateCodes.h)
    int stateMenu = 0;               // id of the open menu panel; 0 none
    int stateMessage = 0;            // 1 while a message is open; 0 none
    int statePause = 0;              // 1 while the lesson is paused
    float gameTime = 0.0f;           // seconds of running time
    float boostTime = 0.0f;          // gameTime up to which the high frame rate holds
    int globalTime = 0;              // app seconds (since 2015-01-01 UTC) at start
    int serviceState = 0;  // 0 idle, 1 started by a background intro, 2 running in the background
    int serviceLevel = -1; // level id the background player played when the app stopped, or -1
    float loadingTime = 0.0f;                 // deadline of the lesson loading, real seconds
    bool helpMess = false;                    // a hint was already shown on this screen
    int swipeState = 0;                       // the gesture's phase; 0 none
    std::array<float, 3> swipePos{};          // where the gesture began, pixels from bottom left
    std::array<float, 4> swipeQuestionArea{}; // left, bottom, right, top in pixels
    int questionId = -1;                      // lesson index the next intro question takes
    std::array<int, 3> soundIds{-1, -1, -1};  // handles of the three sound effects

    // Constants filled at start.
    std::array<int, kTimeGridSize> dictTimeIntervals{}; // entry i = 3600 × i × (i + 1) / 2

    // Languages, settings and interface texts.
    std::vector<int> gameLangLevels; // per language: levels of the current section on the device
    std::vector<std::vector<int>> gameLevelsMax; // per language and section: its level total
    int gameLangSrc = 0;                         // "src"
    int gameLangDest = 0;                        // "dest"
    int gameSkin = 0;                            // "skin"
    int gameScale = 3;                           // "scale"
    int gameLessonSize = 1;                      // "lesson"
    int gameVoiceVolume = 5;                     // "voice"
    int gameSoundVolume = 2;                     // "sound"
    int gameIntroMode = 0;                       // "fmode"
    int gameIntroDelay = 2;                      // "delay"
    int gameReverseTask = 2;                     // "reverse"
    int gameBgRepeat = 2;                        // "repeat"
    int gameAnimation = 1;                       // "anim"
    int gameIter = 0;                            // "iter": the profile's answer counter
    int gameHelp = 0;                            // "help": bit n set once hint n was shown
    std::vector<std::string> phrasesInterface;   // entry 0: learned language's name; then lines
    std::string siteUrl;                         // site base URL setting, ends in "/mirvella/"
    std::string dataUrl;                         // siteUrl + "data-management"
    std::string privacyUrl;                      // siteUrl + "privacy-policy.html"
    std::string contactEmail;                    // contact e-mail setting

    // --- Start.cpp ---
    // The start-up order: stops a background player left running, reads (StartReading), resets
    // the frame state, converts stored progress of an older form and flushes the store.
    void Start();
    // The steps of the start that only read: time grid, clock, language count, the current
    // profile and its settings and texts. For tools that look at a store without converting it.
    void StartReading();
    // The app's current time: globalTime plus the whole seconds since start.
    int Now() const { return globalTime + static_cast<int>(realTimeSinceStart); }
    // Stops the background player left running and forgets its level.
    void GameServiceStop();

    // --- Settings.cpp ---
    // A personal key is the current profile's id, "_" and the key.
    int SavesLoad(std::string_view key, int def, bool personal); // def: missing or a string
    void SavesSave(std::string_view key, int val, bool personal);
    void SavesLoadAll(); // the current profile's settings, defaults for those not stored
    // Counts the language folders of the resources (at most 10, up to the first gap) and sets up
    // the per-language tables.
    void LanguagesCount();
    // Rebuilds phrasesInterface; a missing file or name line leaves its entries out (entry 0
    // empty).
    void InterfaceLoad();
    // Interface text n, or the empty string when the texts have no such entry.
    const std::string& InterfaceText(int n) const;

    // --- FrameLoop.cpp, FrameStep.cpp, Gestures.cpp, LessonDialogs.cpp, UpdateApp.cpp ---
    // Fields and routines of the frame loop, the state machine, focus and pause, and the lesson
    // dialogs (app/controller: FrameLoop, FrameStep, Gestures, LessonDialogs, UpdateApp).

    BgPlayer bgplayerscript{platform}; // creation step: the facade beside the controller
    int liveScreenWidth = 0;           // pixels, the host's screen this frame
    int liveScreenHeight = 0;
    controller::TouchSample touch; // the primary touch this frame, for the gestures

    // Frame step (FrameStep.cpp): a pending start code runs its start handler; otherwise a
    // changed screen size is laid out again, gestures are tracked, and the back key (when it
    // went down in this frame) or else the running handler acts; then the frame rate is set.
    void FrameStep(bool backWentDown);
    void BackKeyApply();         // the back-key rule for the current situation
    void FocusStep(bool gained); // focus gained: the rotation rules from the auto-rotate setting
    void PauseStep(bool paused); // paused or resumed: the background player's hand-over
    void GameTimeAdvance();      // the running handler of the list and result screens
    void GestureStep();          // Gestures.cpp: the swipes; a message resets swipeState

    // Lesson dialogs (LessonDialogs.cpp). The Ok routines close the message, write the next
    // state and remove every menu panel.
    void GameBreak();   // leave the lesson?
    void GameBreakOk(); // gameIter back to its value at the lesson's start; level or mode list
    void GameReplay();  // replay the lesson?
    void GameReplayOk();
    void GameRestore(); // reset the level's progress?
    // Every record not in state 0 starts afresh with a new question stamp; the level is saved
    // (even when nothing changed) and the lesson starts again.
    void GameRestoreOk();
    // Opens the app's own store page; shows the link in a message when nothing can open it.
    void GameUpdateApp();

    // ===== persistence =====

    int gameUser = 0;         // "user": the current profile's id
    std::vector<int> userIds; // from "uids"

    // --- Profiles.cpp ---
    void UsersLoad(); // rebuilds userIds from "uids"; the current profile alone when it has none
    // The save button of the add-profile (isAddMenu) and account menus, with the three fields'
    // texts. Closed when the add menu has no room (nothing stored); LoginTaken when another
    // profile of this device has the login (only the name is stored); Saved otherwise. A
    // password that the credential store refuses is logged (never its value) and still Saved.
    UserSaveResult UserSave(
        bool isAddMenu, std::string_view name, std::string_view login, std::string_view password);
    void UserAdd(); // a new current profile with the last id + 1
    bool LoginTakenBy(std::string_view login, int except); // another profile than except has it
    std::string UserDisplayName(int user); // its "name", or interface text 89, a blank and id + 1
    // The text of the delete question for the current profile; none with fewer than two profiles.
    std::optional<std::string> UserDeleteQuestion();
    // Deletes the current profile with all its keys; does nothing with fewer than two profiles.
    void UserDeleteOk();
    // Converts every stored level of every profile to the current record form (when "ver" is 0 or
    // missing).
    void ConvertStoredProgress();

    // --- StoredRecords.cpp ---
    // None when the key is missing. The empty string (an open level without records) gives an
    // empty list; so does a value that is not a readable list, which is logged and copied to
    // key + "_unreadable" (once per distinct value) before anything can overwrite it. A list of
    // the previous record form is converted to the current one in memory.
    std::optional<std::vector<phraseState2>> RecordsRead(const std::string& key);
    // Writers that never read the level first (a sync's unpacking) keep an unreadable value too.
    void RecordsWrite(const std::string& key, std::span<const phraseState2> records);
    void KeepUnreadable(
        const std::string& key, const std::string& value); // copies to key + "_unreadable", logs

    // --- Packs.cpp --- lid is a level key.
    int DictionaryLevelIter(int lid); // 0 for a level without records
    // None when the level has no records (missing, empty or unreadable) or archiving fails.
    std::optional<std::vector<uint8_t>> DictionaryLevelPack(int lid);
    // False, storing nothing, when the archive or pack is unreadable, holds no record, or is not
    // newer than the stored level.
    bool DictionaryLevelUnpack(int lid, std::span<const uint8_t> data);
    int FavIter(int lid);                                 // 0 when missing, malformed or negative
    std::optional<std::vector<uint8_t>> FavPack(int lid); // none when missing or empty
    // False, storing nothing, when unreadable, without a stamp, or not newer than the stored one.
    bool FavUnpack(int lid, std::span<const uint8_t> data);

    // ===== learning =====

    // Catalogue and lesson content.
    int gameSection = 0;
    int gamePart = 0;
    int gameLevel = 0; // a level of the section, a segment index in check lessons, or 991
    // 0 intro, 1 learn, 2 listening, 3 writing, 4 reading, 8 background intro, 10 and 20 checks
    int gameMode = 0;
    std::vector<levelState> levelStates;   // one per catalogue level
    std::vector<int> levelAmount;          // per level: phrases not marked known
    std::vector<int> phrasesLoc;           // lesson entries: phrase locators
    std::vector<phraseState2> dictState;   // lesson entries: records
    std::vector<RatingPair> phrasesStates; // lesson entries: rating pairs
    std::vector<std::string> phrasesSrc;   // lesson entries: native line
    std::vector<std::string> phrasesDest;  // lesson entries: learned line

    // Lesson play.
    levelState primaryState; // the level's progress record at the lesson's start
    int primaryIter = 0;     // gameIter at the lesson's start

    // Question choice.
    int gameQuestion = 0;                      // lesson index of the phrase asked
    int gameQuestionMode = 0;                  // 0 text question, 1 listening question
    bool gameQuestionModeReverse = false;      // native text shown, learned-language choices
    std::vector<int> gameAnswerList;           // answer choices in display order
    std::vector<std::string> gameAnswerStages; // writing: right pieces, then extra pieces
    int gameAnswerStageMax = 0;                // writing: number of right pieces

    // Favourites.
    std::vector<std::vector<int>> favLevels;        // per catalogue level: favourite phrase numbers
    std::vector<std::vector<RatingPair>> favStates; // parallel to favLevels
    levelState favState;                            // the favourites' progress record

    // --- Catalogue.cpp ---
    void DictionaryLevels(); // gameLangLevels from the stored counts, clamped to the section
    int DictionaryPartId(int level) const;
    std::string DictionaryPartName(int part) const;
    std::string DictionaryLevelName(int level) const;
    // Loads level id of the section into dictState and phrasesStates (fresh records when it has
    // none). Returns whether its record key exists (also when it holds the empty string); num is
    // the count of records not marked known.
    bool DictionaryLoadLevelState(int id, int lang, int& num);
    void DictionaryCreateLevel(int level1, int level2); // a check lesson's content; may be empty
    int CatalogueLevelCount() const; // the smaller level count of the two languages

    // --- CatalogueLoad.cpp --- start and running handlers of states 50 and 55.
    void GameLoadInit();
    void GameLoad(); // a time slice of level states per frame

    // --- LessonContent.cpp --- the first frame of the lesson loading assembles the phrase list
    // and asks the phrase service; later frames poll it.
    // Failed with text 86/150 (check), 69/148 (favourites, background intro) when there is
    // nothing to play, 106 " 11" when the service refuses; ListBuilt in mode 8; else Waiting.
    LessonLoadStep LessonContentStart();
    // Ready once the texts are in; Failed with 114 when the service failed, 106 " 13" past the
    // deadline; else Waiting.
    LessonLoadStep LessonContentPoll();
    void LessonFetchTexts(); // phrasesSrc and phrasesDest from the service, "" for a missing line

    // --- Histories.cpp ---
    float DictionaryPhraseRating(int btime, std::span<const uint8_t> data) const;
    int DictionaryTimeInterval(int ptime, int id) const; // 0 when id < 0 or nothing fits
    RatingPair RatePhrase(const phraseState2& record) const;
    phraseState2 DictionaryConvertPhraseState(const phraseState& pdata) const;
    void DictionaryPhraseState(int id, bool state); // no effect for an id outside the lesson
    // No effect (logged) for a phrase number outside the stored level.
    void DictionaryUpdatePhraseState(int phraseid, uint8_t newstate);
    // Stores dictState as level id; its levelStates entry, favourites' ratings and the next
    // level's opening are updated only when the catalogue holds the level.
    void DictionarySaveLevel(int id);
    void DictionarySaveLevels();

    // --- QuestionChoice.cpp ---
    // Picks one lesson entry: part 0 the question (questionId, when set in the intro, is taken
    // first), part 1 an answer choice of kind gMode. Returns false, with id and mode 0, when no
    // entry qualifies.
    bool DictionaryGeneratePhrase(int part, int gMode, int& id, int& mode);
    // Prepares the next question of the lesson: advances gameIter (also on failure), picks the
    // phrase and its kind, maybe reverses it, and fills the answer fields. Returns false when no
    // phrase can be asked; the lesson then ends.
    bool DictionaryGenerate();

    // --- Favourites.cpp ---
    // Fills favLevels and favStates from the stored favourites text: one list per catalogue
    // level (CatalogueLevelCount()), ratings (0, 0) until the levels are loaded.
    void FavReadStored();
    // Adds (act 1) or removes (any other act) the phrase at locator pid and stores the text and
    // "iter" when the list changed. Nothing happens for a level outside the catalogue, or when
    // adding a phrase number the level cannot hold.
    void FavUpdateList(int pid, int act);
    // Recomputes favState's progress and total over every favourite's rating pair.
    void FavProgress();
    // Assembles the favourites lesson into phrasesLoc, dictState and phrasesStates, level by
    // level in ascending order up to the first level missing in either language.
    void DictionaryLoadFavState();

    // ===== online =====

    // The request tasks write these records from inside Http::Poll(), so the Http must not be
    // polled once this Main is gone (destroying the Http drops its requests unanswered).
    infoItem infoData;
    downloadItem downloadData;
    syncItem syncData;
    float downloadBar = 0.0f; // 0..1: the download's or sync's fraction done, as the bar shows it

    // --- Requests.cpp --- each request task starts at once and returns.
    // Writes 0 into siteState, then the result code when the request ends; siteData only on
    // success. Without an HTTP client the code is -4 at once.
    void GetFile(const std::string& url);
    void SendRequest(const std::string& url); // the answer is not read
    // Writes 0 into reqState, then the result code; the body reaches fpath only on success. The
    // data folder is created when missing. Without an HTTP client the code is -4 at once.
    void DownloadFile(const std::string& url, const std::string& fpath);
    // Writes 0 into reqState, then 1 with the answer (bytes when answerMode is 1, else text) or
    // -1 for every failure. vals: name, value, name, value …; a name without a value at the end
    // is not sent. data: the file field "data", when present.
    void SyncReq(const std::string& url, const std::vector<std::string>& vals,
        std::optional<std::span<const uint8_t>> data);
    // Reports an event; texts of anything but letters, digits and "_" are dropped and logged.
    void Report(std::string_view val);
    static std::string Md5(std::string_view text);

    // --- Info.cpp ---
    // 0 while under way, 1 when done, or the failure: -1 … -4 the request's code, -11 time-out,
    // -13 empty answer. A failure is kept for the rest of the run.
    int Info();
    // Info's value; once it has finished or failed, the stored text has been read into infoData.
    int GetInfo();
    // True when the advert was new and a message shows it. A new advert counts as shown even when
    // it has no text in the native language.
    bool MessAdvert();
    void GameUpdateBase();   // offers the data update, or says the data is up to date
    void GameUpdateBaseOk(); // closes the offer and downloads the changed levels

    // --- Download.cpp --- states 40, 45, 49.
    // Builds the file list and enters state 40. Mode 0: more levels of the current section;
    // mode 1: the levels the new data version changed.
    void PartActionDownload(int mode);
    // One step: 0 while running, 1 when finished, or the failure: -1 … -4 a file's result code,
    // -11 a file took longer than its 180 s.
    int Download();
    void GameDownloadInit(); // start handler of state 40: the bar and the download start over
    void GameDownload();     // running handler of state 45
    void GameDownloadError(int code); // the failure message, reported as "download_error_" code
    void GameDownloadErrorOk();       // closes it: section list (data update) or catalogue load

    // --- Sync.cpp --- states 60, 65, 66, 69.
    // Device stamps of every counted language's levels and favourites, then the comparison. False,
    // with the lists as they were, when the server's list is malformed.
    bool SyncLevels(std::string_view ldata);
    // One step of the exchange: 0 while running, 1 when finished, or the failure (the codes of
    // GameSyncError). A failure is written in this step and returned from the next.
    int Sync();
    void GameSyncInit();          // start handler of state 60: the bar and the exchange start over
    void GameSync();              // running handler of states 65 and 66
    void GameSyncError(int code); // the message for a failure code, with its buttons
    void GameSyncErrorOk();       // closes it; section list
    void GameSyncProfile();       // closes it; the account menu, the exchange waits for it
    void GameSyncAdd();           // closes it; asks the server to create the account
    void GameSyncUser();          // the main menu's sync item: a new exchange, menus removed
    // Moves the download view's bar (when it is on screen) to value, 0..1 done (Download.cpp).
    void DownloadBarSet(float value);

    // ===== presentation =====

    // --- Screen.cpp --- sizes, roots and the blocking layer.
    void ScreenInit();              // measures the window into screenSize and the areas
    void ScreenUpdate(bool full);   // lays the current screen out again; full: every root
    void ScreenClear();             // removes the nodes of the current list screen
    void ScreenBlock(bool blocked); // shows or hides the layer that swallows every touch
    void InterfaceSwitch();         // shows the roots that belong to state, stateMenu, stateMessage

    // Geometry, styles, widgets and views (app/presentation, app/screens). Node and behaviour
    // pointers are set by ScreenRootsFind and the create routines; the scene owns the nodes.

    // --- Geometry (app/presentation/Screen.cpp) ---
    float baseUnit = 0.0f;         // pixels; the layout unit, set by ScreenInit
    float baseUnitAdaptive = 0.0f; // pixels; the play screen's reduced unit, 0 when none yet
    ui::Vec2 screenSize;           // pixels; (W, H) at the last ScreenInit
    std::vector<presentation::Area> screenAreas;        // the current screen's areas
    std::vector<presentation::Area> screenAreasMenu;    // the open menu panel's areas
    std::vector<presentation::Area> screenAreasMessage; // the open message box's areas
    ui::Node* interfaceIntroObj = nullptr;              // "Canvas/Intro"
    ui::Node* interfaceListObj = nullptr;               // "Canvas/List"
    ui::Node* interfaceGameObj = nullptr;               // "Canvas/Game"
    ui::Node* interfaceResultObj = nullptr;             // "Canvas/Result"
    ui::Node* interfaceMenuObj = nullptr;               // "Canvas/Menu"
    ui::Node* interfaceMessageObj = nullptr;            // "Canvas/Message"
    ui::Node* listButtonsObj = nullptr;      // "Canvas/List/ButtonsArea/Viewport/Content"
    ui::Node* gameButtonsObj = nullptr;      // "Canvas/Game/Buttons"
    ui::Node* screenBackgroundRtr = nullptr; // "Canvas/Background"
    ui::Node* screenBlockRtr = nullptr;      // "Canvas/BlockingLayer"
    // Finds the screen roots and fixed nodes by name, first building the fixed scene when the
    // wired scene has none, and hides the blocking layer. False (nothing found) without a scene.
    bool ScreenRootsFind();
    // Each fills its list afresh from screenSize and baseUnit.
    void ScreenAreaIntro();
    void ScreenAreaList();
    void ScreenAreaPlay();
    void ScreenAreaResult();
    void ScreenAreaMenu();
    void ScreenAreaMessage();

    // --- Styles (app/presentation/Styles.cpp, rows in StyleTables.cpp) ---
    std::vector<buttonStyle> buttonStyles; // 77 rows; skin 1's twin of row k is 50 + k
    std::vector<itemStyle> itemStyles;     // 32 rows in blocks of ten per list kind
    std::vector<screenSkin> screenSkins;   // skin 0 light, skin 1 dark
    void StylesLoad(); // appends every row; once at start, before any screen is built
    // Copies of a row; an index outside the table gives the empty (all zero) row.
    buttonStyle ButtonStyleAt(int index) const;
    itemStyle ItemStyleAt(int index) const;
    const screenSkin& Skin() const; // row gameSkin (skin 0 when out of range)

    // --- Widgets (app/presentation/Widgets.cpp) ---
    // Create: text, colours, font style and touch handler, once. Update: font size and size from
    // the style and baseUnit; returns the node for the caller to place. width 0: natural width.
    void UIButtonCreate(
        ui::Node& item, std::string_view text, int style, std::function<void()> fun = {});
    ui::Node& UIButtonUpdate(ui::Node& item, int style, float width);
    ui::Text& UITextCreate(ui::Node& item, std::string_view text, int style);
    ui::Node& UITextUpdate(ui::Node& item, int style, float width);
    // sprite: the picture for "Image" (none keeps the template's).
    void UIButtonImageCreate(ui::Node& item, ui::Color color, std::function<void()> fun,
        const presentation::Sprite* sprite = nullptr);
    // size: button (x, y) and image (z, w) in pixels.
    ui::Node& UIButtonImageUpdate(ui::Node& item, std::array<float, 4> size);
    // type: 101 name, 102 password, 103 login, any other plain text (see UIEditValidate).
    void UIEditCreate(ui::Node& item, std::string_view text, int style, std::string_view bgtext,
        int max, int type);
    ui::Node& UIEditUpdate(ui::Node& item, int style, float width);
    // Hides obj, renames it "Object_for_remove" and destroys it; the scene frees it at frame end.
    void ObjectRemove(ui::Node& obj);

    // --- Animation (app/presentation: TimedActions, GameButton, GameProgress, ListMotion) ---
    presentation::GameProgress* downloadprogressscript = nullptr; // the download view's bar
    // Raises boostTime to `until` when it is lower, so the high frame rate holds till then.
    void BoostUntil(float until);

    // --- Intro (app/screens/IntroView.cpp) ---
    // The intro's animation has ended (the cover is black again). Defined with the intro's state
    // steps (app/screens/Intro.cpp).
    void IntroActionOk();

    // --- Show routines the relayout runs (app/menus, app/screens, app/learning) ---
    // Show(first): sizes and places; first plays the entrance.
    void MenuAreaUpdate(bool first);
    void ListHeadShow(bool first);
    void SectionListShow(bool first);
    void PartListShow(bool first);
    void LevelListShow(bool first);
    void ModeListShow(bool first);
    void PlayLoadShow(bool first);
    void PlayHeadShow(bool first);
    void ButtonNextShow(bool first);
    void ButtonQuestionAnswerStagesShow(bool first);
    void ButtonsPos(float x, float y); // the play buttons moved by (x, y) from their rest places
    void ResultHeadShow(bool first);
    void ResultContinueShow(bool first);
    void ResultStatisticsShow(bool first);
    void ResultStateShow(bool first);
    void ResultDetailsShow(bool first);
    void ResultTotalShow(bool first);
    void PlayActionCompleteState(int act); // a play button's flash has ended

    // ===== screens =====

    // --- IntroView.cpp ---
    void IntroCreate();         // colours the logo
    void IntroShow(bool first); // lays the intro out; first starts the fades
    void IntroActionReady();    // the cover has faded out: schedules the fade back in

    // --- ProgressScreens.cpp ---
    void LoadCreate(int mode);     // the loading view: mode 0 list screen, 1 play screen
    void LoadShow(bool first);     // lays the list screen's loading view out
    void DownloadCreate();         // the download view with its title and bar
    void DownloadShow(bool first); // lays the download view out

    // Intro and setup (app/screens/Intro.cpp): states 0, 5–7, 30, 35.
    void GameIntroInit();
    void GameIntro();
    void GameSetupInit();
    void GameSetup();

    // Start and per-frame routines of the lists, the lesson and the result (app/screens,
    // app/learning).
    void GameSectionInit();
    void GamePartInit();
    void GameLevelInit();
    void GameModeInit();
    void GamePlayInit();
    void GamePlayLoad();
    void GamePlay();
    void GameResultInit();
    void GameResultContinue(); // the result screen's continue button, also the back key there

    // ===== Screens: messages and help =====
    // Messages (app/screens/Messages.cpp), the hints and rating prompts (app/screens/Help.cpp) and
    // the menu items they are built from (app/presentation/MenuItems.cpp).
    using MessageAction = std::function<void()>;
    std::vector<menuItem> menuItems;           // the entries of the menu panel being built
    std::vector<menuItem> messageItems;        // the open message's text and buttons, in order
    std::vector<std::string> messageTexts;     // parallel to messageItems
    std::vector<MessageAction> messageActions; // parallel to messageItems; none for the text
    // Opens a message with text and up to two buttons (a button with an empty text is left out,
    // the second is taken only with the first); an empty text closes the open message instead.
    // A message opened over another replaces it.
    void Message(const std::string& text, const std::string& button = {}, MessageAction fun = {},
        const std::string& button2 = {}, MessageAction fun2 = {});
    void MessageOff(); // closes the message; the action of every button that only closes
    // Opens a message from messageItems, filled already, with a text and an action per record.
    void MessageExt(std::vector<std::string> texts, std::vector<MessageAction> actions);
    void MessageCreate(
        const std::vector<std::string>& texts, const std::vector<MessageAction>& actions);
    void MessageUpdate(bool first); // lays the open message out; nothing when none is open
    // Hint id (a row of screens::kHints): with check, whether it has not been shown yet; else
    // shows it once per profile, storing its bit in "help". False for an unknown id.
    bool Help(int id, bool check);
    bool HelpVote();   // the rating prompt when it is due; whether one was shown
    bool HelpLesson(); // the first hint of gameMode's lesson not yet shown, unless helpMess
    // Menu items (app/presentation/MenuItems.cpp): "Item_" + id under list, its style, width and
    // pos stored in menuItems[id] (logged and not stored when there is no such record).
    ui::Node& ItemButtonCreate(ui::Node& list, std::string_view text, int style, int id,
        std::function<void()> fun, int width, int pos);
    ui::Node& ItemTextCreate(
        ui::Node& list, std::string_view text, int style, int id, int width, int pos);
    // The picture tinted with the style's fontColor.
    ui::Node& ItemImageCreate(ui::Node& list, const presentation::Sprite& sprite, int style, int id,
        std::function<void()> fun, int width, int pos);
    ui::Node& ItemEditCreate(ui::Node& list, std::string_view text, int style, int id,
        std::string_view bgtext, int max, int type, int width, int pos);
    // Caption touches and the arrows call ItemSelectAction(id, 1), (id, 2) and (id, 3).
    ui::Node& ItemSelectCreate(
        ui::Node& list, int style, int styleArrow, int id, int width, int pos);
    // Runs menuItems[id].fun(act) and shows the value it returns. nullptr without a record
    // (nothing runs) or when the open panel has no item id (the handler has run).
    ui::Node* ItemSelectAction(int id, int act);
    // Shows value val's caption at the widest caption's width, the arrows dimmed at the ends of
    // the range; nullptr when the open panel has no item id.
    ui::Node* ItemSelectUpdate(int id, int val, int style, int styleArrow);
    void ItemsAreaUpdate(); // sizes and stacks the open panel's items; nothing without a panel
    // Steps of the routines above.
    void MessageClose();
    void HelpMessage(const screens::Hint& hint);
    void ItemRecordSet(int id, int style, int width, int pos);
    // ===== end Screens: messages and help =====

    // ===== Screens: lists =====
    // The section, part, level and mode lists (app/screens: ListLayout, SectionList, PartList,
    // LevelList, ModeList; pure rules in ListRules.h). Create routines build a screen's head and
    // items once per entry; XButtonShow(item, width) sizes one item for the list body's layout
    // pass. XAction: ignored outside the screen's running state (95, 105, 115, 125).
    void SectionHeadCreate(); // menu button (main menu) and title
    void SectionListCreate(); // the items 0, 1, 10, 11, 12
    void SectionButtonCreate(int id);
    void SectionButtonShow(ui::Node& item, float width);
    void SectionAction(int id);
    void SectionActionReady(); // the entry animation ended: at most one prompt, offer or advert
    void PartHeadCreate();     // back button (section list) and the section's name
    void PartListCreate();     // favourites, the listed parts, the download item when missing
    void PartButtonCreate(int part);
    void PartButtonShow(ui::Node& item, float width);
    void PartButtonFavCreate();
    void PartButtonFavShow(ui::Node& item, float width);
    void PartButtonAdCreate();
    void PartButtonAdShow(ui::Node& item, float width);
    void PartAction(int part);
    void PartActionFav();
    void PartActionReady();
    void LevelHeadCreate();
    void LevelListCreate(); // the part's levels with a check item after each complete segment
    void LevelButtonCreate(int level);
    void LevelButtonShow(ui::Node& item, float width);
    void LevelButtonAdCreate(int segment, int mode); // mode 1 every level open, 0 some locked
    void LevelButtonAdShow(ui::Node& item, float width);
    void LevelAction(int level);
    void LevelActionAd(int segment, int mode);
    void LevelActionReady(); // the first-level hint in front of the part list's follow-up
    void ModeHeadCreate();   // back to the level list, or the part list for the favourites
    void ModeListCreate();   // the modes 0, 8, 1, 4, 2, 3
    void ModeButtonCreate(int mode);
    void ModeButtonShow(ui::Node& item, float width);
    void ModeAction(int mode);
    // ===== end Screens: lists =====

    // ===== menus =====

    // --- MenuPanels.cpp --- the stack of open panels, bottom first.
    std::vector<ui::Node*> menuLayers; // the open panels "Menu_" + id; the scene owns them
    // [gameUser, gameLangSrc, gameLangDest, gameSkin, gameScale] when the top menu opened or
    // after a handled close; UserAdd sets entry 0 to -1 when the new id equals it.
    std::vector<int> menuSettingsPrimary;
    bool menuClosing = false; // the top panel slides out; MenuCloseOk has not run yet
    // Without a scene (tools, tests of the state machine) panels hang here and animations end at
    // once, so the stack behaves the same.
    std::shared_ptr<ui::Node> menuOffscreenRoot;
    void MenuOpen(int id, bool instant); // pushes a panel for id; slides it in unless instant
    void MenuCreate(bool first);         // builds the top panel: area, items, layout
    void MenuAreaCreate(); // mask, background, head and scroll bar of the panel of stateMenu
    // MenuAreaUpdate (declared with the relayout's routines) sizes and places it.
    void MenuClose();   // applies changed settings, then slides the top panel out; once
    void MenuCloseOk(); // the slide's end: removes the top panel, resumes audio after the last
    void MenuCloseBg(); // a touch on the mask: closes from the section list on, else nothing
    void MenuRemove();  // every panel at once, no slide, no audio change
    void MenuFromMessage(int id); // closes the message and opens menu id
    ui::Node* MenuPanel(int id);  // the open panel of menu id, the topmost one; nullptr if none
    presentation::Area MenuPanelArea(int id) const; // the side panel for 100, else the screen
    menus::Snapshot MenuSnapshotNow() const;
    void MenuSlideIn(ui::Node& panel, float distance);
    void MenuCloseApply(menus::CloseKind kind);
    void MenuListRebuild(); // the section list's head and items in a new skin or language
    // --- MenuCatalogue.cpp ---
    void MenuItemsCreate(); // the items of the panel of stateMenu, from menus::EntriesOf
    menus::MenuContext MenuContextNow() const;
    std::function<void()> MenuAction(const menus::Row& row); // none for a row that does nothing
    std::string MenuRowText(const menus::Row& row);          // its caption or stored text
    void MenuSelectorFill(menuItem& item, const menus::Row& row); // values, captions, handler
    void MenuEntryCreate(ui::Node& list, const menus::Entry& entry);
    void MenuSettingsCreate(ui::Node& list);    // a label and a selector per setting
    void MenuInformationCreate(ui::Node& list); // a text per piece of interface text 82
    // --- SettingsHandlers.cpp --- selector handlers: act 0 read, 1 caption, 2 left, 3 right;
    // each returns the value shown after it and stores a change per profile at once.
    int MenuSettingsSkin(int act);  // a change rebuilds the open panel in the new skin
    int MenuSettingsScale(int act); // a change lays the geometry and the panel out again
    int MenuSettingsVoice(int act);
    int MenuSettingsSound(int act);
    int MenuSettingsFMode(int act);
    int MenuSettingsDelay(int act);
    int MenuSettingsLesson(int act);
    int MenuSettingsReverse(int act);
    int MenuSettingsRepeat(int act);
    int MenuSettingsAnimation(int act);
    int MenuSettingsHandle(menus::Setting setting, int act); // the handler of a settings row
    int MenuUsersName(int act);       // the profile of userIds; stored in "user", panel rebuilt
    int MenuLanguagesNative(int act); // moves the learned language off it; texts and panel anew
    int MenuLanguagesLearn(int act);  // skips the native language; texts anew
    // Steps field over n values by act and stores it under key per profile; whether it changed.
    bool MenuSettingStep(int& field, std::string_view key, int act, int n);
    // --- ProfileForms.cpp ---
    // The forms' save button: checks the fields "Item_0" name, "Item_1" login and "Item_2"
    // password of the open panel; a refusal names the field in a message and stores nothing.
    void MenuUserSave();
    void UserDelete();                    // asks before UserDeleteOk; nothing with one profile
    std::string MenuFieldText(int index); // the open panel's edit field "Item_" + index; "" if none
    // --- Links.cpp --- the link goes to the device's opener, the app does not wait.
    bool MenuOpenLink(std::string_view url); // false (logged) when nothing opened it
    void MenuMoreGames();
    void MenuApp(int id); // 1 the alphabet app, 2 the counting app, any other nothing
    void MenuDataManagement();
    void MenuPrivacyPolicy();
    void MenuSendEmail();

    // ===== audio =====

    // --- SoundEffects.cpp ---
    void AudioPlaySound(int id); // id: 0 right answer, 1 wrong answer, 2 level done
    void AudioReset();           // stops every sound and phrase
    void AudioPause();
    void AudioResume();
    // --- SoundEffects.cpp, PhraseVoice.cpp ---
    // Sound effects and phrase voice (app/audio/SoundEffects.cpp, PhraseVoice.cpp). The overlay
    // rules: the first menu panel pauses, closing the last resumes; a message pauses and resumes
    // only while no menu is open, so a message over a menu neither pauses again nor resumes.
    void AudioLoad(); // the start step: the three effects' handles into soundIds
    void AudioMenuOpened(bool firstPanel); // after a panel opened; firstPanel: none was open
    void AudioMenuClosed();                // after a panel closed, with stateMenu already updated
    void AudioMessageOpened();             // after stateMessage became 1
    void AudioMessageClosed();             // after stateMessage became 0
    // Speaks lesson entry id: in gameLangSrc when src, else in gameLangDest, after stopping every
    // sound and phrase. No effect for an id outside the lesson.
    void AudioPlayPhrase(int id, bool src);
    // --- BackgroundIntro.cpp --- lesson mode 8 in state 132: the first frame hands the built
    // list to the background player (BackgroundIntroStart), later frames wait for it to get
    // ready or for loadingTime to pass, then show the mode list and send the app to the
    // background (BackgroundIntroWait). GameServiceStop (declared with the controller) ends it.
    void BackgroundIntroStart();
    void BackgroundIntroWait();
    std::array<int, 3> BackgroundIntroLevel() const; // level id, part index from 1, index in part
    std::vector<std::string> BackgroundIntroTexts() const; // the nine texts of the player

    // ===== Lessons: result screen, gestures, keys =====
    // The result screen (app/learning/ResultScreen.cpp, ResultBodies.cpp) and the swipes
    // (app/controller/Gestures.cpp).

    // --- Result screen (ResultScreen.cpp): state 140 builds it, 145 shows it ---
    // The Create routines set texts, colours and touch handlers once per result; the Show
    // routines above lay them out (first: entrance and count-ups).
    learning::ResultTotals ResultTotalsNow() const;    // from the fields the lesson left
    void ResultScreenBuild(learning::ResultBody body); // the nodes and their Create routines
    float ResultSlideDistance() const; // how far the bodies and the total slide in, pixels
    void ResultHeadCreate();
    void ResultContinueCreate();
    void ResultTotalCreate();
    void ResultActionTotalUpdate(); // the total's number changed: "%" follows the digits
    // Starts count-up id: 0 the total, 1 and 2 the detail rows, 3 and 4 the statistics'
    // counters. No effect for another id.
    void ResultActionCount(int id);
    // --- Result bodies (ResultBodies.cpp) ---
    void ResultDetailsCreate();
    void ResultDetailsCreateElem(std::string_view name, ui::Color colour, std::string_view title);
    float ResultDetailsShowElem(std::string_view name); // sizes the row; returns its width
    void ResultStateCreate();
    void ResultStatisticsCreate();
    // mode 0: the text counter, 1: the listening counter.
    void ResultStatisticsCreateElem(std::string_view name, int mode, std::string_view title);
    ui::Vec2 ResultStatisticsShowElem(std::string_view name); // sizes the counter; its size

    // --- Gestures (Gestures.cpp) ---
    float MenuPanelEdge() const; // the top menu panel's right edge, pixels from the left
    void SwipeActionRun(controller::SwipeAction action); // what a completed swipe asks for

    // ===== Lessons: play =====
    // Lesson play, the quiz buttons and the play header (app/learning: LessonStart,
    // QuestionPhases, Answers, IntroSteps, LessonEnd, FavouritesClear; app/presentation:
    // QuizButtons, QuizLayout; app/screens/PlayHeader.cpp). Play actions are ignored outside
    // the lesson states they name.
    int gameProgress = 0;           // questions done in the lesson
    int gameProgressMax = 0;        // the lesson's length (PlayHeadCreate)
    int questionState = 0;          // the current question's phase, 0–10
    float questionStateTime = 0.0f; // gameTime from which the phase may move on
    int gameAnswerAttempt = 0;      // wrong answers given to the current question
    int gameAnswerStage = 0;        // writing: index of the next right piece
    int resultText = 0;             // right text answers at the first attempt
    int resultVoice = 0;            // right listening answers at the first attempt (+1000 each
                                    // listening question of a star check)
    float buttonNextUnits = 0.0f;   // the next button's last height in layout units
    presentation::GameProgress* progressscript = nullptr; // "Head/Progress/Background"
    std::vector<std::array<float, 2>> buttonSizes;        // answer i: (width, height), pixels
    std::vector<int> buttonVariantList;  // answers in placement order, line after line
    std::vector<int> buttonVariantLines; // answers per placed line, parallel to the lines

    // --- LessonStart.cpp ---
    void PlayQuestion(); // the next question; a failed choice ends the lesson (progress = max)
    // State 133 with the message of a lesson that has nothing to ask: leave, or (ordinary
    // lessons) restore the level's known phrases.
    void PlayCannotStart();
    void PlayProgressMove(); // the bar slides to gameProgress / gameProgressMax
    void PlayProgressSet();  // the bar jumps there
    // --- QuestionPhases.cpp ---
    void PlayActionQuestionReady(); // the question button has entered
    void PlayActionAnswerReady();   // the last answer button has entered
    void PlayActionAnswerExpired(); // a flash with an end action is over: phase 5
    // Offers the next lesson hint of the mode not shown to this profile; true when one opened.
    bool PlayHint();
    void PlayPhaseSpeak();       // phase 1 once due: a hint, else speak and phase 2
    void PlayPhaseIntroSpoken(); // intro phase 2 once silent: the reveal's delay, or phase 5
    // --- Answers.cpp ---
    void PlayActionQuestion();               // the question button: repeat, or pause an intro
    void PlayActionAnswer(int id);           // answer button id, in state 135 outside the intro
    void PlayActionAnswer(int id, int mode); // mode 0 the learner's choice, 1 a reveal; id −1
                                             // reveals without a button
    void PlayActionNext(); // the next button and the swipe down: reveal, skip or mark known
    // The chosen button's flash for action a; false when it refuses (still flashing).
    bool PlayAnswerFlash(ui::Node* button, int a, int mode);
    void PlayKeepDecided(ui::Node* chosen); // removes the buttons a decided question drops
    void PlayAnswerWriting(int a, int mode);
    void PlayAnswerCheck(int a);
    void PlayAnswerOther(int a, int mode, int id);
    void PlayMarkKnown(); // intro: the phrase known (ordinary levels) or out of the favourites
    // --- IntroSteps.cpp (intro lessons only) ---
    void PlayActionSkip();  // swipe left: the next phrase, nothing recorded
    void PlayActionPrev();  // swipe right: the phrase shown before this one again
    void PlayActionPause(); // pauses, or resumes and replays, the question
    void PlayActionFav();   // swipe up: the phrase into the favourites (not in level 991)
    void PlayActionFavOk(); // closes the favourites hint and goes on
    // --- LessonEnd.cpp ---
    void PlayActionComplete(int act);     // act 1 next question or end; act 2 only in check lessons
    void PlayEndStarCheck(int percent);   // saves the open levels' answers, gives the stars
    void PlayEndUnlockCheck(int percent); // keeps nothing; from 90 % opens the locked levels
    void PlayEndFavourites();             // saves the answers back into their levels
    void PlayEndLevel();                  // saves the level; completes it on reaching 100
    // --- FavouritesClear.cpp ---
    void FavClear();   // asks before emptying the favourites
    void FavClearOk(); // empties and stores them; the part list
    // --- QuizButtons.cpp ---
    // type 1 question, 2 answer id, 3 next, 4 piece line; the button under gameButtonsObj.
    ui::Node* ButtonCreate(std::string_view text, int style, int type, int id);
    void ButtonQuestionCreate();
    void ButtonAnswerCreate();
    void ButtonStagesCreate();
    void ButtonNextCreate();
    // --- QuizLayout.cpp --- check: measure and return the block height; else place, return 0.
    // gaps: below the head, question–piece line, answers–question, above the bottom bar.
    float ButtonQuestionShow(bool check, std::array<float, 4> gaps, bool first);
    float ButtonAnswerShow(bool check, std::array<float, 4> gaps, bool first);
    float ButtonStagesShow(bool check, std::array<float, 4> gaps, bool first);
    // Up to five measurements from u0 down, bisecting: the largest unit tried whose block fits
    // `available` (u0 when none does), kept in baseUnitAdaptive, its measurement the last made.
    float PlayUnitSearch(float u0, float available, const std::function<float(float)>& measure);
    // --- PlayHeader.cpp ---
    void PlayHeadCreate();      // the menu button, gameProgressMax, an empty bar
    void PlayProgressBarShow(); // sizes, places and colours the bar and its cover
    // ===== end Lessons: play =====
};

} // namespace mirvella
