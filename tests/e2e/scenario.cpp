/*
 * Implements the helpers declared in scenario.h: the EditorTest steps that drive the editor
 * through its dialogs, message boxes and password prompts, and the benchmark and comparison
 * utilities. Each step waits for a window through editor(), checks what it shows, presses a button
 * or key, waits for it to close and then calls editor().Sync(), so the next step begins only after
 * the editor has acted on the answer. Steps report problems as an AssertionResult that names what
 * was actually seen, which leaves the caller to decide whether to stop. SetUp must run first,
 * because every step goes through editor_.
 */
#include "tests/e2e/scenario.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "sealing/seal.h"

namespace e2e {
namespace {

const std::wstring kSaveQuestion = Wide("文件内容已被修改，是否保存？");

testing::AssertionResult Failure(std::string_view what) {
  return testing::AssertionFailure() << what;
}

// On a mismatch, reports both lengths and the index of the first differing element. Example: "abc"
// against "abd" gives 2, and "ab" against "abc" also gives 2, the shorter length, because the loop
// stops at the shorter end.
template <typename Sequence>
testing::AssertionResult Same(const Sequence& actual, const Sequence& expected) {
  if (actual == expected)
    return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
    ++at;
  return testing::AssertionFailure() << "length " << actual.size() << ", expected "
                                     << expected.size() << "; first difference at " << at;
}

}  // namespace

std::wstring MixedLines(std::size_t minBytes) {
  const std::wstring middle = Wide("行：加密记事本的长文档测试 mixed text, 中文与 ASCII 混排，");
  std::wstring text;
  std::size_t bytes = 0;
  // Counts each character below 0x80 as one byte and every other character as two, which
  // approximates the GBK size. The loop stops once the count reaches minBytes, so the result can
  // overshoot by up to one row, and a minBytes of 0 gives an empty string.
  for (unsigned line = 0; bytes < minBytes; ++line) {
    std::wstring row = Wide("第") + std::to_wstring(line) + middle +
                       L"0123456789 abcdefghijklmnopqrstuvwxyz " + std::to_wstring(line * 7919u) +
                       L"\r\n";
    for (wchar_t ch : row)
      bytes += ch < 0x80 ? 1 : 2;
    text += row;
  }
  return text;
}

testing::AssertionResult IsPasswordPrompt(HWND prompt,
                                          std::wstring_view title,
                                          std::wstring_view label) {
  // A null prompt fails here, before WindowText and GetDlgItem are called on it.
  if (!prompt)
    return Failure("no password prompt");
  auto shownTitle = WindowText(prompt);
  auto shownLabel = WindowText(GetDlgItem(prompt, vantrel::kIdPasswordLabel));
  if (shownTitle != title || shownLabel != label) {
    return Failure("expected the prompt \"") << Utf8(title) << "\": \"" << Utf8(label)
                                             << "\", saw \"" << Utf8(shownTitle.value_or(L"?"))
                                             << "\": \"" << Utf8(shownLabel.value_or(L"?")) << "\"";
  }
  return testing::AssertionSuccess();
}

Bytes SealedAs(const Bytes& data, std::wstring_view password) {
  // The password goes to sealing::seal as its GBK bytes, always with kAlgorithmDes.
  const Bytes gbk = Gbk(password);
  return sealing::seal(data,
                       std::string_view(reinterpret_cast<const char*>(gbk.data()), gbk.size()),
                       sealing::kAlgorithmDes);
}

std::vector<int> BenchSizesInMiB(std::string_view fallback) {
  const char* list = std::getenv("VANTREL_BENCH_MIB");
  // The variable is used only when it is set and non-empty; otherwise `fallback` is parsed. Items
  // are split on commas and read with atoi, so "16,64" gives {16, 64}, and a non-numeric item
  // becomes 0 and is still kept.
  std::istringstream in(list != nullptr && *list != '\0' ? std::string(list)
                                                         : std::string(fallback));
  std::vector<int> sizes;
  for (std::string item; std::getline(in, item, ',');)
    sizes.push_back(std::atoi(item.c_str()));
  return sizes;
}

int BenchRepetitions() {
  const char* value = std::getenv("VANTREL_BENCH_REPEAT");
  // An unset, non-numeric, zero or negative value falls back to 3. For example, "5" gives 5 and
  // "0" gives 3.
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 3;
}

std::string BenchSizeName(const testing::TestParamInfo<int>& size) {
  return std::to_string(size.param) + "MiB";
}

double Median(std::vector<double> values) {
  // Sorts a copy and takes the upper middle element when the count is even: {4, 1, 3, 2} gives 3.
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

testing::AssertionResult SameText(const std::optional<std::wstring>& shown,
                                  const std::wstring& expected) {
  // Keeps an unreadable edit box distinct from one that shows the wrong text.
  if (!shown)
    return Failure("the edit box did not answer");
  return Same(*shown, expected);
}

testing::AssertionResult SameBytes(const std::optional<Bytes>& actual, const Bytes& expected) {
  if (!actual)
    return Failure("the file cannot be read");
  return Same(*actual, expected);
}

void EditorTest::SetUp() {
  editor_ = Editor::Start();
  // An ASSERT inside SetUp stops the test before its body runs, so no test ever reaches editor()
  // with a null editor_.
  ASSERT_TRUE(editor_ != nullptr);
  ASSERT_TRUE(editor_->WaitFocusOnEditBox()) << "the edit box never took the focus";
}

testing::AssertionResult EditorTest::Type(std::wstring_view keys, std::wstring_view expected) {
  // Keystrokes go to the foreground window, so the main window has to be brought forward first, or
  // the typing would land in some other window.
  if (!editor().Activate())
    return Failure("the main window did not come to the foreground");
  TypeText(keys);
  if (!editor().WaitText(expected)) {
    return Failure("the edit box shows \"") << Utf8(editor().Text().value_or(L"<unreadable>"))
                                            << "\", expected \"" << Utf8(expected) << "\"";
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult EditorTest::SaveAs(const std::wstring& path, bool replace) {
  editor().Command(vantrel::kCmdSave);
  return ConfirmSaveDialog(path, replace);
}

testing::AssertionResult EditorTest::ConfirmSaveDialog(const std::wstring& path, bool replace) {
  HWND dialog = editor().WaitFileDialog();
  if (!dialog)
    return Failure("no save dialog");
  if (!ChooseFile(dialog, path))
    return Failure("cannot fill in the save dialog");
  // Only the overwrite prompt is answered here. If `replace` is false and the file already exists,
  // the prompt stays up and keeps the dialog open, so the check below fails.
  if (replace && !AnswerOverwritePrompt(editor(), dialog, IDYES)) {
    return Failure("the save dialog did not ask before replacing ") << Utf8(path);
  }
  if (!WaitClosed(dialog))
    return Failure("the save dialog stayed open for ") << Utf8(path);
  editor().Sync();
  return testing::AssertionSuccess();
}

testing::AssertionResult EditorTest::CancelFileDialog() {
  HWND dialog = editor().WaitFileDialog();
  if (!dialog)
    return Failure("no file dialog");
  PressButton(dialog, IDCANCEL);
  if (!WaitClosed(dialog))
    return Failure("the file dialog stayed open after Cancel");
  editor().Sync();
  return testing::AssertionSuccess();
}

testing::AssertionResult EditorTest::OpenFile(const std::wstring& path) {
  editor().Command(vantrel::kCmdOpen);
  return ConfirmOpenDialog(path);
}

testing::AssertionResult EditorTest::ConfirmOpenDialog(const std::wstring& path) {
  HWND dialog = editor().WaitFileDialog();
  if (!dialog)
    return Failure("no open dialog");
  if (!ChooseFile(dialog, path))
    return Failure("cannot fill in the open dialog");
  if (!WaitClosed(dialog))
    return Failure("the open dialog stayed open for ") << Utf8(path);
  editor().Sync();
  return testing::AssertionSuccess();
}

testing::AssertionResult EditorTest::AnswerSaveQuestion(int button) {
  auto box = editor().WaitMessageBox();
  if (!box)
    return Failure("no save question");
  // The save question has to match exactly and show no icon, which tells it apart from the
  // warnings that Warning accepts.
  if (box->title != kMessageTitle || box->text != kSaveQuestion) {
    return Failure("expected the save question, saw \"")
           << Utf8(box->title) << "\": \"" << Utf8(box->text) << "\"";
  }
  if (box->icon)
    return Failure("the save question shows an icon");
  PressButton(box->window, button);
  if (!WaitClosed(box->window))
    return Failure("the save question stayed open");
  editor().Sync();
  return testing::AssertionSuccess();
}

testing::AssertionResult EditorTest::DismissMessage(std::wstring_view title,
                                                    std::wstring_view text,
                                                    bool icon) {
  auto box = editor().WaitMessageBox();
  if (!box)
    return Failure("no message box");
  // Only the start of the text is compared, so messages that end with variable details still
  // match.
  if (box->title != title || !box->text.starts_with(text)) {
    return Failure("expected \"") << Utf8(title) << "\": \"" << Utf8(text) << "...\", saw \""
                                  << Utf8(box->title) << "\": \"" << Utf8(box->text) << "\"";
  }
  if (box->icon != icon)
    return Failure(icon ? "the message shows no icon: " : "the message shows an icon: ")
           << Utf8(box->text);
  PressButton(box->window, IDOK);
  if (!WaitClosed(box->window))
    return Failure("the message box stayed open");
  editor().Sync();
  return testing::AssertionSuccess();
}

testing::AssertionResult EditorTest::AnswerWarning(std::wstring_view text, int button) {
  return Warning(text, button);
}

testing::AssertionResult EditorTest::PressEnterOnWarning(std::wstring_view text) {
  return Warning(text, 0);
}

testing::AssertionResult EditorTest::Warning(std::wstring_view text, int button) {
  auto box = editor().WaitMessageBox();
  if (!box)
    return Failure("no message box");
  // Every warning has to carry the program's title and an icon; a box without an icon is rejected
  // even when its text matches.
  if (box->title != kMessageTitle || !box->text.starts_with(text) || !box->icon) {
    return Failure("expected a warning \"")
           << Utf8(text) << "...\", saw \"" << Utf8(box->title) << "\": \"" << Utf8(box->text)
           << "\"" << (box->icon ? "" : " without an icon");
  }
  if (button != 0) {
    PressButton(box->window, button);
  } else {
    // Enter goes to whichever window is in the foreground. Waiting until the box is in front makes
    // sure the key picks the box's default button, which is exactly what these tests check.
    if (!WaitUntil([&] { return GetForegroundWindow() == box->window; }))
      return Failure("the warning never came to the foreground");
    PressKey(VK_RETURN);
  }
  if (!WaitClosed(box->window))
    return Failure("the warning stayed open");
  editor().Sync();
  return testing::AssertionSuccess();
}

testing::AssertionResult EditorTest::GivePassword(std::wstring_view title,
                                                  std::wstring_view label,
                                                  std::wstring_view password) {
  HWND prompt = editor().WaitPasswordPrompt();
  testing::AssertionResult shown = IsPasswordPrompt(prompt, title, label);
  // Returns IsPasswordPrompt's own failure unchanged, so the message still names the title and
  // label that were actually shown.
  if (!shown)
    return shown;
  if (!EnterPassword(prompt, password))
    return Failure("the password prompt did not take it");
  editor().Sync();
  return testing::AssertionSuccess();
}

testing::AssertionResult EditorTest::EncryptWith(std::wstring_view password) {
  editor().Command(vantrel::kCmdEncrypt);
  // Encrypt shows two prompts in this order, the entry prompt and then the confirming one. Both
  // get the same password, so a mismatch between them is never tested here.
  testing::AssertionResult given = GivePassword(kEncryptTitle, kEncryptLabel, password);
  if (!given)
    return given;
  return GivePassword(kConfirmTitle, kConfirmLabel, password);
}

double EditorTest::TimeFileCommand(std::chrono::milliseconds timeout,
                                   unsigned short command,
                                   const std::wstring& path,
                                   bool askedFirst) {
  editor().Command(command);
  // Answering No to the save question discards the changes, and this happens before the clock
  // starts, so the time does not include that answer.
  if (askedFirst) {
    EXPECT_TRUE(AnswerSaveQuestion(IDNO));
  }
  HWND dialog = editor().WaitFileDialog();
  // EXPECT rather than ASSERT lets a failure be recorded while still returning a time; the clock
  // starts once the dialog is up, so filling it in and the load or save both count.
  EXPECT_TRUE(dialog) << "no file dialog";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(ChooseFile(dialog, path));
  EXPECT_TRUE(WaitClosed(dialog));
  EXPECT_TRUE(editor().WaitIdle(timeout)) << "the editor stayed busy";
  return SecondsSince(start);
}

testing::AssertionResult EditorTest::ExitsCleanly() {
  // An empty result means the process had not ended when WaitExit gave up waiting.
  std::optional<DWORD> status = editor().WaitExit();
  if (!status)
    return Failure("the editor is still running");
  if (*status != 0)
    return Failure("exit status ") << *status;
  return testing::AssertionSuccess();
}

}  // namespace e2e
