// The profile menus driven as a learner drives them: typing into the forms' fields and pressing
// save, up to five profiles, renaming, deleting, and the forms' answers to bad input.
#include <gtest/gtest.h>

#include <string>

#include "app/controller/InterfaceTexts.h"
#include "platform/store/Credentials.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "tests/app/menus/MenuFixture.h"

namespace mirvella::testing {
namespace {

// Types into the profile forms, saves through MenuUserSave and then checks what reached the
// stores: the list of profile numbers, names and logins in the preferences, passwords in the
// credentials. Keys begin with the profile's number, as in "1_name" or "1_pass". Save builds the
// same stack each time, profiles menu below and form on top, so tests can check whether the form
// closed back to the menu or stayed open with a message. PressMessage answers such a message,
// which is how a deletion gets confirmed.
class ProfileFormTest : public MenuTest {
protected:
    // In the forms, 0 is the name, 1 the login and 2 the password. The lookup goes through the top
    // panel, so the form must be the one on top.
    ui::InputField& Field(int index)
    {
        return *Part(
            Top(), ("Area/ItemsArea/Viewport/Content/Item_" + std::to_string(index)).c_str())
                    .GetInputField();
    }
    // Opens the form over the profiles menu, types the three texts and presses save.
    void Save(int form, const std::string& name, const std::string& login = {},
        const std::string& password = {})
    {
        // Saving a new profile leaves the state at 30, the setup; without this reset a second Save
        // would start from there.
        M().state = 95;
        M().MenuOpen(100, true);
        M().MenuOpen(110, true);
        M().MenuOpen(form, true);
        Field(0).SetValue(name);
        Field(1).SetValue(login);
        Field(2).SetValue(password);
        M().MenuUserSave();
        // Lets the slide of a successful save end, so that callers see the stack in its final
        // form.
        Run(0.5f);
    }
    // Presses the open message's first button that does something.
    void PressMessage()
    {
        // Buttons without an action are skipped. The return right after the call matters, since
        // the action may close the message whose list is being walked.
        for (const auto& action : M().messageActions)
            if (action) {
                action();
                return;
            }
        ADD_FAILURE() << "no message button";
    }
    // Empty until the list is first written, even though profile 0 already exists.
    std::string Uids() { return M().platform.prefs.ReadString("uids", ""); }
};

TEST_F(ProfileFormTest, FiveProfilesCanBeAddedAndASixthIsRefused)
{
    // Profile 0 is there from the start, so four saves, for n from 1 to 4, make five.
    for (int n = 1; n < 5; ++n) {
        Save(111, "Name " + std::to_string(n));
        EXPECT_EQ(M().state, 30) << n; // a new profile goes through the setup
        EXPECT_TRUE(M().menuLayers.empty());
        EXPECT_EQ(M().gameUser, n);
    }
    EXPECT_EQ(Uids(), "0,1,2,3,4");
    EXPECT_EQ(M().platform.prefs.ReadString("4_name", ""), "Name 4");

    M().state = 95;
    M().MenuOpen(110, true);
    const ui::Node& add = Part(Top(), "Area/ItemsArea/Viewport/Content/Item_3");
    EXPECT_EQ(M().menuItems[3].style, M().Skin().menuButtonInactiveStyle);
    const_cast<ui::Node&>(add).GetButton()->Click(); // inert with five
    EXPECT_EQ(M().stateMenu, 110);
    M().MenuRemove();

    Save(111, "Sixth"); // reached anyway: the save refuses and only closes
    EXPECT_EQ(Uids(), "0,1,2,3,4");
    EXPECT_EQ(M().gameUser, 4);
    EXPECT_FALSE(M().platform.prefs.Exists("5_name"));
}

TEST_F(ProfileFormTest, TheEditFormRenamesAndKeepsTheAccount)
{
    // Spaces at both ends are dropped, while the inner space and the accented letters stay. Form
    // 112 edits the current profile, here 0.
    Save(112, "  Zoë Ñ ", "zoe@example.org", "secret");
    EXPECT_EQ(M().platform.prefs.ReadString("0_name", ""), "Zoë Ñ");
    EXPECT_EQ(M().platform.prefs.ReadString("0_login", ""), "zoe@example.org");
    EXPECT_EQ(M().platform.credentials.Read("0_pass").value_or(""), "secret");
    EXPECT_EQ(M().stateMenu, 110); // back on the profiles menu
    M().MenuOpen(112, true);
    EXPECT_EQ(Field(0).Value(), "Zoë Ñ");
    EXPECT_EQ(Field(1).Value(), "zoe@example.org");
    EXPECT_EQ(Field(2).Value(), "secret");
}

TEST_F(ProfileFormTest, TheEditFormStartsEmptyWithoutAStoredAccount)
{
    M().MenuOpen(112, true);
    // The shown number is one above the profile's own, so profile 0 without a stored name gets "
    // 1".
    EXPECT_EQ(Field(0).Value(), M().InterfaceText(89) + " 1");
    EXPECT_EQ(Field(1).Value(), "");
    EXPECT_EQ(Field(2).Value(), "");
}

TEST_F(ProfileFormTest, ProfilesAreDeletedUntilOneIsLeft)
{
    Save(111, "Bea");
    Save(111, "Cid");
    ASSERT_EQ(Uids(), "0,1,2");
    M().state = 95;
    M().MenuOpen(110, true);
    // This only raises the question; the profile is removed when the message's action runs. The
    // current profile is the one deleted: 2 goes first, and 1 becomes current.
    M().UserDelete();
    ASSERT_EQ(M().stateMessage, 1);
    PressMessage();
    EXPECT_EQ(M().stateMessage, 0);
    EXPECT_EQ(Uids(), "0,1");
    EXPECT_FALSE(M().platform.prefs.Exists("2_name"));
    EXPECT_EQ(M().gameUser, 1);
    EXPECT_EQ(M().stateMenu, 110); // the panel shows the shorter list
    EXPECT_EQ(M().menuItems[0].items, (std::vector<int>{0, 1}));
    M().UserDelete();
    PressMessage();
    EXPECT_EQ(Uids(), "0");
    // With a single profile left, the delete entry, item 2, takes the inactive style.
    EXPECT_EQ(M().menuItems[2].style, M().Skin().menuButtonInactiveStyle);
    M().UserDelete(); // the last one: no question, nothing deleted
    EXPECT_EQ(M().stateMessage, 0);
    EXPECT_EQ(Uids(), "0");
}

struct BadInput {
    const char* name;
    std::string profile, login, password;
    int reasonText;
    std::string limit; // what stands for "#" in the reason
};
// The letter is a string because one letter may take several bytes; count is in letters, not
// bytes.
std::string Letters(const std::string& letter, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += letter;
    return out;
}
// The length cases go just past each limit: 16 letters against 15, 45 + 6 = 51 characters of login
// against 50, and 16 of password against 15.
const BadInput kBadInputs[] = {
    {"LoginWithoutAt", "Bea", "bea.example.org", "pw", texts::kLoginNotAnAddress, ""},
    {"LoginWithTwoAts", "Bea", "bea@x@y.org", "pw", texts::kLoginNotAnAddress, ""},
    {"PastedControlInPassword", "Bea", "", "p\x01w", texts::kPasswordCharsRefused, ""},
    {"UnderscoreInTheName", "Be_a", "", "", texts::kNameCharsRefused, ""},
    {"SixteenCyrillicLettersOfName", Letters("\xD0\x96", 16), "", "", texts::kNameTooLong, "15"},
    {"LoginOfFiftyOne", "Bea", std::string(45, 'b') + "@x.org", "", texts::kLoginTooLong, "50"},
    {"PasswordOfSixteen", "Bea", "", std::string(16, 'p'), texts::kPasswordTooLong, "15"},
    {"PastedPasswordPastTheFieldsCapacity", "Bea", "", std::string(300, 'p'),
        texts::kPasswordTooLong, "15"},
};
class BadInputTest : public ProfileFormTest, public ::testing::WithParamInterface<BadInput> { };

TEST_P(BadInputTest, IsRefusedWithItsReasonAndNothingStored)
{
    const BadInput& c = GetParam();
    // Each language needs its own reason text, with a "#" in it wherever a limit is to be filled
    // in.
    for (int language = 0; language < 5; ++language) {
        SCOPED_TRACE(language);
        M().gameLangSrc = language;
        M().InterfaceLoad();
        Save(111, c.profile, c.login, c.password);
        ASSERT_EQ(M().stateMessage, 1);
        std::string reason = M().InterfaceText(c.reasonText);
        ASSERT_FALSE(reason.empty());
        if (!c.limit.empty()) {
            ASSERT_NE(reason.find('#'), std::string::npos);
            reason.replace(reason.find('#'), 1, c.limit);
        }
        EXPECT_EQ(M().messageTexts[0], reason);
        EXPECT_EQ(M().stateMenu, 111); // the form stays open with its texts
        // The password field keeps at most 100 characters: 300 pasted ones become 100, still over
        // the limit of 15, and shorter ones stay whole.
        EXPECT_EQ(Field(2).Value(), c.password.substr(0, 100));
        EXPECT_EQ(Uids(), "");
        EXPECT_FALSE(M().platform.prefs.Exists("1_name"));
        EXPECT_FALSE(M().platform.credentials.Exists("1_pass"));
        // Message and form are still open after a refusal, so both are cleared before the next
        // language builds its stack.
        M().MessageOff();
        M().MenuRemove();
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, BadInputTest, ::testing::ValuesIn(kBadInputs),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileFormTest, TextsAtTheirLimitAreStoredWhole)
{
    // These 15 letters take 30 bytes, so a limit counted in bytes would refuse them. The login
    // below has 44 + 6 = 50 characters, exactly its limit.
    const std::string name = Letters("\xD0\x96", 15); // fifteen letters, two bytes each
    const std::string login = std::string(44, 'z') + "@x.org";
    Save(111, name, login, std::string(15, 'p'));
    EXPECT_EQ(M().stateMessage, 0);
    EXPECT_EQ(M().platform.prefs.ReadString("1_name", ""), name);
    EXPECT_EQ(M().platform.prefs.ReadString("1_login", ""), login);
    EXPECT_EQ(M().platform.credentials.Read("1_pass").value_or(""), std::string(15, 'p'));
}

// Three spaces trim to nothing. The profile is still created, but no name is stored, so profile 1
// is shown as the numbered name ending in " 2".
TEST_F(ProfileFormTest, AnEmptyNameFallsBackToTheNumberedOne)
{
    Save(111, "   ");
    EXPECT_EQ(Uids(), "0,1");
    EXPECT_FALSE(M().platform.prefs.Exists("1_name"));
    EXPECT_EQ(M().UserDisplayName(1), M().InterfaceText(89) + " 2");
}

TEST_F(ProfileFormTest, ALoginOfAnotherProfileLeavesNoNewProfileBehind)
{
    // Profile 0 already holds this login, so the save for profile 1 must be refused with neither
    // the list nor a name written.
    M().platform.prefs.WriteString("0_login", "ana@example.org");
    Save(111, "Bea", "ana@example.org", "pw");
    EXPECT_EQ(M().stateMessage, 1);
    EXPECT_EQ(M().messageTexts[0], M().InterfaceText(166));
    EXPECT_EQ(M().stateMenu, 111); // the form stays open
    EXPECT_EQ(Uids(), "");
    EXPECT_FALSE(M().platform.prefs.Exists("1_name"));
}

} // namespace
} // namespace mirvella::testing
