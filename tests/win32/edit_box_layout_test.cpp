#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include "tests/win32/main_window_fixture.h"

// The resize rule, and the edit box's text kept in view at every size.
namespace vantrel {
namespace {

using namespace test;

TEST(ResizeRuleTest, ClampsTheEditBoxSize) {
  const std::pair<int, int> cases[] = {{-100, 0},      {-1, 0},        {0, 0},          {376, 376},
                                       {32627, 32627}, {32628, 32627}, {1 << 30, 32627}};
  for (const auto& [size, clamped] : cases) {
    EXPECT_EQ(ClampEditBoxSize(size), clamped) << size;
  }
}

TEST_F(MainWindowTest, EditBoxFollowsEverySizeChange) {
  window_->Show();
  struct Step {
    const char* name;
    std::function<void()> apply;
  };
  const Step steps[] = {
      {"larger", [&] { SetWindowPos(main_, nullptr, 10, 20, 800, 600, SWP_NOZORDER); }},
      {"smaller", [&] { SetWindowPos(main_, nullptr, 30, 40, 200, 150, SWP_NOZORDER); }},
      {"maximized", [&] { ShowWindow(main_, SW_MAXIMIZE); }},
      {"restored", [&] { ShowWindow(main_, SW_RESTORE); }},
      {"minimized", [&] { ShowWindow(main_, SW_MINIMIZE); }},
      {"restored again", [&] { ShowWindow(main_, SW_RESTORE); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.apply();
    PumpMessages();
    ExpectEditBoxHasWindowsOuterSize();
  }
  EXPECT_EQ(OuterSize(edit_).cx, 200);
  EXPECT_EQ(OuterSize(edit_).cy, 150);
}

// A rectangle of the edit box's client area in the main window's client area.
RECT InMainClientArea(HWND edit, RECT rect) {
  MapWindowPoints(edit, GetParent(edit), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The edit box keeps the window's outer size, yet its text is laid out only inside the client
// area: at every size the last line and the caret at the end of a long text can be seen.
TEST_F(MainWindowTest, EveryLineOfALongTextCanBeBroughtIntoView) {
  window_->Show();
  std::wstring text;
  for (int line = 1; line <= 60; ++line) {
    text += W("第") + std::to_wstring(line) + W("行 line ") + std::to_wstring(line) + L"\r\n";
  }
  text += W("最后一行 the very last line, long enough to wrap in a narrow window");
  SendMessageW(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  const auto last = static_cast<WPARAM>(text.size() - 1);
  const int lineHeight = LineHeight(edit_);

  struct Step {
    const char* name;
    std::function<void()> apply;
  };
  const Step steps[] = {
      {"at start", [] {}},
      {"larger", [&] { SetWindowPos(main_, nullptr, 10, 20, 800, 600, SWP_NOZORDER); }},
      {"narrow", [&] { SetWindowPos(main_, nullptr, 30, 40, 260, 300, SWP_NOZORDER); }},
      {"maximized", [&] { ShowWindow(main_, SW_MAXIMIZE); }},
      {"restored", [&] { ShowWindow(main_, SW_RESTORE); }},
      {"minimized", [&] { ShowWindow(main_, SW_MINIMIZE); }},
      {"restored after minimize", [&] { ShowWindow(main_, SW_RESTORE); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.apply();
    PumpMessages();
    ExpectEditBoxHasWindowsOuterSize();
    if (IsIconic(main_)) {
      continue;
    }
    RECT client{};
    GetClientRect(main_, &client);
    RECT format{};
    SendMessageW(edit_, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    format = InMainClientArea(edit_, format);
    EXPECT_GE(format.left, client.left);
    EXPECT_GE(format.top, client.top);
    EXPECT_LE(format.right, client.right);
    EXPECT_LE(format.bottom, client.bottom);

    SetFocus(edit_);
    SendMessageW(edit_, EM_SETSEL, last + 1, static_cast<LPARAM>(last + 1));
    SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
    PumpMessages();
    const auto position = static_cast<DWORD>(SendMessageW(edit_, EM_POSFROMCHAR, last, 0));
    RECT lastCharacter{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position)),
                       0, 0};
    lastCharacter.right = lastCharacter.left + 1;
    lastCharacter.bottom = lastCharacter.top + lineHeight;
    lastCharacter = InMainClientArea(edit_, lastCharacter);
    EXPECT_GE(lastCharacter.top, client.top);
    EXPECT_LE(lastCharacter.bottom, client.bottom);
    EXPECT_LT(lastCharacter.left, client.right);

    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    RECT caretRect{caret.x, caret.y, caret.x + 1, caret.y + lineHeight};
    caretRect = InMainClientArea(edit_, caretRect);
    EXPECT_GE(caretRect.top, client.top);
    EXPECT_LE(caretRect.bottom, client.bottom);
    EXPECT_LE(caretRect.right, client.right);
  }
}

// Whether the line of character `index` lies wholly inside the main window's client area.
bool CharacterLineInView(HWND main, HWND edit, LRESULT index) {
  const LRESULT line = SendMessageW(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(index), 0);
  const LRESULT first = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
  RECT client{};
  GetClientRect(main, &client);
  RECT format{};
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  format = InMainClientArea(edit, format);
  const LONG top = format.top + static_cast<LONG>(line - first) * LineHeight(edit);
  return line >= first && top >= client.top && top + LineHeight(edit) <= client.bottom &&
         top + LineHeight(edit) <= format.bottom;
}

// A long note keeps its view through every kind of size change: the caret at its end stays in
// view, and a view scrolled into the middle comes back to the same text.
TEST_F(MainWindowTest, TheViewAndTheCaretSurviveEverySizeChange) {
  window_->Show();
  std::wstring text;
  for (int line = 1; line <= 3000; ++line) {
    text += W("第") + std::to_wstring(line) + W("行，一段足够长、在窄窗口里会折行的文字 line ") +
            std::to_wstring(line) + L"\r\n";
  }
  text += W("最后一行");
  SendMessageW(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  const auto end = static_cast<LRESULT>(text.size());
  SetFocus(edit_);

  struct Change {
    const char* name;
    std::function<void()> there;
    std::function<void()> back;
  };
  const Change changes[] = {
      {"minimize and restore", [&] { ShowWindow(main_, SW_MINIMIZE); },
       [&] { ShowWindow(main_, SW_RESTORE); }},
      {"maximize and restore", [&] { ShowWindow(main_, SW_MAXIMIZE); },
       [&] { ShowWindow(main_, SW_RESTORE); }},
      {"narrower and back",
       [&] { SetWindowPos(main_, nullptr, 0, 0, 300, 250, SWP_NOMOVE | SWP_NOZORDER); },
       [&] {
         SetWindowPos(main_, nullptr, 0, 0, kMainWindowWidth, kMainWindowHeight,
                      SWP_NOMOVE | SWP_NOZORDER);
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // The caret at the end, as after typing there.
    SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(end), end);
    SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
    PumpMessages();
    ASSERT_TRUE(CharacterLineInView(main_, edit_, end));
    const LRESULT firstBefore = SendMessageW(edit_, EM_GETFIRSTVISIBLELINE, 0, 0);
    change.there();
    PumpMessages();
    if (!IsIconic(main_)) {
      EXPECT_TRUE(CharacterLineInView(main_, edit_, end)) << "there";
    }
    change.back();
    PumpMessages();
    EXPECT_TRUE(CharacterLineInView(main_, edit_, end)) << "back";
    EXPECT_EQ(SendMessageW(edit_, EM_GETFIRSTVISIBLELINE, 0, 0), firstBefore);

    // The caret at the start and the view in the middle: the same text on top afterwards.
    SendMessageW(edit_, EM_SETSEL, 0, 0);
    SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
    SendMessageW(edit_, EM_LINESCROLL, 0, 1500);
    PumpMessages();
    const LRESULT top =
        SendMessageW(edit_, EM_LINEINDEX,
                     static_cast<WPARAM>(SendMessageW(edit_, EM_GETFIRSTVISIBLELINE, 0, 0)), 0);
    ASSERT_GT(top, 0);
    change.there();
    PumpMessages();
    change.back();
    PumpMessages();
    EXPECT_EQ(
        SendMessageW(edit_, EM_LINEINDEX,
                     static_cast<WPARAM>(SendMessageW(edit_, EM_GETFIRSTVISIBLELINE, 0, 0)), 0),
        top);
  }
}

}  // namespace
}  // namespace vantrel
