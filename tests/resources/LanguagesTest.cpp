// Checks the shipped language resources the way a translator's mistakes would break them: a lost
// or doubled line shifts every later text, a dropped "#" loses a number, a wrong count of plural
// forms picks the wrong word, a stale button name in a hint sends the learner looking for a
// button that is not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/Fields.h"
#include "platform/text/Unicode.h"

namespace {

namespace fs = std::filesystem;

// Reads the language folders from the source tree and checks them by number, with folder 0 as the
// English reference. A text has no key but its line position, so the files are compared line by
// line, and text numbers start at 1 while the lists start at 0. RuleOf picks a rule from the text
// number, and CheckPlaceholders applies it to the English and translated lines. That checker is
// first tried on made-up texts, then the parameterized tests run once for each language.
const fs::path kLanguages = fs::path(MIRVELLA_SOURCE_DIR) / "resources" / "Languages";
// Also sets the range of the parameterized tests and the number of lines each name file must have,
// so a new language changes all of these together.
constexpr int kShippedLanguages = 5;  // English, Russian, Spanish, German, French
// Also guards the hint test, which reads texts by fixed number up to 151.
constexpr int kHighestUsedText = 193; // the highest interface text the app shows

// Returns nullopt when the file cannot be opened, but an empty string for an empty file. Binary
// mode keeps carriage returns, which a later test looks for.
std::optional<std::string> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    // With an empty file this sets the fail bit of `out`, yet str() still returns an empty string.
    out << in.rdbuf();
    return out.str();
}

// The app's own reading: carriage returns dropped, split at line feeds.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            // Blank lines are kept: "a\n\nb" gives "a", "" and "b".
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Keeps a last line that has no line feed. A text ending in a line feed gets no extra empty
    // entry: "a\n" gives just "a".
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Counts bytes, which is exact for "#": in UTF-8 an ASCII byte never occurs inside a longer
// character.
long Count(std::string_view text, char c)
{
    return std::count(text.begin(), text.end(), c);
}

// Interface text k is entry k - 1 here: entry 0 of the app's list comes from the name file.
std::vector<std::string> InterfaceTexts(int language)
{
    auto text = ReadFile(kLanguages / std::to_string(language) / "interface");
    // A missing file looks like a language without texts, which the tests then report as a wrong
    // size.
    if (!text)
        return {};
    std::vector<std::string> texts;
    // A blank line takes no number, so the texts after it keep counting from the last real one.
    // The file test refuses blank lines separately.
    for (auto& line : SplitLines(*text))
        if (!line.empty())
            texts.push_back(line);
    return texts;
}

// How the app uses "|" in a text decides how many forms a translation may have.
enum class FormRule {
    SameAsEnglish,   // "|" is a separator the app splits at: the pieces must match English
    NounPlural,      // texts 168, 169: "one|other" or "one|many|few"
    LevelCountForms, // texts 72, 75, 76, 78: one text, or "other|few" for counts ending in 2-4
};

// Takes the text number, starting at 1, not the list index.
FormRule RuleOf(int index)
{
    switch (index) {
    case 168:
    case 169:
        return FormRule::NounPlural;
    case 72:
    case 75:
    case 76:
    case 78:
        return FormRule::LevelCountForms;
    default:
        return FormRule::SameAsEnglish;
    }
}

