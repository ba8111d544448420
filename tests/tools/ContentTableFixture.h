#pragma once
// Small master tables for the content builder's tests, written into a per-test folder and built
// there: a valid words table and a valid phrases table that each test breaks in one place.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/ToolTestSupport.h"
#include "tools/mirvella-tool/Commands.h"

namespace mirvella::tool {

namespace fs = std::filesystem;

// A table as rows of cells, the header first; written with tabs and line ends.
using Cells = std::vector<std::vector<std::string>>;

// A valid words table: `levels` levels of 30 words in English and Russian, every word distinct.
inline Cells WordsTable(int levels)
{
    Cells rows{{"id", "en", "ru"}};
    for (int l = 0; l < levels; ++l)
        for (int p = 0; p < 30; ++p)
            rows.push_back({std::to_string(l) + "." + std::to_string(p),
                "word" + std::to_string(l * 100 + p), "слово" + std::to_string(l * 100 + p)});
    return rows;
}

// A valid phrases table: `levels` levels of 20 lines "right|near|near" in both languages.
inline Cells PhrasesTable(int levels)
{
    Cells rows{{"id", "en", "ru"}};
    for (int l = 0; l < levels; ++l)
        for (int p = 0; p < 20; ++p) {
            std::string n = std::to_string(l * 100 + p);
            rows.push_back({std::to_string(l) + "." + std::to_string(p),
                "We go home " + n + ".|We goes home " + n + ".|We go to home " + n + ".",
                "Мы идём домой " + n + ".|Мы идёт домой " + n + ".|Мы идём дома " + n + "."});
        }
    return rows;
}

inline std::string Join(const Cells& rows, const std::string& lineEnd = "\n")
{
    std::string text;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i)
            text += (i ? "\t" : "") + row[i];
        text += lineEnd;
    }
    return text;
}

class ContentTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TempFolder("mirvella-content-test-");
        fs::create_directories(root / "sources");
    }
    void TearDown() override { fs::remove_all(root); }

    void WriteSource(int section, const std::string& text)
    {
        std::ofstream(
            root / "sources" / ("section" + std::to_string(section) + ".tsv"), std::ios::binary)
            << text;
    }

    int Run(const std::vector<std::string>& words)
    {
        Output result = RunGroup(ContentCommand, words);
        out = result.out;
        err = result.err;
        return result.code;
    }

    // Builds the sources into root/out; `extra` words follow the usual ones.
    int Build(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> words{
            "build", "--sources", (root / "sources").string(), "--out", (root / "out").string()};
        words.insert(words.end(), extra.begin(), extra.end());
        return Run(words);
    }

    size_t FilesWritten() const
    {
        if (!fs::exists(root / "out"))
            return 0;
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(root / "out"), fs::directory_iterator()));
    }

    fs::path root;
    std::string out; // of the last Run
    std::string err;
};

} // namespace mirvella::tool
