/*
 * Follows profiles through listing, adding, deleting and saving, and through the conversion of old
 * records at start-up. The list of ids, the current id and the stored copies of both must change
 * together, and a profile's other keys carry its id as a prefix. Passwords go to the credential
 * store and never to the preferences. Several operations act on the current profile, so tests
 * select it first.
 */
#include "app/controller/Main.h"

#include "app/persistence/Keys.h"
#include "tests/app/controller/MainFixture.h"

namespace mirvella::testing {
namespace {

struct UserIdsCase {
    const char* name;
    std::string text;
    std::vector<int> ids;
};

void PrintTo(const UserIdsCase& c, std::ostream* os)
{
    *os << c.name;
}

// An item counts only if it consists of digits alone. One bad item is dropped and the rest of the
// list is kept, but a blank spoils the item it touches, so both items of the fourth case are lost.
const UserIdsCase kUserIdsCases[] = {
    {"EmptyGivesNone", "", {}},
    {"LettersAreSkipped", "0,abc,2", {0, 2}},
    {"NegativeIdsAreSkipped", "-1,4", {4}},
    {"BlanksAreNotDigits", " 1,2 ", {}},
    {"EmptyItemsAreSkipped", "1,,3,", {1, 3}},
    {"TrailingLettersAreSkipped", "5x,6", {6}},
    {"PlainList", "0,1,3", {0, 1, 3}},
};

class UserIdsTest : public ::testing::TestWithParam<UserIdsCase> { };
TEST_P(UserIdsTest, ParsesTheProfileList)
{
    EXPECT_EQ(persistence::ParseUserIds(GetParam().text), GetParam().ids);
}
INSTANTIATE_TEST_SUITE_P(Profiles, UserIdsTest, ::testing::ValuesIn(kUserIdsCases),
    [](const auto& info) { return std::string(info.param.name); });

class ProfilesTest : public MainTest {
protected:
    // Profiles 0, 1, 2 as the app would have made them, with `current` current.
    void ThreeProfiles(int current)
    {
        Started();
        // The list must be loaded before adding, because a new id is the last listed one plus one.
        // From a list of just 0 the two additions give 1 and 2.
        main->UsersLoad();
        main->UserAdd();
        main->UserAdd();
        // Adding makes the new profile current, so the wanted one is set again, both in memory and
        // in the preferences.
        main->gameUser = current;
        prefs->WriteInt("user", current);
    }
};

TEST_F(ProfilesTest, MissingProfileListIsTheCurrentProfile)
{
    // No list is stored here, so the current id alone becomes the list.
    main->gameUser = 3;
    main->UsersLoad();
    EXPECT_EQ(main->userIds, (std::vector<int>{3}));
}

TEST_F(ProfilesTest, AddingGivesTheLastIdPlusOneAndMakesItCurrent)
{
    ThreeProfiles(0);
    EXPECT_EQ(main->userIds, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(prefs->ReadString("uids", ""), "0,1,2");
    main->UserAdd();
    EXPECT_EQ(main->gameUser, 3);
    EXPECT_EQ(prefs->ReadInt("user", -1), 3);
}

TEST_F(ProfilesTest, DeletingTheLastProfileSelectsThePreviousAndItsIdIsGivenAgain)
{
    ThreeProfiles(2);
    main->UserDeleteOk();
    EXPECT_EQ(main->gameUser, 1);
    EXPECT_EQ(prefs->ReadInt("user", -1), 1);
    EXPECT_EQ(prefs->ReadString("uids", ""), "0,1");
    // With 2 gone the last id is 1, so 2 is given again. This is why deletion has to clear the
    // keys of a profile: a later one with the same id would inherit them.
    main->UserAdd();
    EXPECT_EQ(main->gameUser, 2);
}

TEST_F(ProfilesTest, DeletingAMiddleProfileSelectsTheOneThatTakesItsPlace)
{
    ThreeProfiles(1);
    main->UserDeleteOk();
    // The position in the list is kept, not the id: index 1 held 1 and now holds 2.
    EXPECT_EQ(main->gameUser, 2);
    EXPECT_EQ(prefs->ReadString("uids", ""), "0,2");
}

TEST_F(ProfilesTest, TheOnlyProfileIsNotDeleted)
{
    Started();
    main->UsersLoad();
    prefs->WriteInt("0_scale", 4);
    EXPECT_FALSE(main->UserDeleteQuestion());
    // The question is already refused, but the deletion is called anyway to show that it guards
    // the last profile itself.
    main->UserDeleteOk();
    EXPECT_EQ(prefs->ReadInt("0_scale", 0), 4);
    EXPECT_EQ(main->userIds, (std::vector<int>{0}));
}

TEST_F(ProfilesTest, DeletionRemovesEveryKeyOfTheProfileAndNothingOfOthers)
{
    ThreeProfiles(1);
    for (std::string_view name : persistence::kPersonalKeys) {
        prefs->WriteInt(persistence::PersonalKey(1, name), 1);
        prefs->WriteInt(persistence::PersonalKey(0, name), 1);
    }
    ASSERT_TRUE(credentials->Write("1_pass", "secret"));
    // Languages 1 to 3 stay empty, so the deletion must go on past a language without levels to
    // reach language 4.
    for (int lang : {0, 4}) {
        for (int section : {0, 1}) {
            prefs->WriteString(persistence::FavKey(1, lang, section), "3=");
            for (int level = 0; level < 3; ++level) {
                std::string key = Key(section * 1000 + level, lang, 1);
                // An empty string still counts as a present level, as deletion goes by whether the
                // key exists and not by its content.
                prefs->WriteString(key, "");
                prefs->WriteInt(persistence::IterKey(key), 1);
                prefs->WriteInt(persistence::StateKey(key), 2);
                prefs->WriteString(persistence::UnreadableKey(key), "junk");
            }
        }
    }
    prefs->WriteString(Key(0, 0, 0), "");
    prefs->WriteString(Key(5, 0, 1), ""); // behind a gap: deletion never reaches it

    main->UserDeleteOk();

    std::vector<std::string> left;
    for (const auto& entry : prefs->List())
        if (entry.key.rfind("1_", 0) == 0)
            left.push_back(entry.key);
    EXPECT_EQ(left, (std::vector<std::string>{Key(5, 0, 1)}));
    EXPECT_FALSE(credentials->Exists("1_pass"));
    EXPECT_TRUE(prefs->Exists("0_scale"));
    EXPECT_TRUE(prefs->Exists(Key(0, 0, 0)));
}

TEST_F(ProfilesTest, DeleteQuestionQuotesTheNameOrTheNumberedDefault)
{
    WriteFile(dir / "resources/Languages/0/interface", [] {
        std::string text;
        // Interface texts are found by line number, counted from 1. The filler lines are all
        // different, so a text taken from the wrong line shows in the result.
        for (int k = 1; k <= 120; ++k)
            text += k == 89 ? "Learner\n"
                : k == 96   ? "Delete # for good?\n"
                            : "t" + std::to_string(k) + "\n";
        return text;
    }());
    ThreeProfiles(0);
    main->InterfaceLoad();
    // The quoted name replaces the # sign. A profile without a name gets the default word and a
    // number from 1, so id 0 is shown as 1.
    EXPECT_EQ(main->UserDeleteQuestion(), "Delete \"Learner 1\" for good?");
    prefs->WriteString("0_name", "Ana");
    EXPECT_EQ(main->UserDeleteQuestion(), "Delete \"Ana\" for good?");
}

TEST_F(ProfilesTest, SaveStoresNameLoginAndThePasswordOnlyInTheCredentialStore)
{
    ThreeProfiles(1);
    EXPECT_EQ(main->UserSave(false, "Ana", "ana@example.org", "pw-123"), UserSaveResult::Saved);
    EXPECT_EQ(prefs->ReadString("1_name", ""), "Ana");
    EXPECT_EQ(prefs->ReadString("1_login", ""), "ana@example.org");
    EXPECT_EQ(credentials->Read("1_pass"), "pw-123");
    // Searches the text of every preference, so the password is found even under an unexpected
    // key.
    for (const auto& entry : prefs->List())
        EXPECT_EQ(entry.text.find("pw-123"), std::string::npos) << entry.key;

    // Saving empty fields removes their keys rather than storing empty text, and the password
    // leaves the credential store too.
    EXPECT_EQ(main->UserSave(false, "", "", ""), UserSaveResult::Saved);
    EXPECT_FALSE(prefs->Exists("1_name"));
    EXPECT_FALSE(prefs->Exists("1_login"));
    EXPECT_FALSE(credentials->Exists("1_pass"));
}

TEST_F(ProfilesTest, ALoginOfAnotherProfileIsRefusedAndOnlyTheNameIsStored)
{
    ThreeProfiles(2);
    prefs->WriteString("0_login", "ana");
    // The name is stored before the login is refused, so this result does not mean that nothing
    // was saved. Login and password are left out together.
    EXPECT_EQ(main->UserSave(false, "Bea", "ana", "pw"), UserSaveResult::LoginTaken);
    EXPECT_EQ(prefs->ReadString("2_name", ""), "Bea");
    EXPECT_FALSE(prefs->Exists("2_login"));
    EXPECT_FALSE(credentials->Exists("2_pass"));
}

TEST_F(ProfilesTest, TheProfilesOwnLoginIsNotAConflict)
{
    ThreeProfiles(2);
    // The search for a taken login has to skip the current profile, or saving it twice would fail.
    prefs->WriteString("2_login", "bea");
    EXPECT_EQ(main->UserSave(false, "Bea", "bea", "pw"), UserSaveResult::Saved);
}

TEST_F(ProfilesTest, AddMenuCreatesAProfileUntilFiveExist)
{
    ThreeProfiles(0);
    EXPECT_EQ(main->UserSave(true, "Four", "", ""), UserSaveResult::Saved);
    EXPECT_EQ(main->gameUser, 3);
    EXPECT_EQ(prefs->ReadString("3_name", ""), "Four");
    EXPECT_EQ(main->UserSave(true, "Five", "", ""), UserSaveResult::Saved);
    // The limit is checked before anything is created, so neither the sixth id nor its name is
    // stored.
    EXPECT_EQ(main->UserSave(true, "Six", "", ""), UserSaveResult::Closed);
    EXPECT_EQ(main->userIds.size(), 5u);
    EXPECT_FALSE(prefs->Exists("5_name"));
}

TEST_F(ProfilesTest, AddingResetsTheMenuSnapshotThatNamesTheNewId)
{
    ThreeProfiles(0);
    // The next id after 0, 1 and 2 is 3, the value the snapshot already holds. Without the reset
    // to -1 the new profile would look like the one in the snapshot.
    main->menuSettingsPrimary = {3};
    main->UserAdd();
    EXPECT_EQ(main->menuSettingsPrimary[0], -1);
}

TEST_F(ProfilesTest, ConversionVisitsTheListedProfilesUpToTheFirstGap)
{
    // All old data is written before Started, which runs the conversion. Profile 1 is missing from
    // the list, so its records must stay in the old form although they are there.
    prefs->WriteString("uids", "0,abc,2");
    phraseState old;
    old.questionIter = 3;
    old.learn = {(300000000 - 4000) * 2 + 1};
    std::string oldText = codec::ObjectToString(std::vector<phraseState>{old});
    for (int user : {0, 1, 2}) {
        prefs->WriteString(Key(0, 0, user), oldText);
        prefs->WriteString(Key(2, 0, user), oldText); // level 1 missing: never visited
    }
    // Nothing is stored for section 1 in languages 0 to 2, so the gap that ends a walk is one
    // between levels, not between languages.
    prefs->WriteString(Key(1000, 3, 2), oldText); // section 1, language 3
    Started();

    EXPECT_EQ(StoredRecords(Key(0, 0, 0)).size(), 1u);
    EXPECT_EQ(StoredRecords(Key(0, 0, 2)).size(), 1u);
    EXPECT_EQ(StoredRecords(Key(1000, 3, 2)).size(), 1u);
    // The lowest bit is the flag carried over from the old entry, and the rest is the step of age:
    // 1 * 2 + 1 = 3.
    EXPECT_EQ(StoredRecords(Key(0, 0, 2))[0].learn, (std::vector<uint8_t>{3}));
    EXPECT_EQ(prefs->ReadString(Key(0, 0, 1), ""), oldText);
    EXPECT_EQ(prefs->ReadString(Key(2, 0, 0), ""), oldText);
}

} // namespace
} // namespace mirvella::testing