// Returns an empty string when the translation keeps the English text's placeholders, else
// what is wrong with it.
std::string CheckPlaceholders(FormRule rule, const std::string& english, const std::string& other)
{
    auto englishForms = mirvella::text::SplitAt(english, '|');
    auto forms = mirvella::text::SplitAt(other, '|');
    // Comes before the rules because it holds for all of them: "a|" splits into "a" and "", and
    // the empty second piece is refused.
    for (auto& form : forms)
        if (form.empty())
            return "has an empty form";
    switch (rule) {
    case FormRule::NounPlural:
        // The number of forms depends on the target language, so it is not compared with English:
        // "word|words" may become "слово|слов|слова".
        if (forms.size() < 2 || forms.size() > 3)
            return "needs two or three plural forms, has " + std::to_string(forms.size());
        for (auto& form : forms)
            if (Count(form, '#') != 0)
                return "a plural form holds \"#\"";
        return "";
    case FormRule::LevelCountForms:
        if (forms.size() > 2)
            return "has more than two forms";
        // Every form is held against the first English form, as English may have only one. In
        // "Тест: # уровней|Тест: уровня" the second form has 0 marks against 1 and is refused.
        for (auto& form : forms)
            if (Count(form, '#') != Count(englishForms[0], '#'))
                return "a form does not keep the \"#\" of English";
        return "";
    case FormRule::SameAsEnglish:
        // Must come before the loop, which uses one index for both lists.
        if (forms.size() != englishForms.size())
            return "has " + std::to_string(forms.size()) + " \"|\" pieces, English "
                + std::to_string(englishForms.size());
        // Counted piece by piece, since a total would miss a mark that moved: "a #|b" and "a|b #"
        // both hold one, but neither piece matches.
        for (size_t i = 0; i < forms.size(); ++i)
            if (Count(forms[i], '#') != Count(englishForms[i], '#'))
                return "piece " + std::to_string(i) + " does not keep the \"#\" of English";
        return "";
    }
    // Reached only by a value outside the enumerators. With no default case above, a compiler can
    // still warn about a new rule that is not handled.
    return "unknown rule";
}

// The checker itself, on small made-up texts: it must catch what it is there to catch.
struct PlaceholderCase {
    const char* name;
    FormRule rule;
    const char* english;
    const char* other;
    bool isAccepted;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const PlaceholderCase& c, std::ostream* os)
{
    *os << c.name;
}

// Every refusal except "unknown rule" has a case here. Most refused texts break one rule only: "#
// a|# b|# c" keeps its marks, so just the number of forms can refuse it.
const PlaceholderCase kPlaceholderCases[] = {
    {"DroppedHashIsRefused", FormRule::SameAsEnglish, "Delete #?", "Supprimer ?", false},
    {"DoubledHashIsRefused", FormRule::SameAsEnglish, "Delete #?", "# löschen #?", false},
    {"MissingPieceIsRefused", FormRule::SameAsEnglish, "a|b|c", "a|b", false},
    {"EmptyPieceIsRefused", FormRule::SameAsEnglish, "a|b", "a|", false},
    {"SinglePluralFormIsRefused", FormRule::NounPlural, "word|words", "слово", false},
    {"FourPluralFormsAreRefused", FormRule::NounPlural, "word|words", "a|b|c|d", false},
    {"HashInPluralFormIsRefused", FormRule::NounPlural, "word|words", "# слово|слов|слова", false},
    {"LevelFormWithoutHashIsRefused", FormRule::LevelCountForms, "Test: # levels",
        "Тест: # уровней|Тест: уровня", false},
    {"ThreeLevelFormsAreRefused", FormRule::LevelCountForms, "Test: # levels", "# a|# b|# c",
        false},
    {"SameHashesAreAccepted", FormRule::SameAsEnglish, "Delete #?", "¿Eliminar #?", true},
    {"ThreePluralFormsAreAccepted", FormRule::NounPlural, "word|words", "слово|слов|слова", true},
    {"TwoLevelFormsAreAccepted", FormRule::LevelCountForms, "Test: # levels",
        "Тест: # уровней|Тест: # уровня", true},
    {"OneLevelFormIsAccepted", FormRule::LevelCountForms, "Test: # levels", "Test : # niveaux",
        true},
};

class PlaceholderCheckTest : public ::testing::TestWithParam<PlaceholderCase> { };

TEST_P(PlaceholderCheckTest, JudgesTheTranslation)
{
    const auto& c = GetParam();
    // Compares acceptance only; the wording of the message is not tested.
    EXPECT_EQ(CheckPlaceholders(c.rule, c.english, c.other).empty(), c.isAccepted);
}

