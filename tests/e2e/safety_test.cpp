// The paths on which one hurried Enter used to lose or expose a note: the save dialog's offer,
// plain text over a sealed file, a seal without a password, the characters-lost warning,
// sealed text with a stray line break, and a long note's view across size changes.
#include <string>

#include "tests/e2e/scenario.h"

namespace e2e {
namespace {

using vantrel::kCmdDecrypt;
using vantrel::kCmdSave;

const std::wstring kOverwriteSealed = Wide("“");
const std::wstring kSealedFileWarning = Wide("中保存的是加密后的密文");
const std::wstring kEmptyPassword = Wide("没有设置有效的密码");
const std::wstring kCharactersLost = Wide("当前内容中有 ");
const std::wstring kIncomplete = Wide("当前内容不是完整的密文");

class Safety : public EditorTest {
 protected:
  testing::AssertionResult Decrypt(std::wstring_view password) {
    editor().Command(kCmdDecrypt);
    return GivePassword(kDecryptTitle, kDecryptLabel, password);
  }

  // Chooses 保存, checks that the dialog offers `offered` (by name or full path) and confirms
  // it, replacing the file.
  testing::AssertionResult SaveConfirmingTheOffer(const std::wstring& offered) {
    HWND dialog = editor().WaitFileDialog();
    if (!dialog)
      return testing::AssertionFailure() << "no save dialog";
    const std::optional<std::wstring> field = FileNameField(dialog);
    const std::wstring name = offered.substr(offered.rfind(L'\\') + 1);
    if (field != name && field != offered) {
      PressButton(dialog, IDCANCEL);
      return testing::AssertionFailure()
             << "the save dialog offers \"" << Utf8(field.value_or(L"?")) << "\"";
    }
    PressButton(dialog, IDOK);
    if (!AnswerOverwritePrompt(editor(), dialog, IDYES) || !WaitClosed(dialog))
      return testing::AssertionFailure() << "the save dialog did not take its own offer";
    editor().Sync();
    return testing::AssertionSuccess();
  }

  // Moves the caret with the keyboard as a person does.
  void Keys(WORD key, bool ctrl = false) {
    ASSERT_TRUE(editor().Activate());
    PressKey(key, false, ctrl);
    editor().Sync();
  }
};

// After Save of b.txt and Open of a.txt, Save offers a.txt: Enter writes a.txt's own file.
TEST_F(Safety, SaveOffersTheOpenedNoteNotTheLastSavedOne) {
  const std::wstring a = dir_.File(L"a.txt");
  const std::wstring b = dir_.File(L"b.txt");
  ASSERT_TRUE(WriteFileBytes(a, Gbk(L"note a")));
  ASSERT_TRUE(Type(L"note b", L"note b"));
  ASSERT_TRUE(SaveAs(b));
  ASSERT_TRUE(OpenFile(a));
  ASSERT_TRUE(editor().WaitText(L"note a"));
  Keys(VK_END, true);
  ASSERT_TRUE(Type(L"!", L"note a!"));

  editor().Command(kCmdSave);
  ASSERT_TRUE(SaveConfirmingTheOffer(a));
  EXPECT_EQ(ReadFileBytes(a), Gbk(L"note a!"));
  EXPECT_EQ(ReadFileBytes(b), Gbk(L"note b"));
}

// A decrypted note saved back over its sealed file on the way out: the editor asks, Enter says
// No and the window stays open with the sealed file intact; Yes then writes the plain text.
TEST_F(Safety, DecryptedNoteIsNotSavedOverItsSealedFileUnasked) {
  const std::wstring plain = Wide("银行卡密码 123456");
  const std::wstring password = Wide("钥匙");
  const std::wstring path = dir_.File(Wide("密信.txt"));
  const Bytes sealed = SealedAs(Gbk(plain), password);
  ASSERT_TRUE(WriteFileBytes(path, sealed));
  ASSERT_TRUE(OpenFile(path));
  ASSERT_TRUE(WaitUntil([&] { return !editor().Text().value_or(L"").empty(); }));
  ASSERT_TRUE(Decrypt(password));
  ASSERT_TRUE(editor().WaitText(plain));

  editor().Post(WM_CLOSE);
  ASSERT_TRUE(AnswerSaveQuestion(IDYES));
  ASSERT_TRUE(SaveConfirmingTheOffer(path));
  ASSERT_TRUE(PressEnterOnWarning(kOverwriteSealed + Wide("密信.txt”") + kSealedFileWarning));
  EXPECT_TRUE(editor().Running());
  EXPECT_EQ(ReadFileBytes(path), sealed);
  EXPECT_EQ(editor().Text(), plain);

  editor().Post(WM_CLOSE);
  ASSERT_TRUE(AnswerSaveQuestion(IDYES));
  ASSERT_TRUE(SaveConfirmingTheOffer(path));
  ASSERT_TRUE(AnswerWarning(kOverwriteSealed, IDYES));
  EXPECT_TRUE(ExitsCleanly());
  EXPECT_EQ(ReadFileBytes(path), Gbk(plain));
}

// Encrypt with Enter, Enter in both prompts asks first; Enter there keeps the text plain.
TEST_F(Safety, SealingWithoutAPasswordAsksAndEnterKeepsTheText) {
  const std::wstring text = Wide("人人可读？");
  ASSERT_TRUE(Type(text, text));
  ASSERT_TRUE(EncryptWith(L""));
  ASSERT_TRUE(PressEnterOnWarning(kEmptyPassword));
  EXPECT_EQ(editor().Text(), text);

  ASSERT_TRUE(EncryptWith(L""));
  ASSERT_TRUE(AnswerWarning(kEmptyPassword, IDYES));
  ASSERT_TRUE(WaitUntil([&] { return editor().Text() != text; }));
  ASSERT_TRUE(Decrypt(L""));  // opens without a password, as the warning said
  EXPECT_TRUE(editor().WaitText(text));
}

// Enter on the characters-lost warnings of Save and Encrypt keeps every character.
TEST_F(Safety, EnterOnTheCharactersLostWarningKeepsTheText) {
  const std::wstring path = dir_.File(L"lossy.txt");
  const std::wstring text = L"a\u0E01b";  // a Thai letter
  ASSERT_TRUE(Type(text, text));
  ASSERT_TRUE(SaveAs(path));
  ASSERT_TRUE(PressEnterOnWarning(kCharactersLost));
  EXPECT_FALSE(FileExists(path));

  editor().Command(vantrel::kCmdEncrypt);
  ASSERT_TRUE(PressEnterOnWarning(kCharactersLost));
  EXPECT_EQ(editor().FindDialog([](HWND dialog) {
    return GetDlgItem(dialog, vantrel::kIdPasswordEntry) != nullptr;
  }),
            nullptr)
      << "Enter went on to the password prompt";
  EXPECT_EQ(editor().Text(), text);
}

// A sealed text that picked up an Enter at its end still decrypts; text of a length no sealed
// data has is named incomplete, not a wrong password.
TEST_F(Safety, SealedTextWithAnExtraLineBreakDecryptsAndBrokenTextIsNamed) {
  const std::wstring text = Wide("换行之后仍能解密");
  ASSERT_TRUE(Type(text, text));
  ASSERT_TRUE(EncryptWith(L"pw"));
  ASSERT_TRUE(WaitUntil([&] { return editor().Text() != text; }));
  const std::wstring sealed = editor().Text().value_or(L"");
  Keys(VK_END, true);
  Keys(VK_RETURN);
  ASSERT_TRUE(editor().WaitText(sealed + L"\r\n"));
  ASSERT_TRUE(Decrypt(L"pw"));
  EXPECT_TRUE(editor().WaitText(text)) << Utf8(editor().Text().value_or(L"?"));

  ASSERT_TRUE(Type(L"x", L"x" + text));
  ASSERT_TRUE(Decrypt(L"pw"));
  ASSERT_TRUE(DismissMessage(kMessageTitle, kIncomplete, true));
  EXPECT_EQ(editor().Text(), L"x" + text);
}

// The caret's rectangle in screen pixels, while the edit box has it.
std::optional<RECT> CaretOnScreen(const Editor& editor) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(editor.threadId(), &info) || info.hwndCaret != editor.editBox())
    return std::nullopt;
  RECT caret = info.rcCaret;
  MapWindowPoints(info.hwndCaret, nullptr, reinterpret_cast<POINT*>(&caret), 2);
  return caret;
}

