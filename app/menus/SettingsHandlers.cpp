// The selector handlers of the settings, profiles and languages menus. Each takes the selector's
// act and returns the value shown after it; a change is stored at once, and the changes that
// reshape the app (profile, languages, skin, scale) are applied further when the menu closes.
#include "app/menus/SettingsHandlers.h"

#include <algorithm>

#include "app/controller/Main.h"
#include "app/menus/MenuTables.h"

namespace mirvella::menus {

int StepValue(int value, int act, int n)
{
    if (n <= 0)
        return value;
    switch (act) {
    case kActCaption:
        // With n = 6 the caption takes 2 to 3 and 5 to 0; a negative or too large value also
        // restarts at 0.
        return value + 1 >= n || value < 0 ? 0 : value + 1;
    case kActRight:
        // The clamp also repairs a stray value: with n = 6 a stored 9 becomes 5 under either
        // arrow.
        return std::clamp(value + 1, 0, n - 1);
    case kActLeft:
        return std::clamp(value - 1, 0, n - 1);
    default:
        return value;
    }
}

// Each act first steps as StepValue would, then moves on if it landed on s. The result differs
// from s after a step, but a read returns d as it is.
int StepLearn(int s, int d, int act, int n)
{
    if (n < 2)
        return d;
    int next = d;
    switch (act) {
    case kActCaption:
        next = d + 1 > n - 1 ? 0 : d + 1;
        // The second step needs its own wrap: with n = 4, s = 3 and d = 2 the first lands on 3,
        // the second on 0.
        if (next == s)
            next = next + 1 > n - 1 ? 0 : next + 1;
        break;
    case kActRight:
        next = std::min(d + 1, n - 1);
        // With n = 4, s = 2 and d = 1 the arrow jumps to 3. If s is the last language there is
        // nothing beyond it, so n - 2 is taken: for s = 3 and d = 2 the value stays 2.
        if (next == s)
            next = s < n - 1 ? s + 1 : n - 2;
        break;
    case kActLeft:
        next = std::max(d - 1, 0);
        if (next == s)
            next = s > 0 ? s - 1 : 1;
        break;
    default:
        break;
    }
    return next;
}

} // namespace mirvella::menus

