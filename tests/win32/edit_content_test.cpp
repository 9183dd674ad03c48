/*
 * Tests how Win32Platform sets and reads the text of an EDIT control, plus its busy cursor.
 * SetTextSpy swaps the control's window procedure for its own static Proc and stores its own
 * address in a window property, so Proc can find the spy, record the platform's settingContent()
 * flag and then forward every message to the saved procedure. InkedPixels renders the control
 * through WM_PRINTCLIENT into a bitmap so a test can check what would be painted. The tests check
 * four things: text set by the platform is marked while it is being set, emptying leaves nothing
 * painted, replaced text acts like freshly typed text, and GBK reads count the characters GBK
 * cannot hold.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/platform/win32_platform.h"
#include "tests/win32/test_window.h"

namespace vantrel {
namespace {

using test::TestWindow;

// Records the platform's settingContent() whenever the EDIT control is given new text, by
// WM_SETTEXT or by taking over a buffer (EM_SETHANDLE).
class SetTextSpy {
 public:
  // The control is subclassed as soon as the spy exists, and the spy keeps a reference to the
  // platform, so the platform and the edit window must outlive it.
  SetTextSpy(HWND edit, const Win32Platform& platform) : edit_(edit), platform_(platform) {
    SetWindowSubclassLike();
  }
  // The window property holds this object's address, and every copy's destructor would restore the
  // procedure again.
  SetTextSpy(const SetTextSpy&) = delete;
  SetTextSpy& operator=(const SetTextSpy&) = delete;
  // Puts back the saved procedure and drops the property; edit_ must still be a live window at
  // this point.
  ~SetTextSpy() {
    SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    RemovePropW(edit_, kProp);
  }

  // Holds one entry per WM_SETTEXT or EM_SETHANDLE, in arrival order, each the value of
  // settingContent() just before the original procedure handled the message.
  std::vector<bool> seen;

 private:
  static constexpr wchar_t kProp[] = L"VantrelSetTextSpy";

  // The property is set before the procedure is swapped, so Proc can always find its spy.
  void SetWindowSubclassLike() {
    SetPropW(edit_, kProp, this);
    original_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc)));
  }

  // A window procedure gets no object pointer, so the spy is found again through the window
  // property.
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<SetTextSpy*>(GetPropW(window, kProp));
    if (message == WM_SETTEXT || message == EM_SETHANDLE) {
      // The flag is sampled before forwarding, so it shows the platform's state at the moment the
      // control receives the new text.
      self->seen.push_back(self->platform_.settingContent());
    }
    return CallWindowProcW(self->original_, window, message, wParam, lParam);
  }

  HWND edit_;
  const Win32Platform& platform_;
  WNDPROC original_ = nullptr;
};

// Both the spy and the control's change callback record settingContent(), and the flag must be
// false again once SetEditContent returns.
TEST(EditContentTest, ChangeNotificationsDuringSettingAreMarked) {
  TestWindow window;
  Win32Platform platform(window.window(), window.edit());
  std::vector<bool> changes;
  window.onEditChange = [&] { changes.push_back(platform.settingContent()); };
  // The spy is declared after the window, so it is destroyed first and restores the procedure
  // while the control still exists.
  SetTextSpy spy(window.edit(), platform);

  platform.SetEditContent(Bytes{'a', 'b', 0xC4, 0xE3}, TextEncoding::kGbk);
  // The check is not empty: the platform must reach the control through at least one of the two
  // watched messages.
  ASSERT_FALSE(spy.seen.empty());
  for (const bool duringSetting : spy.seen) {
    EXPECT_TRUE(duringSetting);
  }
  EXPECT_FALSE(platform.settingContent());
  for (const bool duringSetting : changes) {
    EXPECT_TRUE(duringSetting);
  }

  // A change the user makes is not marked.
  changes.clear();
  // With TRUE as wParam, EM_REPLACESEL makes an undoable edit, which stands in for typing; exactly
  // one change, unmarked, is expected.
  SendMessageW(window.edit(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"x"));
  EXPECT_EQ(changes, std::vector<bool>{false});
}

// Paints the edit box's client area into a bitmap and counts the pixels that differ from the
// background (the colour of its bottom-right pixel, far from any text).
int InkedPixels(HWND edit) {
  RECT client{};
  GetClientRect(edit, &client);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = client.right;
  // Row 0 of the bits is the top row, so the last element of pixels is the bottom-right pixel.
  info.bmiHeader.biHeight = -client.bottom;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all{0, 0, client.right, client.bottom};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  // PRF_ERASEBKGND asks the control to erase its own background, so an empty box should paint only
  // that background colour over the grey fill.
  SendMessageW(edit, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  // The drawing must finish before the DIB's memory is read directly.
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  const auto count =
      static_cast<std::size_t>(client.right) * static_cast<std::size_t>(client.bottom);
  int inked = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // The top byte of a 32-bit BI_RGB pixel is masked off, so only colour counts; for a 100 by 20
    // client, count is 2000 and each pixel is compared with pixels[1999].
    inked += (pixels[i] & 0xFFFFFF) != (pixels[count - 1] & 0xFFFFFF) ? 1 : 0;
  }
  // The old bitmap is selected back before the new one is deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return inked;
}

// Emptying a box that held text leaves nothing painted, however often it is repainted: no
// glyphs from memory the box no longer owns.
TEST(EditContentTest, EmptyBytesEmptyTheBoxAndPaintNothing) {
  TestWindow window;
  ShowWindow(window.window(), SW_SHOWNA);
  Win32Platform platform(window.window(), window.edit());
  Bytes text;
  for (int line = 0; line < 40; ++line) {
    text.insert(text.end(), {0xD6, 0xD0, 0xCE, 0xC4, 'a', 'b', 0x00, 0xFF, '\r', '\n'});
  }
  platform.SetEditContent(text, TextEncoding::kGbk);
  // Without ink before emptying, a zero count afterwards would prove nothing.
  ASSERT_GT(InkedPixels(window.edit()), 0) << "the text itself was not painted";
  // Full and empty texts alternate three times, so any buffer from an earlier round is given the
  // chance to show through.
  for (int round = 0; round < 3; ++round) {
    platform.SetEditContent(Bytes{}, TextEncoding::kGbk);
    EXPECT_EQ(window.EditText(), L"");
    for (int paint = 0; paint < 3; ++paint) {
      EXPECT_EQ(InkedPixels(window.edit()), 0) << "round " << round << ", paint " << paint;
    }
    platform.SetEditContent(text, TextEncoding::kGbk);
  }
  platform.SetEditContent(Bytes{}, TextEncoding::kGbk);
  const EditContent content = platform.ReadEditContent(TextEncoding::kGbk);
  EXPECT_TRUE(content.bytes.empty());
  EXPECT_EQ(content.unrepresentable, 0u);
}

// The box takes each new text over as its own buffer; it must stay a normal edit box: the
// text exact, the caret at the start, nothing to undo, and typing and replacing still work.
TEST(EditContentTest, ReplacedTextBehavesAsTyped) {
  TestWindow window;
  Win32Platform platform(window.window(), window.edit());
  // Earlier text and a caret at 5 show that SetEditContent resets both.
  SetWindowTextW(window.edit(), L"typed before");
  SendMessageW(window.edit(), EM_SETSEL, 5, 5);

  struct Case {
    std::wstring text;
    Bytes bytes;
  };
  // 20000 copies of U+4F60, each expected as the two bytes C4 E3, give 40000 bytes.
  Case large{std::wstring(20000, L'\u4F60'), {}};
  for (std::size_t i = 0; i < large.text.size(); ++i)
    large.bytes.insert(large.bytes.end(), {0xC4, 0xE3});
  // The empty case comes last, so moving from text to nothing is covered too.
  const Case cases[] = {large, {L"ab\r\ncd", {'a', 'b', '\r', '\n', 'c', 'd'}}, {L"", {}}};
  for (const Case& c : cases) {
    platform.SetEditContent(c.bytes, TextEncoding::kGbk);
    EXPECT_EQ(window.EditText(), c.text);
    // EM_GETSEL packs the start in the low word and the end in the high word, so 0 means both are
    // 0.
    EXPECT_EQ(SendMessageW(window.edit(), EM_GETSEL, 0, 0), 0);
    EXPECT_FALSE(SendMessageW(window.edit(), EM_CANUNDO, 0, 0));
    EXPECT_EQ(platform.ReadEditContent(TextEncoding::kGbk).bytes, c.bytes);
  }

  platform.SetEditContent(Bytes{'x', 'y'}, TextEncoding::kGbk);
  SendMessageW(window.edit(), EM_SETSEL, 1, 1);
  SendMessageW(window.edit(), EM_REPLACESEL, TRUE,
               reinterpret_cast<LPARAM>(std::wstring(5000, L'z').c_str()));
  EXPECT_EQ(window.EditText(), L"x" + std::wstring(5000, L'z') + L"y");
  // The undo must take back the 5000-character replacement and leave "xy".
  EXPECT_TRUE(SendMessageW(window.edit(), EM_UNDO, 0, 0));
  EXPECT_EQ(window.EditText(), L"xy");
}

TEST(EditContentTest, TypedCharactersGbkCannotHoldAreCounted) {
  TestWindow window;
  Win32Platform platform(window.window(), window.edit());
  // The test expects U+0E01 to have no GBK form: it reads back as '?' and is counted once, while
  // the CRLF stays two bytes.
  SetWindowTextW(window.edit(), L"\u4F60\u0E01\r\nz");
  const EditContent content = platform.ReadEditContent(TextEncoding::kGbk);
  EXPECT_EQ(content.bytes, (Bytes{0xC4, 0xE3, '?', '\r', '\n', 'z'}));
  EXPECT_EQ(content.unrepresentable, 1u);
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

TEST(BusyScopeTest, ShowsTheWaitCursorUntilDestroyed) {
  // No window is needed to show the busy cursor.
  Win32Platform platform(nullptr, nullptr);
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  // A known arrow cursor is set first, so the cursor put back after the scope can be compared.
  SetCursor(arrow);
  {
    const auto busy = platform.ShowBusy();
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
  }
  EXPECT_EQ(GetCursor(), arrow);
}

}  // namespace
}  // namespace vantrel
