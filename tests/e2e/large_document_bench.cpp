// How long Open, Encrypt, Decrypt and Save take on documents of several MiB in the real editor,
// against the edit control's own work: WM_SETTEXT of the same text into a bare EDIT control of
// the editor's class, styles, font and size, here in the driver's process, in the same run.
// Encrypt leaves the sealed text in the box, so it is set against that text; its ratio to the
// plain document is printed beside. Sizes: VANTREL_BENCH_MIB, a comma-separated list of MiB.
#include <windows.h>
#include <usp10.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "editor/command_ids.h"
#include "editor/platform/gbk_codec.h"
#include "tests/e2e/scenario.h"

namespace e2e {
namespace {

using vantrel::kCmdDecrypt;
using vantrel::kCmdEncrypt;
using vantrel::kCmdOpen;
using vantrel::kCmdSave;

// Under Wine the edit control may take a minute or more to lay out each MiB of sealed text.
constexpr std::chrono::minutes kLongStep{60};
constexpr double kMiB = 1024.0 * 1024.0;

// Open, Save and the control alone with the document are cheap enough to repeat; each figure is
// the median of BenchBenchRepetitions() runs, taken in turns so that a change in the machine's load
// hits them alike. Encrypt and Decrypt run once: showing sealed text is slow.

using Clock = std::chrono::steady_clock;

// The EDIT class the editor gets: its own manifest, taken from its program file, selects the
// same common controls version.
class EditorActivationContext {
 public:
  EditorActivationContext() {
    ACTCTXW context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = GetSettings().editorPath.c_str();
    context.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    handle_ = CreateActCtxW(&context);
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << "no manifest in the editor: " << GetLastError();
    if (handle_ != INVALID_HANDLE_VALUE && !ActivateActCtx(handle_, &cookie_))
      ADD_FAILURE() << "ActivateActCtx: " << GetLastError();
  }
  EditorActivationContext(const EditorActivationContext&) = delete;
  EditorActivationContext& operator=(const EditorActivationContext&) = delete;
  ~EditorActivationContext() {
    if (cookie_ != 0)
      DeactivateActCtx(0, cookie_);
    if (handle_ != INVALID_HANDLE_VALUE)
      ReleaseActCtx(handle_);
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  ULONG_PTR cookie_ = 0;
};

struct ControlRun {
  double seconds = 0;
  double workingSetGrowth = 0;  // MiB the driver's working set grew while the text was in
  double replacedSeconds = 0;   // WM_SETTEXT of the next text over the first, if one was given
};

// What a run changes from the editor's control, to measure other ways of laying out the text.
struct ControlVariant {
  DWORD extraStyle = 0;                     // ES_AUTOHSCROLL: lines do not wrap
  EDITWORDBREAKPROCW breakProc = nullptr;  // where a wrapped line may break
};

// WM_SETTEXT of `text` into a fresh edit control set up as the editor's: the same class,
// styles, extended style, font, length limit and outer size, in a shown window. Then, if
// given, WM_SETTEXT of `next` over it, which also pays for dropping the layout of `text`.
ControlRun EditControlAlone(const std::wstring& text,
                            SIZE size,
                            const std::wstring* next = nullptr,
                            ControlVariant variant = {}) {
  const EditorActivationContext context;
  HWND frame = CreateWindowExW(0, L"STATIC", L"baseline", WS_OVERLAPPEDWINDOW, 0, 0, size.cx,
                               size.cy, nullptr, nullptr, nullptr, nullptr);
  HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | ES_LEFT |
                                  ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN |
                                  variant.extraStyle,
                              0, 0, size.cx, size.cy, frame, nullptr, nullptr, nullptr);
  EXPECT_TRUE(frame && edit) << "cannot create the baseline edit control";
  if (variant.breakProc != nullptr)
    SendMessageW(edit, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(variant.breakProc));
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  SendMessageW(edit, EM_LIMITTEXT, 0, 0);
  ShowWindow(frame, SW_SHOWNOACTIVATE);
  UpdateWindow(frame);
  const std::optional<ProcessMemory> before = MemoryOf(GetCurrentProcessId());
  const auto start = Clock::now();
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  ControlRun run{SecondsSince(start)};
  const std::optional<ProcessMemory> after = MemoryOf(GetCurrentProcessId());
  if (before && after)
    run.workingSetGrowth = after->workingSet - before->workingSet;
  if (next != nullptr) {
    const auto replaced = Clock::now();
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(next->c_str()));
    run.replacedSeconds = SecondsSince(replaced);
  }
  DestroyWindow(frame);
  return run;
}

std::string List(const std::vector<double>& values) {
  std::string list;
  for (const double value : values) {
    char item[32];
    std::snprintf(item, sizeof item, "%s%.2f", list.empty() ? "" : " ", value);
    list += item;
  }
  return list;
}

SIZE OuterSize(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

class LargeDocument : public EditorTest, public testing::WithParamInterface<int> {
 protected:
  // Seconds from `command` until its password prompt is up; the editor reads and encodes the
  // edit box before it shows the prompt.
  double TimeUntilPrompt(unsigned short command) {
    const auto start = Clock::now();
    editor().Command(command);
    prompt_ = editor().WaitPasswordPrompt();
    const double seconds = SecondsSince(start);
    EXPECT_TRUE(prompt_) << "no password prompt";
    return seconds;
  }

  // The prompt's own cost, which the edit control alone does not pay: Encrypt of the empty
  // document has nothing to read. Each prompt is cancelled, which changes nothing.
  std::vector<double> PromptAlone() {
    std::vector<double> runs;
    for (int run = 0; run < BenchRepetitions(); ++run) {
      runs.push_back(TimeUntilPrompt(kCmdEncrypt));
      PostMessageW(prompt_, WM_COMMAND, IDCANCEL, 0);
      EXPECT_TRUE(WaitClosed(prompt_));
    }
    return runs;
  }

  struct SealTiming {
    double reading = 0;  // before the prompt, less the prompt's own cost
    double total = 0;    // reading, and from Enter until the editor is idle again
  };

  // Runs `command` under `password`, leaving out the typing and the prompts' own cost.
  SealTiming TimeSealCommand(unsigned short command,
                             std::wstring_view password,
                             double promptAlone) {
    SealTiming timing{std::max(0.0, TimeUntilPrompt(command) - promptAlone)};
    const bool seal = command == kCmdEncrypt;
    EXPECT_TRUE(IsPasswordPrompt(prompt_, seal ? kEncryptTitle : kDecryptTitle,
                                 seal ? kEncryptLabel : kDecryptLabel));
    if (seal) {  // the password goes in twice; the clock starts at the second Enter
      EXPECT_TRUE(EnterPassword(prompt_, password)) << "the password prompt did not take it";
      prompt_ = editor().WaitPasswordPrompt();
      EXPECT_TRUE(IsPasswordPrompt(prompt_, kConfirmTitle, kConfirmLabel));
    }
    EXPECT_TRUE(TypePassword(prompt_, password)) << "the password prompt did not take it";
    const auto start = Clock::now();
    PressKey(VK_RETURN);
    EXPECT_TRUE(WaitClosed(prompt_));
    EXPECT_TRUE(editor().WaitIdle(kLongStep)) << "the editor stayed busy";
    timing.total = timing.reading + SecondsSince(start);
    return timing;
  }

  HWND prompt_ = nullptr;
};

TEST_P(LargeDocument, CommandsAgainstTheEditControlAlone) {
  const std::size_t documentBytes = static_cast<std::size_t>(GetParam()) << 20;
  const std::wstring text = MixedLines(documentBytes);
  const Bytes bytes = Gbk(text);
  const std::wstring password = Wide("大文档 bench-7");
  const Bytes sealed = SealedAs(bytes, password);
  const std::wstring sealedText = vantrel::DecodeGbk(sealed);
  const std::wstring source = dir_.File(L"document.txt");
  ASSERT_TRUE(WriteFileBytes(source, bytes));
  const SIZE editSize = OuterSize(editor().editBox());
  const std::vector<double> prompt = PromptAlone();

  std::vector<double> control;
  std::vector<double> open;
  double controlMemory = 0;
  for (int run = 0; run < BenchRepetitions(); ++run) {
    const ControlRun alone = EditControlAlone(text, editSize);
    control.push_back(alone.seconds);
    controlMemory = std::max(controlMemory, alone.workingSetGrowth);
    open.push_back(TimeFileCommand(kLongStep, kCmdOpen, source, run > 0));
    ASSERT_TRUE(SameText(editor().Text(), text)) << "after Open";
  }

  // Decrypt replaces the sealed text, so its control drops that text's layout too.
  const ControlRun sealedControl = EditControlAlone(sealedText, editSize, &text);
  const SealTiming encrypt = TimeSealCommand(kCmdEncrypt, password, Median(prompt));
  ASSERT_TRUE(SameText(editor().Text(), sealedText)) << "after Encrypt";
  const SealTiming decrypt = TimeSealCommand(kCmdDecrypt, password, Median(prompt));
  ASSERT_TRUE(SameText(editor().Text(), text)) << "after Decrypt";

  std::vector<double> save;
  for (int run = 0; run < BenchRepetitions(); ++run) {
    const std::wstring saved = dir_.File(L"saved" + std::to_wstring(run) + L".txt");
    save.push_back(TimeFileCommand(kLongStep, kCmdSave, saved));
    ASSERT_TRUE(SameBytes(ReadFileBytes(saved), bytes)) << "the saved file";
  }
  const std::optional<ProcessMemory> memory = MemoryOf(editor().processId());
  ASSERT_TRUE(memory) << "no memory figures for the editor";

  const double mib = static_cast<double>(bytes.size()) / kMiB;
  const double plainControl = Median(control);
  std::printf(
      "[ bench ] %.0f MiB document: %zu bytes, %zu characters (sealed: %zu characters)\n"
      "[ bench ]   control alone, document: %.2f s (runs: %s); its working set grew %.1f MiB\n"
      "[ bench ]   control alone, sealed text: %.2f s, then the document over it: %.2f s\n"
      "[ bench ]   password prompt alone: %.2f s (runs: %s), left out of Encrypt and Decrypt\n"
      "[ bench ]   Open    %8.2f s  %5.2fx the control (target 1.15x; runs: %s)\n"
      "[ bench ]   Encrypt %8.2f s  %5.2fx the control with the sealed text (target 1.15x); "
      "%.1fx with the document; reading the box %.2f s\n"
      "[ bench ]   Decrypt %8.2f s  %5.2fx the control with the document over the sealed text "
      "(target 1.15x), %.2fx with the document alone; reading the box %.2f s\n"
      "[ bench ]   Save    %8.2f s  %5.2fx the control (target 0.2x; runs: %s)\n"
      "[ bench ]   editor's peak working set %.1f MiB: %.1fx the document (target under 10x)\n",
      mib, bytes.size(), text.size(), sealedText.size(), plainControl, List(control).c_str(),
      controlMemory, sealedControl.seconds, sealedControl.replacedSeconds, Median(prompt),
      List(prompt).c_str(), Median(open), Median(open) / plainControl, List(open).c_str(),
      encrypt.total, encrypt.total / sealedControl.seconds, encrypt.total / plainControl,
      encrypt.reading, decrypt.total, decrypt.total / sealedControl.replacedSeconds,
      decrypt.total / plainControl, decrypt.reading, Median(save), Median(save) / plainControl,
      List(save).c_str(), memory->peakWorkingSet, memory->peakWorkingSet / mib);
}

// Lets a wrapped line break only every eighth character, so wrapping tries about one break a
// line where sealed text offers one at almost every character.
int CALLBACK BreakEveryEighth(LPWSTR, int index, int count, int action) {
  switch (action) {
    case WB_LEFT:
      return index > 0 ? (index - 1) / 8 * 8 : 0;
    case WB_RIGHT:
      return std::min(index + 1, count);
    default:
      return FALSE;
  }
}

// About as many characters of sealed text as one line of the editor's box holds.
constexpr int kSealedLineLength = 50;

// The least any wrapping of `text` costs Wine's layout: one analysis of each piece of
// `lineLength` characters, with the edit control's flags and font, as if every line were laid
// out once and no break were tried.
double OneLayoutPass(const std::wstring& text, int lineLength) {
  HDC dc = GetDC(nullptr);
  const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SCRIPT_TABDEF tabs{};
  tabs.iScale = metrics.tmAveCharWidth;
  const auto start = Clock::now();
  for (std::size_t at = 0; at < text.size(); at += static_cast<std::size_t>(lineLength)) {
    const int length =
        static_cast<int>(std::min(static_cast<std::size_t>(lineLength), text.size() - at));
    SCRIPT_STRING_ANALYSIS analysis = nullptr;
    if (SUCCEEDED(ScriptStringAnalyse(dc, text.data() + at, length, 2 * length + 16, -1,
                                      SSA_LINK | SSA_FALLBACK | SSA_GLYPHS | SSA_TAB, -1, nullptr,
                                      nullptr, nullptr, &tabs, nullptr, &analysis)))
      ScriptStringFree(&analysis);
  }
  const double seconds = SecondsSince(start);
  SelectObject(dc, oldFont);
  ReleaseDC(nullptr, dc);
  return seconds;
}

// What wrapping costs the control with sealed text: the same text wrapped as the editor wraps
// it, wrapped with fewer breaks to try, and not wrapped at all, against the document.
TEST_P(LargeDocument, SealedTextLayoutRoutes) {
  const std::wstring text = MixedLines(static_cast<std::size_t>(GetParam()) << 20);
  const std::wstring sealedText =
      vantrel::DecodeGbk(SealedAs(Gbk(text), Wide("大文档 bench-7")));
  const SIZE editSize = OuterSize(editor().editBox());
  const double plain = EditControlAlone(text, editSize).seconds;
  const double wrapped = EditControlAlone(sealedText, editSize).seconds;
  const double fewerBreaks =
      EditControlAlone(sealedText, editSize, nullptr, {.breakProc = BreakEveryEighth}).seconds;
  const double unwrapped =
      EditControlAlone(sealedText, editSize, nullptr, {.extraStyle = ES_AUTOHSCROLL}).seconds;
  const double onePass = OneLayoutPass(sealedText, kSealedLineLength);
  std::printf(
      "[ bench ] %d MiB, the control alone (%ld x %ld): document %.2f s; sealed text wrapped "
      "%.2f s (%.1fx), wrapped with a break every 8 characters %.2f s (%.1fx), not wrapped "
      "%.2f s (%.1fx); one layout pass over it in pieces of %d characters %.2f s (%.1fx)\n",
      GetParam(), editSize.cx, editSize.cy, plain, wrapped, wrapped / plain, fewerBreaks,
      fewerBreaks / plain, unwrapped, unwrapped / plain, kSealedLineLength, onePass,
      onePass / plain);
}

INSTANTIATE_TEST_SUITE_P(Sizes,
                         LargeDocument,
                         testing::ValuesIn(BenchSizesInMiB("1,4,16")),
                         BenchSizeName);

}  // namespace
}  // namespace e2e
