// A long run of Encrypt and Decrypt on a large document in the real editor: every round gives
// the text back, the sealed form never drifts, and the editor's memory does not creep up.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/e2e/scenario.h"

namespace e2e {
namespace {

using vantrel::kCmdDecrypt;
using vantrel::kCmdEncrypt;

constexpr int kRounds = 50;
constexpr int kSettledRound = 5;  // by then every buffer the editor reuses has its full size
constexpr std::size_t kDocumentBytes = 4u << 20;

// VANTREL_SOAK_BYTES and VANTREL_SOAK_ROUNDS shrink the run, to measure how its time scales.
std::size_t FromEnvironment(const char* name, std::size_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}
// Under Wine the word-wrapping edit box takes about 10 s to lay out each MiB of sealed text, and
// ten times as long when Wine is not kept to one CPU: its script changes at almost every
// character (control characters, placeholders, Chinese and Latin in turn) and every run of a
// script costs a font lookup. One step may take many minutes.
constexpr std::chrono::seconds kBigStep{1800};
constexpr double kMiB = 1024.0 * 1024.0;

class Soak : public EditorTest {
 protected:
  // Runs one command under the password and waits until the editor has shown its result.
  testing::AssertionResult Run(unsigned short command, std::wstring_view password) {
    testing::AssertionResult given = testing::AssertionSuccess();
    if (command == kCmdEncrypt) {
      given = EncryptWith(password);
    } else {
      editor().Command(command);
      given = GivePassword(kDecryptTitle, kDecryptLabel, password);
    }
    if (!given)
      return given;
    if (!editor().WaitIdle(kBigStep))
      return testing::AssertionFailure() << "the editor stayed busy";
    return testing::AssertionSuccess();
  }

  void SaveAndCompare(const std::wstring& path, const Bytes& expected, bool replace) {
    ASSERT_TRUE(SaveAs(path, replace));
    ASSERT_TRUE(editor().WaitIdle(kBigStep));
    EXPECT_TRUE(SameBytes(ReadFileBytes(path), expected)) << Utf8(path);
  }
};

TEST_F(Soak, FiftyRoundsOfEncryptAndDecryptOnFourMiB) {
  const std::size_t documentBytes = FromEnvironment("VANTREL_SOAK_BYTES", kDocumentBytes);
  const int rounds = static_cast<int>(FromEnvironment("VANTREL_SOAK_ROUNDS", kRounds));
  const std::wstring text = MixedLines(documentBytes);
  const Bytes bytes = Gbk(text);
  const std::wstring password = Wide("长期测试密码 soak-42");
  const Bytes sealed = SealedAs(bytes, password);
  const std::wstring source = dir_.File(L"document.txt");
  const std::wstring sealedPath = dir_.File(L"sealed.txt");
  ASSERT_TRUE(WriteFileBytes(source, bytes));

  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(OpenFile(source));
  ASSERT_TRUE(editor().WaitIdle(kBigStep));
  ASSERT_TRUE(SameText(editor().Text(), text));
  std::printf("[ soak ] document: %zu bytes, %zu characters, opened in %.1f s\n", bytes.size(),
              text.size(), SecondsSince(start));

  std::wstring sealedText;
  std::optional<ProcessMemory> settled;
  std::optional<ProcessMemory> last;
  double encryptSeconds = 0;
  double decryptSeconds = 0;
  const auto soakStart = std::chrono::steady_clock::now();
  for (int round = 1; round <= rounds; ++round) {
    start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Run(kCmdEncrypt, password)) << "round " << round;
    encryptSeconds += SecondsSince(start);
    std::optional<std::wstring> shown = editor().Text();
    ASSERT_TRUE(shown);
    if (round == 1) {
      ASSERT_NE(*shown, text);
      sealedText = *shown;
    } else {
      ASSERT_TRUE(SameText(shown, sealedText)) << "sealed text of round " << round;
    }
    if (round == 1 || round == rounds / 2 || round == rounds) {
      SaveAndCompare(sealedPath, sealed, round != 1);
    }

    start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Run(kCmdDecrypt, password)) << "round " << round;
    decryptSeconds += SecondsSince(start);
    ASSERT_TRUE(SameText(editor().Text(), text)) << "text after round " << round;

    last = MemoryOf(editor().processId());
    if (round == std::min(kSettledRound, rounds))
      settled = last;
    // One line a round, so a slowdown or a creeping working set shows while the run goes on.
    std::printf("[ soak ] round %d at %.0f s: working set %.1f MiB\n", round,
                SecondsSince(soakStart), last ? last->workingSet : -1.0);
    std::fflush(stdout);
  }
  const double total = SecondsSince(soakStart);
  ASSERT_TRUE(settled && last) << "no memory figures for the editor";
  std::printf("[ soak ] %d rounds in %.0f s: Encrypt %.2f s and Decrypt %.2f s a round\n", rounds,
              total, encryptSeconds / rounds, decryptSeconds / rounds);
  std::printf(
      "[ soak ] working set %.1f MiB after round %d, %.1f MiB after round %d, peak %.1f MiB\n",
      settled->workingSet, kSettledRound, last->workingSet, rounds, last->peakWorkingSet);
  // Noise: a tenth of the figure, and at least the size of one copy of the document.
  const double allowed =
      std::max(settled->workingSet / 10, static_cast<double>(documentBytes) / kMiB);
  EXPECT_LE(last->workingSet - settled->workingSet, allowed);

  SaveAndCompare(dir_.File(L"plain.txt"), bytes, false);
}

}  // namespace
}  // namespace e2e
