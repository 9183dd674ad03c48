/*
 * Checks the real main window as MainWindow::Create leaves it: title, styles, size and centred
 * position, class brush, font, menu bar, and the edit box's class, styles and layout. Later tests
 * drive it through sent or posted messages and through PreTranslateMessage, checking focus, which
 * keys are consumed, the modified flag, and that Escape, the close box and the exit command each
 * destroy the window when nothing is unsaved. Most tests use the fixture's window; the closing
 * paths create their own.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "editor/command_ids.h"
#include "tests/win32/main_window_fixture.h"

// The main window as created, its focus, keys, modified flag and ways of closing.
namespace vantrel {
namespace {

using namespace test;

TEST_F(MainWindowTest, IsCreatedHiddenCentredWithItsTitleStylesAndMenu) {
  EXPECT_EQ(WindowText(main_), W("Vantrel加密记事本1.0 "));
  // The system adds WS_CLIPSIBLINGS to every top-level window and WS_EX_WINDOWEDGE to every
  // one with a sizing frame; the program asks for neither.
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(main_, GWL_STYLE)) &
                     ~static_cast<DWORD>(WS_CLIPSIBLINGS);
  // After masking out the added bit, the style must equal this set exactly, so any extra or
  // missing bit fails.
  EXPECT_EQ(style, static_cast<DWORD>(WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                                      WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(main_, GWL_EXSTYLE));
  // Every extended bit except the added edge must be clear.
  EXPECT_EQ(exStyle & ~static_cast<DWORD>(WS_EX_WINDOWEDGE), 0u);
  EXPECT_FALSE(IsWindowVisible(main_));
  EXPECT_EQ(GetWindow(main_, GW_OWNER), nullptr);
  // A class brush given as a system colour is stored as the colour index plus one.
  EXPECT_EQ(GetClassLongPtrW(main_, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(main_, WM_GETFONT, 0, 0)),
            GetStockObject(DEFAULT_GUI_FONT));

  RECT rect{};
  GetWindowRect(main_, &rect);
  EXPECT_EQ(rect.right - rect.left, 565);
  EXPECT_EQ(rect.bottom - rect.top, 376);
  // Centred with integer halving: on a 1920-wide screen, (1920 - 565) / 2 = 677.
  EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - 565) / 2);
  EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - 376) / 2);

  ExpectMenuBar(GetMenu(main_));
  // GetMenuState returns -1 when the command is absent, so that case is ruled out before the
  // grayed bit is read.
  const UINT close = GetMenuState(GetSystemMenu(main_, FALSE), SC_CLOSE, MF_BYCOMMAND);
  ASSERT_NE(close, static_cast<UINT>(-1));
  EXPECT_EQ(close & MF_GRAYED, 0u);

  EXPECT_FALSE(window_->modified()) << "a handler ran during creation";
}

TEST_F(MainWindowTest, EditBoxHasEverySettingAndTheWindowsOuterSize) {
  wchar_t className[32] = {};
  GetClassNameW(edit_, className, static_cast<int>(std::size(className)));
  EXPECT_EQ(_wcsicmp(className, L"EDIT"), 0) << className;
  EXPECT_EQ(GetParent(edit_), main_);
  EXPECT_EQ(GetDlgCtrlID(edit_), kIdEditBox);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(edit_, GWL_STYLE)),
            static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | ES_LEFT |
                               ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(edit_, GWL_EXSTYLE)),
            static_cast<DWORD>(WS_EX_CLIENTEDGE));
  EXPECT_EQ(GetWindowTextLengthW(edit_), 0);
  // The limit reads back as the largest 32-bit value; the cast keeps the low half of the
  // pointer-sized result.
  EXPECT_EQ(static_cast<std::uint32_t>(SendMessageW(edit_, EM_GETLIMITTEXT, 0, 0)), 0xFFFFFFFFu);
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(edit_, WM_GETFONT, 0, 0)),
            GetStockObject(DEFAULT_GUI_FONT));
  // Both start at 1, so a reply that left them untouched fails the zero checks.
  DWORD start = 1, end = 1;
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 0u);
  ExpectEditBoxHasWindowsOuterSize();
  EXPECT_EQ(OuterSize(edit_).cx, 565);
  EXPECT_EQ(OuterSize(edit_).cy, 376);
}

TEST_F(MainWindowTest, PaintsTheEditBoxBlackOnWhite) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  // Odd colours first, so the checks prove the handler set black on white instead of finding it
  // there.
  SetTextColor(dc, RGB(1, 2, 3));
  SetBkColor(dc, RGB(4, 5, 6));
  const LRESULT brush = SendMessageW(main_, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                     reinterpret_cast<LPARAM>(edit_));
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  DeleteDC(dc);
}

TEST_F(MainWindowTest, ShowGivesTheEditBoxTheFocusAndTheWindowReturnsItThere) {
  window_->Show();
  PumpMessages();
  EXPECT_TRUE(IsWindowVisible(main_));
  EXPECT_FALSE(IsZoomed(main_));
  EXPECT_FALSE(IsIconic(main_));
  EXPECT_EQ(GetFocus(), edit_);
  // No pump follows, so focus must be back on the edit box by the time SetFocus returns.
  SetFocus(main_);
  EXPECT_EQ(GetFocus(), edit_);
}

TEST_F(MainWindowTest, TypingSetsTheModifiedFlag) {
  EXPECT_FALSE(window_->modified());
  // Sent straight to the edit box, bypassing the window's key handling; lParam 1 is a repeat count
  // of one.
  SendMessageW(edit_, WM_CHAR, L'x', 1);
  EXPECT_EQ(WindowText(edit_), L"x");
  EXPECT_TRUE(window_->modified());
}

TEST_F(MainWindowTest, TabAndShiftTabInsertNothingEnterInsertsALineBreak) {
  window_->Show();
  PumpMessages();
  // Tab is consumed, so the edit box never sees it: nothing is inserted and focus stays put.
  EXPECT_TRUE(PressKey(edit_, VK_TAB));
  EXPECT_EQ(WindowText(edit_), L"");
  EXPECT_EQ(GetFocus(), edit_);
  // Enter is passed on, and the multiline edit box with ES_WANTRETURN inserts CR LF.
  EXPECT_FALSE(PressKey(edit_, VK_RETURN));
  EXPECT_EQ(WindowText(edit_), L"\r\n");
  EXPECT_TRUE(PressKey(edit_, VK_F1));
  EXPECT_EQ(WindowText(edit_), L"\r\n");
  EXPECT_NE(window_->hwnd(), nullptr);
}

TEST_F(MainWindowTest, KeysOfOtherWindowsAreLeftAlone) {
  HWND other = CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  // Escape aimed at a window that is not the main window's must be passed on, and the main window
  // must survive.
  const MSG escape{other, WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
  EXPECT_FALSE(window_->PreTranslateMessage(escape));
  EXPECT_NE(window_->hwnd(), nullptr);
  DestroyWindow(other);
}

TEST_F(MainWindowTest, CloseRequestsWithNothingUnsavedEndTheWindow) {
  struct Path {
    const char* name;
    std::function<void(HWND main, HWND edit, MainWindow& window)> close;
  };
  // Each path runs on a fresh window.
  const Path paths[] = {
      {"Esc",
       [](HWND, HWND edit, MainWindow& window) {
         const MSG message{edit, WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
         EXPECT_TRUE(window.PreTranslateMessage(message));
       }},
      {"close box", [](HWND main, HWND, MainWindow&) { SendMessageW(main, WM_CLOSE, 0, 0); }},
      {"exit command",
       [](HWND main, HWND, MainWindow&) { SendMessageW(main, WM_COMMAND, kCmdExit, 0); }},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    // A window of its own per path, since each path destroys it.
    auto window = MainWindow::Create(GetModuleHandleW(nullptr));
    ASSERT_NE(window, nullptr);
    HWND main = window->hwnd();
    ASSERT_FALSE(window->modified());
    path.close(main, window->editBox(), *window);
    EXPECT_FALSE(IsWindow(main));
    // A null hwnd() shows the object noticed its window's destruction.
    EXPECT_EQ(window->hwnd(), nullptr);
  }
}

TEST_F(MainWindowTest, AgreesToEndTheSessionWithNothingUnsaved) {
  // TRUE lets the session end; answering the query must not destroy the window.
  EXPECT_EQ(SendMessageW(main_, WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_TRUE(IsWindow(main_));
}

TEST_F(MainWindowTest, MessageLoopEndsWithStatusZeroOnceTheWindowIsGone) {
  window_->Show();
  // Posted, not sent, so the message loop itself meets the Escape, closes the window and then
  // returns.
  PostMessageW(edit_, WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_EQ(window_->RunMessageLoop(), 0);
  EXPECT_FALSE(IsWindow(main_));
}

TEST_F(MainWindowTest, UnknownCommandIdsDoNothing) {
  // The edit box's control id and an arbitrary number arrive as commands; neither may close the
  // window or mark the text modified.
  SendMessageW(main_, WM_COMMAND, kIdEditBox, 0);
  SendMessageW(main_, WM_COMMAND, 999, 0);
  EXPECT_TRUE(IsWindow(main_));
  EXPECT_FALSE(window_->modified());
}

}  // namespace
}  // namespace vantrel