INSTANTIATE_TEST_SUITE_P(Languages, PlaceholderCheckTest, ::testing::ValuesIn(kPlaceholderCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LanguagesTest, FoldersAreNumberedWithoutGapsAndHoldTheirThreeFiles)
{
    int count = 0;
    // Stops at the first missing number, so with folders 0 to 4 and 6 the count is 5.
    while (fs::exists(kLanguages / std::to_string(count) / "interface"))
        ++count;
    EXPECT_EQ(count, kShippedLanguages);
    for (int n = 0; n < count; ++n)
        for (const char* file : {"interface", "name", "voice"})
            EXPECT_TRUE(fs::is_regular_file(kLanguages / std::to_string(n) / file))
                << "language " << n << " has no " << file;
    // A folder past a gap would silently never be counted.
    for (const auto& entry : fs::directory_iterator(kLanguages)) {
        if (!entry.is_directory())
            continue;
        const std::string name = entry.path().filename().string();
        // Folders with other characters in their names are ignored, and stoi gets digits only. In
        // the example of 0 to 4 and 6, "6" is not below 5 and is reported.
        if (name.find_first_not_of("0123456789") == std::string::npos) {
            EXPECT_LT(std::stoi(name), count) << "folder " << name << " lies past a gap";
        }
    }
}

class LanguageFilesTest : public ::testing::TestWithParam<int> { };

TEST_P(LanguageFilesTest, FilesAreCleanUtf8WithoutBlankOrPaddedLines)
{
    const int language = GetParam();
    for (const char* file : {"interface", "name", "voice"}) {
        auto text = ReadFile(kLanguages / std::to_string(language) / file);
        // Stops the test here, because the lines below dereference the optional.
        ASSERT_TRUE(text) << file;
        EXPECT_EQ(mirvella::text::FirstInvalidUtf8(*text), std::string_view::npos) << file;
        // Searches the raw text, since SplitLines drops carriage returns.
        EXPECT_EQ(text->find('\r'), std::string::npos) << file << " has carriage returns";
        // Has to stop the test: back() on an empty string is undefined.
        ASSERT_FALSE(text->empty()) << file;
        EXPECT_EQ(text->back(), '\n') << file << " lacks its final line feed";
        auto lines = SplitLines(*text);
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto& line = lines[i];
            EXPECT_FALSE(line.empty()) << file << " line " << i + 1 << " is blank";
            // The check above does not stop the test, and front() and back() need at least one
            // character.
            if (line.empty())
                continue;
            EXPECT_NE(line.front(), ' ') << file << " line " << i + 1 << " starts with a blank";
            EXPECT_NE(line.back(), ' ') << file << " line " << i + 1 << " ends with a blank";
            EXPECT_EQ(line.find('\t'), std::string::npos) << file << " line " << i + 1;
        }
    }
}

TEST_P(LanguageFilesTest, HasEveryTextTheAppShows)
{
    const int language = GetParam();
    auto english = InterfaceTexts(0);
    auto texts = InterfaceTexts(language);
    EXPECT_EQ(texts.size(), english.size());
    // For language 0 the comparison above is English with itself, so this lower limit is what
    // really checks it.
    EXPECT_GE(texts.size(), static_cast<size_t>(kHighestUsedText));
}

TEST_P(LanguageFilesTest, KeepsThePlaceholdersOfEnglish)
{
    const int language = GetParam();
    auto english = InterfaceTexts(0);
    auto texts = InterfaceTexts(language);
    // Lists of different length would put `english[i]` out of range or pair unrelated texts, so
    // the test stops.
    ASSERT_EQ(texts.size(), english.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        // English is also run against itself, which still checks its own plural forms.
        auto problem = CheckPlaceholders(RuleOf(index), english[i], texts[i]);
        EXPECT_TRUE(problem.empty()) << "text " << index << " \"" << texts[i] << "\" " << problem;
    }
}

