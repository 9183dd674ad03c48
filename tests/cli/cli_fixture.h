#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <string_view>

#include "sealing/seal.h"
#include "tests/cli/tool_runner.h"

// What the process tests of vantrel-seal share: files, expected results, and a fixture with a
// private folder holding "pw.txt" (the password "secret").
namespace vantrel::tool::testing {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string RandomText(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(random());
  }
  return bytes;
}

inline std::string SealInMemory(std::string_view payload, std::string_view password) {
  const auto sealed = sealing::seal(
      {reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()}, password);
  return {sealed.begin(), sealed.end()};
}

inline const fs::path kData = VANTREL_TEST_DATA_DIR;

// How messages name a file.
inline std::string Quoted(const fs::path& path) {
  return "“" + path.string() + "”";
}

// The tool as a user who owns none of the test's files. Root reads and writes any file whatever
// its mode, so as root the tool runs as nobody; any other user is already bound by the modes.
inline Invocation Unprivileged(Invocation invocation) {
  if (::geteuid() == 0) {
    invocation.user = 65534;
  }
  return invocation;
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vantrel-cli-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteFile(dir_ / "pw.txt", "secret\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Path(const std::string& name) const { return dir_ / name; }
  std::string P(const std::string& name) const { return Path(name).string(); }

  // Every name in the test's folder and its subfolders (temporary files included).
  std::set<std::string> Listing() const {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      names.insert(entry.path().lexically_relative(dir_).string());
    }
    return names;
  }

  // Runs a command that must fail with `status`, one message line naming `file`, and leave the
  // folder as it was.
  ToolResult ExpectFailure(const Invocation& invocation, int status, const std::string& file) {
    const std::set<std::string> before = Listing();
    ToolResult result = RunTool(invocation);
    EXPECT_EQ(result.status, status) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(file), std::string::npos) << result.err;
    EXPECT_EQ(Listing(), before) << result.err;
    return result;
  }

  fs::path dir_;
};

}  // namespace vantrel::tool::testing
