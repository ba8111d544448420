/*
 * Checks zip wrapping and unwrapping against itself and against two independent implementations,
 * Info-ZIP and Python's zipfile. Archives go through files in a temporary directory to the
 * external programs, whose exit status and standard output are compared with the original bytes.
 * The refusal tests start from damaged, foreign or oversized archives and expect no value back.
 * Running the whole suite needs a POSIX shell with zip, unzip and python3 on the path.
 */
#include "platform/codec/Zip.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace mirvella::codec {
namespace {

namespace fs = std::filesystem;
using mirvella::testing::TempDir;

// A string literal converts to a view that ends at its first NUL, so content with zero bytes must
// come in as a std::string of explicit length.
std::vector<uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

void WriteFile(const fs::path& file, std::span<const uint8_t> data)
{
    std::ofstream out(file, std::ios::binary);
    out.write(
        reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::vector<uint8_t> ReadFile(const fs::path& file)
{
    // A file that cannot be opened reads as an empty vector, which the comparisons then see as
    // wrong content.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a shell command; returns its exit status and puts its standard output into outBytes.
int RunCommand(const std::string& command, std::vector<uint8_t>& outBytes)
{
    outBytes.clear();
    // The command goes through the shell, so callers put paths in single quotes. Only standard
    // output is captured; error messages go to the test's own error stream.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char chunk[65536];
    size_t got = 0;
    // The pipe is drained before pclose, because a child with more output than the pipe holds
    // would otherwise never finish.
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        outBytes.insert(outBytes.end(), chunk, chunk + got);
    int status = ::pclose(pipe);
    // A child ended by a signal has no exit status and gives -1, so callers that expect 0 fail in
    // that case too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes a Python script to dir/name and runs it with one argument; as RunCommand.
int RunPython(const fs::path& dir, const std::string& name, std::string_view script,
    const std::string& argument, std::vector<uint8_t>& outBytes)
{
    WriteFile(dir / name, Bytes(script));
    return RunCommand("python3 '" + (dir / name).string() + "' '" + argument + "'", outBytes);
}

std::vector<uint8_t> RandomBytes(size_t size, unsigned seed)
{
    // The standard fixes the sequence of mt19937, so a seed gives the same bytes on every run and
    // platform.
    std::mt19937 random(seed);
    std::vector<uint8_t> data(size);
    for (auto& b : data)
        b = static_cast<uint8_t>(random());
    return data;
}

// Text that compresses well, like a serialized level.
std::vector<uint8_t> TextBytes(size_t size)
{
    std::string text;
    // The number appended in each round varies, so the text is repetitive without being one
    // repeated block. The last round may overshoot, and the resize below cuts it to the exact
    // size.
    while (text.size() < size)
        text += "AAEAAAD/////AQAAAAAAAAAMAgAAAA" + std::to_string(text.size() % 977);
    text.resize(size);
    return Bytes(text);
}

// Overwrites four bytes in place, lowest first: 100 becomes 64 00 00 00 in hexadecimal. The vector
// must already reach at + 4.
void PutLe32(std::vector<uint8_t>& data, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        data[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Gives the offset of the first match or npos. Signature bytes must stay below 0x80, since a
// signed char above that would not compare equal to the unsigned byte.
size_t Find(const std::vector<uint8_t>& data, std::string_view signature)
{
    auto it = std::search(data.begin(), data.end(), signature.begin(), signature.end());
    return it == data.end() ? std::string::npos : static_cast<size_t>(it - data.begin());
}

struct RoundTripCase {
    const char* name;
    std::vector<uint8_t> data;
};

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

// The two largest cases exceed the 65536-byte buffer of RunCommand, so their output arrives in
// several reads. Random bytes leave deflate nothing to shrink.
const RoundTripCase kRoundTrips[] = {
    {"Empty", {}},
    {"OneByte", {0x2A}},
    {"PackedLevel", TextBytes(5000)},
    {"Incompressible", RandomBytes(100000, 1)},
    {"LargerThanOneReadChunk", TextBytes(200000)},
};

class ZipRoundTripTest : public ::testing::TestWithParam<RoundTripCase> { };

TEST_P(ZipRoundTripTest, UnzipGivesBackWhatZipWrapped)
{
    auto archive = Zip(GetParam().data);
    ASSERT_TRUE(archive.has_value());
    auto back = Unzip(*archive);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, GetParam().data);
}

TEST_P(ZipRoundTripTest, InfoZipUnzipReadsTheArchive)
{
    TempDir dir;
    auto archive = Zip(GetParam().data);
    ASSERT_TRUE(archive.has_value());
    WriteFile(dir.path / "level.zip", *archive);
    std::vector<uint8_t> out;
    // With -p, unzip writes only the content of the named entry to standard output, so the bytes
    // compare directly. A wrong entry name makes it exit with a nonzero status.
    ASSERT_EQ(
        RunCommand("unzip -p '" + (dir.path / "level.zip").string() + "' packed.dat", out), 0);
    EXPECT_EQ(out, GetParam().data);
}

TEST_P(ZipRoundTripTest, PythonZipfileSeesOneDeflatedEntryNamedPackedDat)
{
    TempDir dir;
    auto archive = Zip(GetParam().data);
    ASSERT_TRUE(archive.has_value());
    WriteFile(dir.path / "level.zip", *archive);
    // A failed Python assert ends the script with a nonzero status, which fails the check on
    // RunPython. testzip returns None when the checksums of all entries match, and
    // sys.stdout.buffer writes the bytes without text encoding.
    const std::string script
        = "import sys, zipfile\n"
          "z = zipfile.ZipFile(sys.argv[1])\n"
          "entries = z.infolist()\n"
          "assert len(entries) == 1, entries\n"
          "assert entries[0].filename == 'packed.dat', entries[0].filename\n"
          "assert entries[0].compress_type == zipfile.ZIP_DEFLATED, entries[0].compress_type\n"
          "assert z.testzip() is None\n"
          "sys.stdout.buffer.write(z.read('packed.dat'))\n";
    std::vector<uint8_t> out;
    ASSERT_EQ(RunPython(dir.path, "check.py", script, (dir.path / "level.zip").string(), out), 0);
    EXPECT_EQ(out, GetParam().data);
}

INSTANTIATE_TEST_SUITE_P(Contents, ZipRoundTripTest, ::testing::ValuesIn(kRoundTrips),
    [](const auto& info) { return std::string(info.param.name); });

struct InfoZipCase {
    const char* name;
    const char* options; // of Info-ZIP's zip
    std::vector<const char*> files;
};

void PrintTo(const InfoZipCase& c, std::ostream* os)
{
    *os << c.name;
}

// -0 stores without compression and the other levels deflate. The names differ from packed.dat, so
// Unzip must not depend on the entry name.
const InfoZipCase kInfoZipArchives[] = {
    {"StoredEntryOfAnotherName", "-0", {"level.bin"}},
    {"DeflatedEntryOfAnotherName", "-9", {"level.bin"}},
    {"FirstOfSeveralEntries", "-6", {"level.bin", "other.bin"}},
};

class ZipInfoZipTest : public ::testing::TestWithParam<InfoZipCase> { };

TEST_P(ZipInfoZipTest, UnzipReadsTheFirstEntryOfAnArchiveFromInfoZip)
{
    const auto& c = GetParam();
    TempDir dir;
    const std::vector<uint8_t> first = TextBytes(30000);
    // Changing the directory first lets zip record bare file names, and && keeps it from running
    // elsewhere if that fails.
    std::string command = "cd '" + dir.path.string() + "' && zip -q " + c.options + " made.zip";
    for (size_t i = 0; i < c.files.size(); ++i) {
        // Only the first file holds the expected text. The files are added in table order, so
        // returning a later entry would show as different content.
        WriteFile(dir.path / c.files[i], i == 0 ? first : RandomBytes(500, 3));
        command += std::string(" ") + c.files[i];
    }
    std::vector<uint8_t> out;
    ASSERT_EQ(RunCommand(command, out), 0);
    auto content = Unzip(ReadFile(dir.path / "made.zip"));
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(*content, first);
}

INSTANTIATE_TEST_SUITE_P(InfoZip, ZipInfoZipTest, ::testing::ValuesIn(kInfoZipArchives),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnzipTest, RefusesDataThatIsNoArchive)
{
    EXPECT_FALSE(Unzip({}).has_value());
    // The text starts with a local header signature, so a reader that looked only at the first
    // four bytes would accept it.
    EXPECT_FALSE(Unzip(Bytes("PK\x03\x04 this is not an archive")).has_value());
    EXPECT_FALSE(Unzip(RandomBytes(4096, 9)).has_value());
}

TEST(UnzipTest, RefusesAnArchiveWithoutEntries)
{
    // The end-of-central-directory record alone: a valid, empty archive.
    std::vector<uint8_t> empty = Bytes(std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    // The record is 4 signature bytes and 18 zeros, 22 in all, with every entry count at zero.
    // There is no first entry to return.
    EXPECT_FALSE(Unzip(empty).has_value());
}

TEST(UnzipTest, RefusesEveryTruncationOfAnArchive)
{
    auto archive = Zip(TextBytes(3000));
    ASSERT_TRUE(archive.has_value());
    // Lengths run 0, 7, 14 and so on, always short of the full size. Each cut loses at least part
    // of the end record, which closes the archive.
    for (size_t length = 0; length < archive->size(); length += 7) {
        std::span<const uint8_t> cut(archive->data(), length);
        EXPECT_FALSE(Unzip(cut).has_value()) << length;
    }
}

TEST(UnzipTest, RefusesAnEntryWhoseChecksumDoesNotMatch)
{
    const std::vector<uint8_t> data = RandomBytes(2000, 4);
    TempDir dir;
    WriteFile(dir.path / "level.bin", data);
    std::vector<uint8_t> out;
    ASSERT_EQ(RunCommand("cd '" + dir.path.string() + "' && zip -q -0 made.zip level.bin", out), 0);
    std::vector<uint8_t> archive = ReadFile(dir.path / "made.zip");
    // A stored entry: its bytes follow the 30-byte local header and the name.
    const size_t at = 30 + std::string_view("level.bin").size() + 100;
    ASSERT_LT(at, archive.size());
    // The offset is 30 + 9 + 100 = 139. The 100 leaves room for an extra field after the name and
    // still lands within the 2000 data bytes. Because the entry is stored, the flipped bit breaks
    // no compressed stream and only the checksum can reveal it.
    archive[at] ^= 0x01;
    EXPECT_FALSE(Unzip(archive).has_value());
}

TEST(UnzipTest, RefusesAnEncryptedEntry)
{
    TempDir dir;
    WriteFile(dir.path / "level.bin", TextBytes(1000));
    std::vector<uint8_t> out;
    // The option -P encrypts the entry, and Unzip takes no password.
    ASSERT_EQ(
        RunCommand("cd '" + dir.path.string() + "' && zip -q -P secret made.zip level.bin", out),
        0);
    EXPECT_FALSE(Unzip(ReadFile(dir.path / "made.zip")).has_value());
}

TEST(UnzipTest, RefusesABombLargerThanTheDefaultLimit)
{
    // Derived from the default limit, so the test still sits one byte above it when that value
    // changes.
    const std::vector<uint8_t> zeros(UnzipLimits{}.maxBytes + 1, 0);
    auto bomb = Zip(zeros);
    ASSERT_TRUE(bomb.has_value());
    ASSERT_LT(bomb->size(), 100000u); // small on the wire
    EXPECT_FALSE(Unzip(*bomb).has_value());
}

TEST(UnzipTest, AcceptsAnEntryOfExactlyTheLimitAndRefusesOneByteMore)
{
    UnzipLimits limits;
    limits.maxBytes = 1000;
    // The limit is inclusive: 1000 bytes pass and 1001 do not.
    auto exact = Zip(TextBytes(1000));
    auto over = Zip(TextBytes(1001));
    ASSERT_TRUE(exact && over);
    EXPECT_TRUE(Unzip(*exact, limits).has_value());
    EXPECT_FALSE(Unzip(*over, limits).has_value());
}

TEST(UnzipTest, RefusesABombThatUnderstatesItsSize)
{
    auto bomb = Zip(std::vector<uint8_t>(1 << 20, 0));
    ASSERT_TRUE(bomb.has_value());
    // Claim 100 bytes in both the local and the central header.
    size_t local = Find(*bomb, "PK\x03\x04");
    size_t central = Find(*bomb, "PK\x01\x02");
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    // The uncompressed size is at offset 22 of a local header and at 24 of a central one. The
    // claimed 100 is below the limit of 1000 while the data inflates to 1048576 bytes, so a check
    // of the declared size alone would let it through.
    PutLe32(*bomb, local + 22, 100);
    PutLe32(*bomb, central + 24, 100);
    UnzipLimits limits;
    limits.maxBytes = 1000;
    EXPECT_FALSE(Unzip(*bomb, limits).has_value());
}

TEST(UnzipTest, RefusesMoreEntriesThanTheLimit)
{
    TempDir dir;
    // One script writes both archives, with 64 and 65 entries, so they differ only around the
    // default entry limit. The entries are tiny, which keeps the byte limit out of play.
    const std::string script = "import sys, zipfile\n"
                               "for count in (64, 65):\n"
                               "    with zipfile.ZipFile(f'{sys.argv[1]}/{count}.zip', 'w') as z:\n"
                               "        for i in range(count):\n"
                               "            z.writestr(f'entry{i}.dat', f'content {i}')\n";
    std::vector<uint8_t> out;
    ASSERT_EQ(RunPython(dir.path, "make.py", script, dir.path.string(), out), 0);
    auto atLimit = Unzip(ReadFile(dir.path / "64.zip"));
    ASSERT_TRUE(atLimit.has_value());
    EXPECT_EQ(*atLimit, Bytes("content 0"));
    EXPECT_FALSE(Unzip(ReadFile(dir.path / "65.zip")).has_value());
}

} // namespace
} // namespace mirvella::codec
