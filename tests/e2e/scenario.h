#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/command_ids.h"
#include "tests/e2e/harness.h"

namespace e2e {

// The caption of every message box the editor shows.
inline const std::wstring kMessageTitle = Wide("信息：");

// The password prompts of Encrypt and Decrypt: title and label.
inline const std::wstring kEncryptTitle = Wide("输入加密密码");
inline const std::wstring kEncryptLabel = Wide("请输入加密密码：");
inline const std::wstring kConfirmTitle = Wide("确认加密密码");
inline const std::wstring kConfirmLabel = Wide("请再次输入加密密码：");
inline const std::wstring kDecryptTitle = Wide("输入解密密码");
inline const std::wstring kDecryptLabel = Wide("请输入解密密码：");

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Names a parameterised case after the `name` field of its row.
template <typename Row>
std::string RowName(const testing::TestParamInfo<Row>& row) {
  return row.param.name;
}

// A document of CRLF lines of about 80 characters, Chinese and ASCII mixed, whose GBK form is
// at least `minBytes` long. Every line differs, so a lost or repeated line shows.
std::wstring MixedLines(std::size_t minBytes);

// The sizes of a benchmark's documents: VANTREL_BENCH_MIB, a comma-separated list of MiB, or
// `fallback` in the same form.
std::vector<int> BenchSizesInMiB(std::string_view fallback);
// How many runs a benchmark takes of each repeatable step: VANTREL_BENCH_REPEAT, default 3.
int BenchRepetitions();
// The name of a benchmark case of one size, as "16MiB".
std::string BenchSizeName(const testing::TestParamInfo<int>& size);
// The median of a benchmark's runs; 0 when there are none.
double Median(std::vector<double> values);

// Whether `prompt` is the password prompt with this title and label; names what it shows if not.
testing::AssertionResult IsPasswordPrompt(HWND prompt,
                                          std::wstring_view title,
                                          std::wstring_view label);

// What the editor's Encrypt makes of `data` under `password` typed into its prompt.
Bytes SealedAs(const Bytes& data, std::wstring_view password);

// Comparisons that name the first difference instead of printing megabytes.
testing::AssertionResult SameText(const std::optional<std::wstring>& shown,
                                  const std::wstring& expected);
testing::AssertionResult SameBytes(const std::optional<Bytes>& actual, const Bytes& expected);

// One test against a freshly started editor, with a folder of its own for files.
class EditorTest : public testing::Test {
 protected:
  void SetUp() override;

  Editor& editor() { return *editor_; }

  // Types into the edit box (a '\n' is the Enter key) and waits until it shows `expected`.
  testing::AssertionResult Type(std::wstring_view keys, std::wstring_view expected);
  // Chooses 保存 and confirms `path` in the save dialog; `replace` answers the dialog's own
  // question about an existing file.
  testing::AssertionResult SaveAs(const std::wstring& path, bool replace = false);
  // Confirms `path` in a save dialog that is already up.
  testing::AssertionResult ConfirmSaveDialog(const std::wstring& path, bool replace = false);
  // Cancels the file dialog that is up or about to come.
  testing::AssertionResult CancelFileDialog();
  // Chooses 打开 and confirms `path` in the open dialog.
  testing::AssertionResult OpenFile(const std::wstring& path);
  // Confirms `path` in an open dialog that is already up.
  testing::AssertionResult ConfirmOpenDialog(const std::wstring& path);
  // Waits for the save question, which shows no icon, and answers it.
  testing::AssertionResult AnswerSaveQuestion(int button);
  // Waits for a message box with this title whose text starts with `text`, with or without an
  // icon, and presses OK.
  testing::AssertionResult DismissMessage(std::wstring_view title,
                                          std::wstring_view text,
                                          bool icon = false);
  // Waits for a message box with the warning sign under the program's title whose text starts
  // with `text`, and clicks `button` in it.
  testing::AssertionResult AnswerWarning(std::wstring_view text, int button);
  // The same, answered with the Enter key, as a hurried user would: the box's default answer.
  testing::AssertionResult PressEnterOnWarning(std::wstring_view text);
  // Waits for the password prompt with this title and label, types and confirms `password`.
  testing::AssertionResult GivePassword(std::wstring_view title,
                                        std::wstring_view label,
                                        std::wstring_view password);
  // Chooses 加密 and gives `password` in its prompt and again in the confirming one.
  testing::AssertionResult EncryptWith(std::wstring_view password);
  // Chooses `command` (Open or Save), confirms `path` in its dialog and returns the seconds
  // from then until the editor is idle again, at most `timeout`. `askedFirst`: the save question
  // comes first (Open of a changed document), answered No before the clock starts.
  double TimeFileCommand(std::chrono::milliseconds timeout,
                         unsigned short command,
                         const std::wstring& path,
                         bool askedFirst = false);
  // Waits for the process to end with status 0.
  testing::AssertionResult ExitsCleanly();

  TempDir dir_;
  std::unique_ptr<Editor> editor_;

 private:
  // Clicks `button`, or presses Enter when it is 0.
  testing::AssertionResult Warning(std::wstring_view text, int button);
};

}  // namespace e2e
