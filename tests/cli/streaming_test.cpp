#include <signal.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "sealing/seal.h"
#include "tests/cli/cli_fixture.h"

// Streams of unknown length (pipes) and streams cut short by a signal.
namespace vantrel::tool::testing {
namespace {

constexpr std::size_t kChunk = 8 << 20;  // the tool's buffer size

class StreamingTest : public CliTest {
 protected:
  // Waits until a temporary file beside `out` exists.
  bool WaitForTemporaryFile(const std::string& out) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const auto& entry : fs::directory_iterator(dir_)) {
        if (entry.path().filename().string().starts_with("." + out + ".tmp-")) {
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

// A sparse sealed file of `sealedSize` bytes that unseals (to zeros deciphered, which is fine
// for these tests): its first block holds the matching length under the password "secret".
void WriteLargeSealedFile(const fs::path& path, std::uint64_t sealedSize) {
  const std::uint64_t payload = sealedSize - 4;
  std::array<std::uint8_t, 8> first{};
  for (std::size_t i = 0; i < 4; ++i) {
    first[i] = static_cast<std::uint8_t>(payload >> (8 * i));
  }
  sealing::BlockTransformer("secret", sealing::des::Direction::kEncipher).Transform(first);
  WriteFile(path, std::string(first.begin(), first.end()));
  fs::resize_file(path, sealedSize);
}

// Ctrl-C, hang-up or termination while a large result is being written: the temporary file is
// removed and the tool ends as the signal says. Regular files and a pipe (held open, so the
// tool is waiting for more) as input.
TEST_F(StreamingTest, SignalWhileWritingRemovesTheTemporaryFile) {
  constexpr std::uint64_t kLarge = std::uint64_t{1} << 30;
  { std::ofstream(Path("big")).close(); }
  fs::resize_file(Path("big"), kLarge);
  WriteLargeSealedFile(Path("big.sealed"), kLarge);
  const std::string piped = RandomText(kChunk + (64 << 10), 1);
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    for (const char* input : {"big", "big.sealed", "-"}) {
      SCOPED_TRACE(std::string(input) + ", signal " + std::to_string(signal));
      const std::set<std::string> before = Listing();
      const std::string mode = std::string_view(input) == "big.sealed" ? "unseal" : "seal";
      BackgroundTool tool({{mode, "--password-file", P("pw.txt"), "-o", P("out"),
                            input == std::string_view("-") ? "-" : P(input)}});
      if (input == std::string_view("-")) {
        ASSERT_TRUE(tool.Feed(piped));
      }
      ASSERT_TRUE(WaitForTemporaryFile("out")) << "no temporary file appeared";
      tool.Signal(signal);
      const ToolResult r = tool.Wait();
      EXPECT_EQ(r.signal, signal) << "status " << r.status << ": " << r.err;
      EXPECT_EQ(Listing(), before);
    }
  }
}

// Pipes in and out stream through bounded memory and give exactly the bytes of the in-memory
// functions: the first block, which holds the length, goes in place when standard output is a
// file, and after a spool of sealed bytes (removed from its folder at once) to a pipe. The tool
// runs in a shell pipeline; the data stays on disk, so the test process is small when it forks
// (a child's peak memory counts what it had before its exec).
TEST_F(StreamingTest, PipesStreamInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' shadow memory and speed make the bound meaningless";
#endif
  constexpr long kLimitKiB = 48 * 1024;
  {
    const std::string payload = RandomText((64 << 20) + 5, 2);
    WriteFile(Path("payload"), payload);
    WriteFile(Path("expected"), SealInMemory(payload, "secret"));
  }
  fs::create_directory(Path("tmp"));
  const auto pipeline = [&](const std::string& command) {
    Invocation shell({"-c", "set -e -o pipefail; cd \"$1\"; tool=$2; " + command, "bash",
                      dir_.string(), VANTREL_SEAL_TOOL});
    shell.program = "bash";
    shell.env.emplace_back("TMPDIR", P("tmp"));
    return RunTool(shell);
  };
  // Each command ends by comparing its result with what it must be, in the shell, so the
  // test never holds the large files itself.
  const char* commands[] = {
      "cat payload | $tool seal --password-file pw.txt | cat >piped; cmp piped expected",
      "cat payload | $tool seal --password-file pw.txt >redirected; cmp redirected expected",
      "cat payload | $tool seal --password-file pw.txt -o written; cmp written expected",
      "cat expected | $tool unseal --password-file pw.txt | cat >back; cmp back payload",
  };
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    const ToolResult r = pipeline(command);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_LT(r.maxRssKiB, kLimitKiB);
    EXPECT_TRUE(fs::is_empty(Path("tmp"))) << "the spool was left behind";
  }
}

// Payloads around the sizes where reading ahead stops and the first block fills, through pipes.
TEST_F(StreamingTest, PipedLengthsAroundTheBoundaries) {
  // Up to kChunk - 1 the input ends within the read-ahead; from kChunk on its length is unknown.
  for (const std::size_t size :
       {std::size_t{1}, std::size_t{4}, std::size_t{5}, kChunk - 1, kChunk, kChunk + 5}) {
    SCOPED_TRACE(size);
    const std::string payload = RandomText(size, static_cast<std::uint32_t>(size));
    Invocation seal({"seal", "--password-file", P("pw.txt")});
    seal.stdinBytes = payload;
    const ToolResult sealed = RunTool(seal);
    ASSERT_EQ(sealed.status, 0) << sealed.err;
    EXPECT_TRUE(sealed.out == SealInMemory(payload, "secret"));
    Invocation unseal({"unseal", "--password-file", P("pw.txt")});
    unseal.stdinBytes = sealed.out;
    const ToolResult back = RunTool(unseal);
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_TRUE(back.out == payload);
  }
}

// Sealed data from a pipe that is cut short or runs on past its length. With -o nothing is
// left; on standard output what was written before the end showed cannot be taken back, and
// the message says so.
TEST_F(StreamingTest, PipedSealedDataOfTheWrongLengthExitsOne) {
  const std::string large = SealInMemory(RandomText(kChunk + 1000, 3), "secret");
  const std::string small = SealInMemory(RandomText(1000, 4), "secret");
  const struct {
    std::string sealed;
    bool partOfItWritten;
  } cases[] = {
      {large.substr(0, large.size() - 8), true},
      {large + std::string(8, 'x'), true},
      {small.substr(0, small.size() - 8), false},
      {small + std::string(8, 'x'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sealed.size());
    Invocation toFile({"unseal", "--password-file", P("pw.txt"), "-o", P("out")});
    toFile.stdinBytes = c.sealed;
    ExpectFailure(toFile, 1, "标准输入");

    Invocation toStdout({"unseal", "--password-file", P("pw.txt")});
    toStdout.stdinBytes = c.sealed;
    const ToolResult r = RunTool(toStdout);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(!r.out.empty(), c.partOfItWritten);
    EXPECT_EQ(r.err.find("无法收回") != std::string::npos, c.partOfItWritten) << r.err;
  }
}

}  // namespace
}  // namespace vantrel::tool::testing
