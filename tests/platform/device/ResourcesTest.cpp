/*
 * Builds a small resources tree in a temporary folder and checks which file a resource path leads
 * to. A table of paths goes through Exists, FilePath and ReadText, which have to agree on each
 * row, and later tests look at the text that comes back and at the project's own resources folder.
 * Two decoy files lie beside the root, so a path that climbs out would find something real.
 */
#include "platform/device/Resources.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace mirvella::device {
namespace {

namespace fs = std::filesystem;

void Put(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// A resources folder inside a private directory, with a file beside it that no resource path
// may reach.
class ResourcesFixture {
public:
    ResourcesFixture()
    {
        root = base / "resources";
        Put(root / "Languages/0/interface", "Start\n\nSettings\n");
        // Both names exist for language 0 and only the .txt one for language 1, so the two rows
        // together fix the order: the plain name first, then the extension.
        Put(root / "Languages/0/interface.txt", "the file without extension wins\n");
        Put(root / "Languages/1/interface.txt", "Старт\n");
        Put(root / "Languages/2/interface", "\xEF\xBB\xBFInicio\n");
        Put(root / "Sounds/questionok.wav", "RIFF");
        Put(base / "outside", "not a resource");
        // Needed as well as the plain name, since a sound lookup can add .wav to the path it was
        // given.
        Put(base / "outside.wav", "not a resource");
    }

    mirvella::testing::TempDir dir;
    fs::path base = dir.path;
    fs::path root;
};

struct PathCase {
    const char* name;
    std::string path;
    const char* file; // relative to the root; nullptr when the path must give none
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

// The NUL row gives its length, 21 characters plus the NUL and an x, because a plain literal would
// end at the NUL and become a valid path. A leading Resources/ is not part of the file's place
// under the root, so both spellings of a sound lead to the same file.
const PathCase kPaths[] = {
    {"EmptyPath", "", nullptr},
    {"AbsolutePath", "/etc/passwd", nullptr},
    {"ParentOfTheRoot", "../outside", nullptr},
    {"ParentHiddenInside", "Languages/../../outside", nullptr},
    {"ParentAfterTheResourcesPrefix", "Resources/../outside", nullptr},
    {"ParentOfTheSounds", "Resources/Sounds/../../outside", nullptr},
    {"NulByte", std::string("Languages/0/interface\0x", 23), nullptr},
    {"MissingLanguage", "Languages/9/interface", nullptr},
    {"FolderIsNoText", "Languages/0", nullptr},
    {"MissingSound", "Resources/Sounds/levelok", nullptr},
    {"ResourcesPrefixAlone", "Resources/", nullptr},
    {"TextWithoutExtension", "Languages/0/interface", "Languages/0/interface"},
    {"TextWithTxtExtension", "Languages/1/interface", "Languages/1/interface.txt"},
    {"SoundWithoutExtension", "Resources/Sounds/questionok", "Sounds/questionok.wav"},
    {"SoundWithExtension", "Resources/Sounds/questionok.wav", "Sounds/questionok.wav"},
    {"FileUnderTheRootByItsFullName", "Sounds/questionok.wav", "Sounds/questionok.wav"},
};

class ResourcesPathTest : public ::testing::TestWithParam<PathCase> {
protected:
    ResourcesFixture fixture;
};

TEST_P(ResourcesPathTest, MapsThePathInsideTheRootOnly)
{
    const auto& c = GetParam();
    Resources resources(fixture.root);
    auto file = resources.FilePath(c.path);
    EXPECT_EQ(resources.Exists(c.path), c.file != nullptr);
    if (!c.file) {
        // The streamed value is read only when the check fails, which is exactly when there is
        // one.
        EXPECT_FALSE(file.has_value()) << *file;
        EXPECT_FALSE(resources.ReadText(c.path).has_value());
        return;
    }
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(*file, fixture.root / c.file);
}

INSTANTIATE_TEST_SUITE_P(Paths, ResourcesPathTest, ::testing::ValuesIn(kPaths),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResourcesTest, ReadsTheTextAsStored)
{
    ResourcesFixture fixture;
    Resources resources(fixture.root);
    EXPECT_EQ(resources.ReadText("Languages/0/interface"), "Start\n\nSettings\n");
    EXPECT_EQ(resources.ReadText("Languages/1/interface"), "Старт\n");
}

TEST(ResourcesTest, DropsAByteOrderMarkAtTheStart)
{
    ResourcesFixture fixture;
    Resources resources(fixture.root);
    EXPECT_EQ(resources.ReadText("Languages/2/interface"), "Inicio\n");
}

TEST(ResourcesTest, FindsTheProjectsOwnLanguageTextsAndSounds)
{
    // The path is compiled in, so this reads the folder in the source tree and fails when one of
    // these files is moved or renamed, or when a language 10 is added.
    Resources resources(fs::path(MIRVELLA_SOURCE_DIR) / "resources");
    EXPECT_TRUE(resources.Exists("Languages/0/interface"));
    EXPECT_TRUE(resources.Exists("Languages/0/name"));
    EXPECT_FALSE(resources.Exists("Languages/10/interface"));
    for (const char* sound : {"questionok", "questionfail", "levelok"})
        EXPECT_TRUE(resources.Exists(std::string("Resources/Sounds/") + sound)) << sound;
}

} // namespace
} // namespace mirvella::device
