#pragma once
// Helpers shared by the store tests: a private temporary directory, opening a store, and raw
// file access, so the tests can look at the bytes that actually reach the disk.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "tests/support/TempDir.h"

namespace mirvella::store::testing {

using mirvella::testing::TempDir;

// Opens a store (Preferences or Credentials) at `where`, or fails the test and stops the run.
template <typename Store> Store OpenOrDie(const std::filesystem::path& where)
{
    std::string error;
    auto store = Store::Open(where, error);
    EXPECT_TRUE(store.has_value()) << error;
    if (!store)
        std::abort();
    return std::move(*store);
}

inline std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline unsigned Mode(const std::filesystem::path& file)
{
    std::error_code error;
    return static_cast<unsigned>(std::filesystem::status(file, error).permissions()) & 0777u;
}

} // namespace mirvella::store::testing