namespace mirvella {

using menus::StepValue;

// Steps a setting in place and stores it under key, returning true only on a real change. Reading,
// or pressing an arrow at its end, writes nothing, so callers can hang costly work on the result.
bool Main::MenuSettingStep(int& field, std::string_view key, int act, int n)
{
    const int next = StepValue(field, act, n);
    if (next == field)
        return false;
    field = next;
    SavesSave(key, field, true);
    return true;
}

int Main::MenuSettingsSkin(int act)
{
    if (MenuSettingStep(gameSkin, "skin", act, static_cast<int>(screenSkins.size())))
        MenuCreate(false); // the open panel in the new skin; the list follows when it closes
    return gameSkin;
}

int Main::MenuSettingsScale(int act)
{
    // The layout is redone only when the scale really changed, so merely reading the value costs
    // nothing.
    if (MenuSettingStep(gameScale, "scale", act, menus::kScaleSteps)) {
        ScreenInit();
        MenuAreaUpdate(false);
        ItemsAreaUpdate();
    }
    return gameScale;
}

int Main::MenuSettingsVoice(int act)
{
    // The result is ignored because nothing beyond storing the new value is done here.
    MenuSettingStep(gameVoiceVolume, "voice", act, menus::kVolumeSteps);
    return gameVoiceVolume;
}

int Main::MenuSettingsSound(int act)
{
    MenuSettingStep(gameSoundVolume, "sound", act, menus::kVolumeSteps);
    return gameSoundVolume;
}

int Main::MenuSettingsFMode(int act)
{
    MenuSettingStep(gameIntroMode, "fmode", act, menus::kIntroModes);
    return gameIntroMode;
}

int Main::MenuSettingsDelay(int act)
{
    // The range follows the array's size, while the captions come from kSettingRows; change the
    // two together, since the value is a position in both. The lesson, reverse and repeat handlers
    // depend on the same match.
    MenuSettingStep(gameIntroDelay, "delay", act, static_cast<int>(gameIntroDelayArray.size()));
    return gameIntroDelay;
}

int Main::MenuSettingsLesson(int act)
{
    MenuSettingStep(gameLessonSize, "lesson", act, static_cast<int>(gameLessonSizeArray.size()));
    return gameLessonSize;
}

int Main::MenuSettingsReverse(int act)
{
    MenuSettingStep(gameReverseTask, "reverse", act, static_cast<int>(gameReverseTaskArray.size()));
    return gameReverseTask;
}

int Main::MenuSettingsRepeat(int act)
{
    MenuSettingStep(gameBgRepeat, "repeat", act, static_cast<int>(gameBgRepeatArray.size()));
    return gameBgRepeat;
}

int Main::MenuSettingsAnimation(int act)
{
    // With two values the caption works as a toggle, while the left arrow gives 0 and the right
    // arrow 1.
    MenuSettingStep(gameAnimation, "anim", act, 2);
    return gameAnimation;
}

int Main::MenuSettingsHandle(menus::Setting setting, int act)
{
    using menus::Setting;
    switch (setting) {
    case Setting::Skin:
        return MenuSettingsSkin(act);
    case Setting::Scale:
        return MenuSettingsScale(act);
    case Setting::Voice:
        return MenuSettingsVoice(act);
    case Setting::Sound:
        return MenuSettingsSound(act);
    case Setting::IntroMode:
        return MenuSettingsFMode(act);
    case Setting::IntroDelay:
        return MenuSettingsDelay(act);
    case Setting::LessonSize:
        return MenuSettingsLesson(act);
    case Setting::Reverse:
        return MenuSettingsReverse(act);
    case Setting::Repeat:
        return MenuSettingsRepeat(act);
    case Setting::Animation:
        return MenuSettingsAnimation(act);
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return 0;
}

// The selector steps over positions in userIds, not over the ids, which may have gaps: with ids 3,
// 7 and 9 and user 7, the right arrow goes from position 1 to 2 and selects 9.
int Main::MenuUsersName(int act)
{
    if (userIds.empty()) {
        gameUser = 0;
        return gameUser;
    }
    const auto found = std::find(userIds.begin(), userIds.end(), gameUser);
    // An unknown user counts as position 0, so even a plain read then switches to the first
    // profile, stores it and rebuilds the panel.
    const int k = found == userIds.end() ? 0 : static_cast<int>(found - userIds.begin());
    const int next = StepValue(k, act, static_cast<int>(userIds.size()));
    const int user = userIds[static_cast<size_t>(next)];
    if (user != gameUser) {
        // Set before MenuCreate, so that a read of this handler during the rebuild finds the user
        // current and does not start another rebuild.
        gameUser = user;
        SavesSave("user", gameUser, false);
        MenuCreate(false);
    }
    return gameUser;
}

int Main::MenuLanguagesNative(int act)
{
    const int next = StepValue(gameLangSrc, act, static_cast<int>(gameLangLevels.size()));
    if (next == gameLangSrc)
        return gameLangSrc;
    gameLangSrc = next;
    SavesSave("src", gameLangSrc, true);
    // The two languages must differ, so the learned one gives way: from native 1 and learned 2,
    // the right arrow makes native 2 and learned 0. If native becomes 0, learned becomes 1.
    if (gameLangSrc == gameLangDest) {
        gameLangDest = gameLangSrc == 0 ? 1 : 0;
        SavesSave("dest", gameLangDest, true);
    }
    // The texts are loaded before the panel is rebuilt, or its captions would still be in the
    // previous language.
    InterfaceLoad();
    MenuCreate(false); // both selectors' captions change language
    return gameLangSrc;
}

// StepLearn steps around the native language, so gameLangSrc is never touched here and, unlike in
// MenuLanguagesNative, the panel is not rebuilt.
int Main::MenuLanguagesLearn(int act)
{
    const int next
        = menus::StepLearn(gameLangSrc, gameLangDest, act, static_cast<int>(gameLangLevels.size()));
    if (next != gameLangDest) {
        gameLangDest = next;
        SavesSave("dest", gameLangDest, true);
        InterfaceLoad();
    }
    return gameLangDest;
}

} // namespace mirvella
