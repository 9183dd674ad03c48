/*
 * Shows real system message boxes through Win32Platform::ShowMessage over a test window and checks
 * both how each box looks and the Answer it returns. Show passes HandleModal a callback that,
 * while the box is open, reads its title, text, default button, icon and the owner's enabled state
 * into a SeenBox, then closes it with a click, a key or WM_CLOSE. Keys and clicks are posted
 * rather than sent, so the box's own modal loop handles them.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "win32/wide_text.h"
#include "editor/platform/win32_platform.h"
#include "tests/win32/test_window.h"

namespace vantrel {
namespace {

constexpr int kIconControl = 1088;  // the icon of a system message box
// Dialog id the box's message text is read from.
constexpr int kTextControl = 0xFFFF;

// Filled while the box is open; ownerEnabled starts true, so a box that never appeared fails the
// disabled-owner check.
struct SeenBox {
  std::wstring title;
  std::wstring text;
  int defaultButton = 0;
  HICON icon = nullptr;
  bool ownerEnabled = true;
};

void PressKey(WPARAM key) {
  const HWND focus = GetFocus();
  PostMessageW(focus, WM_KEYDOWN, key, 1);
  // Posted to whichever control in the open box has the focus; the key-up lParam sets the
  // previous-state and transition bits with a repeat count of one.
  PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
}

void Click(HWND box, int id) {
  // Posts the notification a clicked button sends its parent, with the button's handle, so the box
  // reacts as to a real click.
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

// The button drawn as the default one (DM_GETDEFID is not reliable for message boxes).
int DefaultButton(HWND box) {
  // The first of these ids whose button has the default-push style wins; 0 when none has it.
  for (const int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
    const HWND button = GetDlgItem(box, id);
    if (button != nullptr &&
        (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      return id;
    }
  }
  return 0;
}

// Shows a real box, records how it looks, then closes it with `close`.
Answer Show(const std::string& title,
            Buttons buttons,
            const std::function<void(HWND)>& close,
            SeenBox& seen,
            Icon icon = Icon::kNone) {
  test::TestWindow window;
  // SW_SHOWNA shows the owner without activating it.
  ShowWindow(window.window(), SW_SHOWNA);
  Win32Platform platform(window.window(), window.edit());
  // Stays kOk unless ShowMessage returns and overwrites it.
  Answer answer = Answer::kOk;
  window.HandleModal(
      nullptr,
      [&](HWND box) {
        wchar_t text[256] = {};
        GetWindowTextW(box, text, 256);
        seen.title = text;
        GetDlgItemTextW(box, kTextControl, text, 256);
        seen.text = text;
        seen.defaultButton = DefaultButton(box);
        const HWND iconControl = GetDlgItem(box, kIconControl);
        // Only a visible icon control counts; otherwise no sign is recorded.
        seen.icon = iconControl != nullptr && IsWindowVisible(iconControl)
                        ? reinterpret_cast<HICON>(SendMessageW(iconControl, STM_GETICON, 0, 0))
                        : nullptr;
        // Read here, before the box closes and the owner's windows are enabled again.
        seen.ownerEnabled = IsWindowEnabled(window.window()) != FALSE;
        close(box);
      },
      [&] { answer = platform.ShowMessage("第一行\n第二行", title, buttons, icon); });
  return answer;
}

TEST(MessageBoxTest, ButtonsKeysAndCloseBoxGiveTheirAnswers) {
  const struct {
    const char* how;
    Buttons buttons;
    std::function<void(HWND)> close;
    Answer answer;
    int defaultButton;
  } cases[] = {
      {"Yes", Buttons::kYesNoCancel, [](HWND b) { Click(b, IDYES); }, Answer::kYes, IDYES},
      {"No", Buttons::kYesNoCancel, [](HWND b) { Click(b, IDNO); }, Answer::kNo, IDYES},
      {"Cancel", Buttons::kYesNoCancel, [](HWND b) { Click(b, IDCANCEL); }, Answer::kCancel, IDYES},
      {"Enter", Buttons::kYesNoCancel, [](HWND) { PressKey(VK_RETURN); }, Answer::kYes, IDYES},
      {"Esc", Buttons::kYesNoCancel, [](HWND) { PressKey(VK_ESCAPE); }, Answer::kCancel, IDYES},
      {"close box", Buttons::kYesNoCancel, [](HWND b) { PostMessageW(b, WM_CLOSE, 0, 0); },
       Answer::kCancel, IDYES},
      {"OK", Buttons::kOk, [](HWND b) { Click(b, IDOK); }, Answer::kOk, IDOK},
      // The two-button boxes ask before a step that cannot be undone: Enter gives the safe answer.
      {"Esc on OK/Cancel", Buttons::kOkCancel, [](HWND) { PressKey(VK_ESCAPE); }, Answer::kCancel,
       IDCANCEL},
      {"Enter on OK/Cancel", Buttons::kOkCancel, [](HWND) { PressKey(VK_RETURN); }, Answer::kCancel,
       IDCANCEL},
      {"OK on OK/Cancel", Buttons::kOkCancel, [](HWND b) { Click(b, IDOK); }, Answer::kOk,
       IDCANCEL},
      {"Enter on Yes/No", Buttons::kYesNo, [](HWND) { PressKey(VK_RETURN); }, Answer::kNo, IDNO},
      {"Yes on Yes/No", Buttons::kYesNo, [](HWND b) { Click(b, IDYES); }, Answer::kYes, IDNO},
  };
  for (const auto& c : cases) {
    SeenBox seen;
    // Every case uses the same title and two-line text, so only the buttons, closing action,
    // answer and default button vary.
    EXPECT_EQ(Show("标题", c.buttons, c.close, seen), c.answer) << c.how;
    EXPECT_EQ(seen.title, Utf8ToWide("标题")) << c.how;
    EXPECT_EQ(seen.text, Utf8ToWide("第一行\n第二行")) << c.how;
    EXPECT_EQ(seen.defaultButton, c.defaultButton) << c.how;
    EXPECT_EQ(seen.icon, nullptr) << c.how;
    EXPECT_FALSE(seen.ownerEnabled) << c.how << ": task-modal disables the thread's windows";
  }
}

TEST(MessageBoxTest, ShowsTheSystemsWarningOrErrorSignOnlyWhenAsked) {
  const struct {
    const char* name;
    Icon icon;
    HICON expected;
  } cases[] = {
      {"none", Icon::kNone, nullptr},
      {"warning", Icon::kWarning, LoadIconW(nullptr, IDI_WARNING)},
      {"error", Icon::kError, LoadIconW(nullptr, IDI_ERROR)},
  };
  for (const auto& c : cases) {
    SeenBox seen;
    Show(
        "标题", Buttons::kOk, [](HWND b) { Click(b, IDOK); }, seen, c.icon);
    // LoadIconW with a null instance returns the shared system icon, so comparing handles is
    // meaningful.
    EXPECT_EQ(seen.icon, c.expected) << c.name;
  }
  // Warning and error must differ, or a box showing the wrong sign could still pass.
  EXPECT_NE(cases[1].expected, cases[2].expected);
}

TEST(MessageBoxTest, NoTitleMeansTheDefaultTitle) {
  SeenBox seen;
  // An empty title goes through ShowMessage, and the box must show the program's default title.
  Show(
      "", Buttons::kOk, [](HWND b) { Click(b, IDOK); }, seen);
  EXPECT_EQ(seen.title, Utf8ToWide("信息："));
}

}  // namespace
}  // namespace vantrel