TEST_P(LanguageFilesTest, HintsQuoteTheButtonsTheyName)
{
    auto texts = InterfaceTexts(GetParam());
    ASSERT_GE(texts.size(), static_cast<size_t>(kHighestUsedText));
    // Turns a text number into a list index and returns a copy. The size check above keeps every
    // number used here in range.
    auto text = [&](int index) { return texts[index - 1]; };
    const std::string knowIt = text(67);  // intro: marks the phrase known
    const std::string dontKnow = text(5); // other modes: reveals the answer
    // The label must occur in the hint exactly, including upper and lower case.
    for (int hint : {134, 151})
        EXPECT_NE(text(hint).find(knowIt), std::string::npos)
            << "text " << hint << " should name \"" << knowIt << "\"";
    EXPECT_NE(text(137).find(dontKnow), std::string::npos)
        << "text 137 should name \"" << dontKnow << "\"";
}

TEST_P(LanguageFilesTest, NameFileHasOneNamePerLanguage)
{
    const int language = GetParam();
    auto text = ReadFile(kLanguages / std::to_string(language) / "name");
    ASSERT_TRUE(text);
    auto lines = SplitLines(*text);
    EXPECT_EQ(lines.size(), static_cast<size_t>(kShippedLanguages));
}

TEST_P(LanguageFilesTest, LanguageNamesInThisLanguageAreDistinct)
{
    // The language menu lists line `language` of every name file: two equal captions would
    // make two languages impossible to tell apart.
    const int language = GetParam();
    std::set<std::string> seen;
    for (int n = 0; n < kShippedLanguages; ++n) {
        auto text = ReadFile(kLanguages / std::to_string(n) / "name");
        ASSERT_TRUE(text);
        auto lines = SplitLines(*text);
        // Guards the index below: language 4 needs at least five lines.
        ASSERT_GT(lines.size(), static_cast<size_t>(language));
        // insert reports false in `second` when the name is already in the set.
        EXPECT_TRUE(seen.insert(lines[language]).second) << "\"" << lines[language] << "\" twice";
    }
}

// Returns the first candidate that has a "lang" folder, or nullopt when none has. The environment
// variable comes first, and the usual Linux folders still follow if it leads nowhere.
std::optional<fs::path> EspeakData()
{
    std::vector<fs::path> candidates;
    // The variable is taken as the parent of "espeak-ng-data", not as that folder itself.
    if (const char* env = std::getenv("ESPEAK_DATA_PATH"))
        candidates.push_back(fs::path(env) / "espeak-ng-data");
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib",
             "/usr/share", "/usr/local/share"})
        candidates.push_back(fs::path(dir) / "espeak-ng-data");
    for (auto& c : candidates)
        if (fs::is_directory(c / "lang"))
            return c;
    return std::nullopt;
}

TEST_P(LanguageFilesTest, VoiceIsAnInstalledEspeakVoice)
{
    auto data = EspeakData();
    // A machine without the data skips the test, so a wrong voice goes unnoticed there.
    if (!data)
        GTEST_SKIP() << "espeak-ng data is not installed";
    auto text = ReadFile(kLanguages / std::to_string(GetParam()) / "voice");
    ASSERT_TRUE(text);
    auto lines = SplitLines(*text);
    ASSERT_EQ(lines.size(), 1u);
    const std::string voice = lines[0];
    bool found = false;
    // Searches the subfolders too and compares the file name alone, so the voice file holds a bare
    // name without a folder.
    for (const auto& entry : fs::recursive_directory_iterator(*data / "lang"))
        if (entry.is_regular_file() && entry.path().filename() == voice)
            found = true;
    EXPECT_TRUE(found) << "no voice \"" << voice << "\" under " << (*data / "lang");
    // The dictionary is a separate file directly under the data folder: a voice "de" needs
    // "de_dict".
    EXPECT_TRUE(fs::exists(*data / (voice + "_dict"))) << "no dictionary for \"" << voice << "\"";
}

// Range leaves out its end, so the parameters are 0 to 4 and the names Language0 to Language4.
INSTANTIATE_TEST_SUITE_P(Languages, LanguageFilesTest, ::testing::Range(0, kShippedLanguages),
    [](const auto& info) { return "Language" + std::to_string(info.param); });

} // namespace
