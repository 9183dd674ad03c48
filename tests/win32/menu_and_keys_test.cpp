/*
 * Tests the parts the main window is built from without creating a window: BuildMenuBar on
 * kMenuTree, checked by the fixture's ExpectMenuBar, and its refusal of a tree that starts with an
 * item; IsMenuCommand; ClassifyKey on key and modifier combinations; and ProgramFolder on sample
 * executable paths.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/command_ids.h"
#include "editor/keyboard.h"
#include "editor/menu_builder.h"
#include "editor/menu_tree.h"
#include "editor/startup.h"
#include "tests/win32/main_window_fixture.h"

// The menu bar as built, the window's own keys and the start-up folder.
namespace vantrel {
namespace {

using namespace test;

TEST(MenuBarTest, BuildsEveryItemInOrderEnabledUncheckedWithItsOwnId) {
  MenuHandle bar = BuildMenuBar(kMenuTree);
  // A failed build gives a handle that converts to false.
  ASSERT_TRUE(bar);
  ExpectMenuBar(bar.get());
}

TEST(MenuBarTest, RefusesAnItemBeforeAnyPulldown) {
  // The item comes before any pulldown, so nothing can hold it and the whole build is refused.
  const MenuItem tree[] = {{1, "新建", kCmdNew}, {0, "文件", 0}};
  EXPECT_FALSE(BuildMenuBar(tree));
}

TEST(MenuBarTest, KnowsOnlyTheItemsCommandIds) {
  for (const MenuItem& item : kMenuTree) {
    // Entries with command 0 must not count as commands, while every real item must.
    EXPECT_EQ(IsMenuCommand(kMenuTree, item.command), item.command != 0) << item.text;
  }
  // The edit box id can arrive in WM_COMMAND yet is no menu command.
  EXPECT_FALSE(IsMenuCommand(kMenuTree, kIdEditBox));
  EXPECT_FALSE(IsMenuCommand(kMenuTree, 0));
}

TEST(KeyboardTest, ClassifiesTheWindowsOwnKeys) {
  struct Case {
    unsigned key;
    Modifiers held;
    KeyAction action;
  };
  const Case cases[] = {
      {VK_ESCAPE, {}, KeyAction::kClose},
      {VK_ESCAPE, {.shift = true}, KeyAction::kPass},
      {VK_ESCAPE, {.ctrl = true}, KeyAction::kPass},  // the system's own use
      {VK_ESCAPE, {.alt = true}, KeyAction::kPass},
      {VK_TAB, {}, KeyAction::kConsume},
      {VK_TAB, {.shift = true}, KeyAction::kConsume},
      {VK_TAB, {.ctrl = true}, KeyAction::kPass},
      {VK_TAB, {.alt = true}, KeyAction::kPass},  // task switching
      {VK_RETURN, {}, KeyAction::kPass},
      {VK_RETURN, {.shift = true}, KeyAction::kPass},
      {VK_F1, {}, KeyAction::kConsume},
      {VK_F1, {.shift = true}, KeyAction::kConsume},
      {VK_F4, {.alt = true}, KeyAction::kPass},  // Alt+F4 closes through the system
      {VK_F10, {}, KeyAction::kPass},
      {'A', {}, KeyAction::kPass},
      {'A', {.ctrl = true}, KeyAction::kPass},
  };
  for (const Case& c : cases) {
    // Modifiers left out of a designated initializer stay false, so {} means none is held.
    EXPECT_EQ(ClassifyKey(c.key, c.held), c.action)
        << "key " << c.key << " ctrl " << c.held.ctrl << " shift " << c.held.shift << " alt "
        << c.held.alt;
  }
}

TEST(StartupTest, ProgramFolderIsThePathBeforeTheLastBackslash) {
  EXPECT_EQ(ProgramFolder(L"C:\\Program Files\\Vantrel\\vantrel-notepad.exe"),
            L"C:\\Program Files\\Vantrel");
  EXPECT_EQ(ProgramFolder(L"\\\\server\\share\\app.exe"), L"\\\\server\\share");
  EXPECT_EQ(ProgramFolder(W("D:\\文档\\记事本.exe")), W("D:\\文档"));
  // At a drive's root the folder is the root, not the drive's current directory.
  EXPECT_EQ(ProgramFolder(L"C:\\app.exe"), L"C:\\");
  // A bare name without a backslash has no folder, and neither has an empty path.
  EXPECT_EQ(ProgramFolder(L"app.exe"), std::nullopt);
  EXPECT_EQ(ProgramFolder(L""), std::nullopt);
}

}  // namespace
}  // namespace vantrel