RECT ClientOnScreen(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return client;
}

testing::AssertionResult CaretInView(const Editor& editor) {
  std::optional<RECT> caret;
  if (!WaitUntil([&] { return (caret = CaretOnScreen(editor)).has_value(); }))
    return testing::AssertionFailure() << "the edit box has no caret";
  const RECT client = ClientOnScreen(editor.window());
  if (caret->top < client.top || caret->bottom > client.bottom || caret->right > client.right) {
    return testing::AssertionFailure()
           << "the caret at " << caret->left << "," << caret->top << "-" << caret->bottom
           << " is outside the window's client area " << client.top << "-" << client.bottom;
  }
  return testing::AssertionSuccess();
}

LRESULT FirstVisibleLine(const Editor& editor) {
  return SendMessageW(editor.editBox(), EM_GETFIRSTVISIBLELINE, 0, 0);
}

// A note of 3,000 lines with the caret at its end: after minimize and restore, and after
// maximize and restore, the caret and the last line are in view and the view has not moved.
TEST_F(Safety, ALongNoteKeepsItsViewAcrossMinimizeAndMaximize) {
  std::wstring note;
  for (int line = 1; line <= 3000; ++line)
    note += Wide("第") + std::to_wstring(line) + Wide("行 一行足够长、会在窗口里折行的笔记文字") +
            L"\r\n";
  note += Wide("最后一行");
  const std::wstring path = dir_.File(L"long.txt");
  ASSERT_TRUE(WriteFileBytes(path, Gbk(note)));
  ASSERT_TRUE(OpenFile(path));
  ASSERT_TRUE(WaitUntil([&] { return editor().Text().value_or(L"").size() == note.size(); }));
  Keys(VK_END, true);
  // The key arrives through the display server, after Sync may have returned.
  ASSERT_TRUE(WaitUntil([&] { return FirstVisibleLine(editor()) > 0; }));
  ASSERT_TRUE(CaretInView(editor()));
  const LRESULT first = FirstVisibleLine(editor());

  for (const WPARAM there : {WPARAM{SC_MINIMIZE}, WPARAM{SC_MAXIMIZE}}) {
    SCOPED_TRACE(there == SC_MINIMIZE ? "minimize" : "maximize");
    editor().Post(WM_SYSCOMMAND, there);
    ASSERT_TRUE(WaitUntil([&] {
      return there == SC_MINIMIZE ? IsIconic(editor().window()) : IsZoomed(editor().window());
    }));
    editor().Sync();
    if (there == SC_MAXIMIZE) {
      EXPECT_TRUE(CaretInView(editor()));
    }
    editor().Post(WM_SYSCOMMAND, SC_RESTORE);
    ASSERT_TRUE(
        WaitUntil([&] { return !IsIconic(editor().window()) && !IsZoomed(editor().window()); }));
    editor().Sync();
    ASSERT_TRUE(editor().Activate());
    EXPECT_TRUE(CaretInView(editor()));
    EXPECT_EQ(FirstVisibleLine(editor()), first);
  }
}

}  // namespace
}  // namespace e2e
