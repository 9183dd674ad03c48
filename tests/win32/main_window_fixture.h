/*
 * Shared helpers for the main-window tests: readers for any window's size, position and text, a
 * pump for queued messages, a fixture that creates a fresh MainWindow before each test and
 * destroys it after, and a check of a menu bar against a hand-written table. The fixture keeps the
 * window object plus the raw handles of the frame and its edit box, so tests can send messages to
 * them directly. ExpectMenuBar reads each row through ReadItem and compares it, position by
 * position, with kExpectedBar.
 */
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "editor/command_ids.h"
#include "editor/main_window.h"
#include "win32/wide_text.h"

// What the tests of the main window share: a few window helpers and a fixture that creates the
// real window.
namespace vantrel::test {

inline std::wstring W(std::string_view utf8) {
  return Utf8ToWide(utf8);
}

// Outer size with frame and caption, taken from the screen rectangle; a 565 by 376 window gives
// {565, 376}.
inline SIZE OuterSize(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// A child's top-left corner in its parent's client area.
inline POINT PositionInParent(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  POINT corner{rect.left, rect.top};
  ScreenToClient(GetParent(child), &corner);
  return corner;
}

inline std::wstring WindowText(HWND window) {
  // Sized from the reported length plus one for the terminator, then cut to the count actually
  // copied, so no trailing NULs remain; an empty window gives an empty string.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

inline void PumpMessages() {
  MSG message;
  // Handles only what is already queued for this thread, for any window, and returns once the
  // queue is empty; it never waits for new messages.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = MainWindow::Create(GetModuleHandleW(nullptr));
    // A failed create ends SetUp here and the test body is skipped, with the last error in the
    // message.
    ASSERT_NE(window_, nullptr) << GetLastError();
    main_ = window_->hwnd();
    edit_ = window_->editBox();
  }
  void TearDown() override {
    window_.reset();
    // The window is destroyed first, so messages still queued are handled before the next test's
    // window exists.
    PumpMessages();
  }

  // Runs a key press through the window's key handling and, unless consumed, dispatches it as
  // the message loop would.
  bool PressKey(HWND target, unsigned key) {
    // Repeat count 1 in lParam, zero time and point; the same order as the message loop:
    // PreTranslateMessage, then TranslateMessage and DispatchMessageW.
    const MSG message{target, WM_KEYDOWN, key, 1, 0, {}};
    const bool consumed = window_->PreTranslateMessage(message);
    if (!consumed) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    PumpMessages();
    return consumed;
  }

  void ExpectEditBoxHasWindowsOuterSize() {
    const SIZE mainSize = OuterSize(main_);
    const SIZE editSize = OuterSize(edit_);
    EXPECT_EQ(editSize.cx, mainSize.cx);
    EXPECT_EQ(editSize.cy, mainSize.cy);
    const POINT corner = PositionInParent(edit_);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);
  }

  std::unique_ptr<MainWindow> window_;
  HWND main_ = nullptr;
  HWND edit_ = nullptr;
};

// One row of a menu as the system holds it.
struct BuiltItem {
  std::wstring text;  // empty for a separator
  bool separator = false;
  unsigned id = 0;
  HMENU popup = nullptr;
  UINT state = 0;
};

inline BuiltItem ReadItem(HMENU menu, int position) {
  // Text longer than this 64-character buffer comes back cut.
  wchar_t text[64] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
  info.dwTypeData = text;
  info.cch = static_cast<UINT>(std::size(text));
  EXPECT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info));
  return {text, (info.fType & MFT_SEPARATOR) != 0, info.wID, info.hSubMenu, info.fState};
}

// The menu bar as the user sees it, written out independently of the menu definition.
struct ExpectedMenu {
  const char* title;
  std::vector<std::pair<const char*, unsigned>> items;  // "-" for a separator
};

// Each pulldown's items in screen order with the command each must send; separators carry id 0,
// which is never checked.
inline const std::vector<ExpectedMenu> kExpectedBar = {
    {"文件",
     {{"新建", kCmdNew}, {"打开", kCmdOpen}, {"保存", kCmdSave}, {"-", 0}, {"退出", kCmdExit}}},
    {"高级", {{"加密", kCmdEncrypt}, {"解密", kCmdDecrypt}}},
    {"帮助",
     {{"版权", kCmdAbout}, {"加密方法", kCmdEncryptionNote}, {"解密方法", kCmdDecryptionNote}}},
};

inline void ExpectMenuBar(HMENU bar) {
  // Counts are asserted before indexing, so a missing pulldown or row stops the check; ids gathers
  // the commands of every pulldown, so one command on two rows fails.
  ASSERT_EQ(GetMenuItemCount(bar), static_cast<int>(kExpectedBar.size()));
  std::set<unsigned> ids;
  for (std::size_t m = 0; m < kExpectedBar.size(); ++m) {
    const ExpectedMenu& expected = kExpectedBar[m];
    const BuiltItem pulldown = ReadItem(bar, static_cast<int>(m));
    EXPECT_EQ(pulldown.text, W(expected.title));
    // Only the grayed and checked bits are tested; other state bits are ignored.
    EXPECT_EQ(pulldown.state & (MFS_GRAYED | MFS_CHECKED), 0u) << expected.title;
    ASSERT_NE(pulldown.popup, nullptr) << expected.title;
    ASSERT_EQ(GetMenuItemCount(pulldown.popup), static_cast<int>(expected.items.size()));
    for (std::size_t i = 0; i < expected.items.size(); ++i) {
      const auto& [text, id] = expected.items[i];
      const BuiltItem item = ReadItem(pulldown.popup, static_cast<int>(i));
      SCOPED_TRACE(text);
      EXPECT_EQ(item.popup, nullptr);
      if (std::string_view(text) == "-") {
        EXPECT_TRUE(item.separator);  // the system reports separators as disabled
        continue;
      }
      EXPECT_FALSE(item.separator);
      EXPECT_EQ(item.state & (MFS_GRAYED | MFS_CHECKED), 0u);
      // No ampersand means no underlined mnemonic in any item.
      EXPECT_EQ(item.text.find(L'&'), std::wstring::npos);
      EXPECT_EQ(item.text, W(text));
      EXPECT_EQ(item.id, id);
      EXPECT_TRUE(ids.insert(item.id).second) << "id used twice: " << item.id;
    }
  }
}

}  // namespace vantrel::test
