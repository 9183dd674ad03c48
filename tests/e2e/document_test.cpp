// New, Open, Save and closing, through the real menu commands, message boxes and file dialogs,
// with the files checked byte for byte.
#include <cstdint>
#include <vector>

#include "tests/e2e/scenario.h"
#include "tests/win32/file_links.h"

namespace e2e {
namespace {

using vantrel::kCmdAbout;
using vantrel::kCmdExit;
using vantrel::kCmdNew;
using vantrel::kCmdOpen;
using vantrel::kCmdSave;

const std::wstring kOpenFailed = Wide("无法打开文件：");
const std::wstring kSaveFailed = Wide("无法保存文件：");

using Document = EditorTest;

// New on an untouched document asks nothing; its own emptying counts as a change, so the next
// New asks. (A question from the first New would hold back the About box.)
TEST_F(Document, FirstNewAsksNothingAndTheSecondAsks) {
  editor().Command(kCmdNew);
  editor().Command(kCmdAbout);
  ASSERT_TRUE(DismissMessage(Wide("Vantrel工作室-记事本1.0"), Wide("Vantrel加密记事本1.0")));
  EXPECT_EQ(editor().Text(), L"");

  editor().Command(kCmdNew);
  EXPECT_TRUE(AnswerSaveQuestion(IDNO));
  EXPECT_EQ(editor().Text(), L"");
}

enum class SaveDialog { kNone, kConfirm, kCancel };

// New and Open over unsaved text ask the save question first; only Yes with a written file and
// No go on (New empties the box, Open shows its dialog).
struct Answer {
  const char* name;
  unsigned short command;
  int button;
  SaveDialog dialog;
  bool goesOn;
  bool written;
};

class SaveQuestion : public EditorTest, public testing::WithParamInterface<Answer> {};

TEST_P(SaveQuestion, EachAnswerDoesWhatItSays) {
  const Answer& answer = GetParam();
  const std::wstring text = Wide("未保存的草稿\r\nunsaved");
  const std::wstring saved = dir_.File(L"draft.txt");
  const std::wstring other = dir_.File(L"other.txt");
  ASSERT_TRUE(WriteFileBytes(other, Gbk(Wide("另一个文件"))));
  ASSERT_TRUE(Type(Wide("未保存的草稿\nunsaved"), text));

  editor().Command(answer.command);
  ASSERT_TRUE(AnswerSaveQuestion(answer.button));
  if (answer.dialog == SaveDialog::kConfirm) {
    ASSERT_TRUE(ConfirmSaveDialog(saved));
  } else if (answer.dialog == SaveDialog::kCancel) {
    ASSERT_TRUE(CancelFileDialog());
  }
  std::wstring after = text;
  if (answer.goesOn && answer.command == kCmdOpen) {
    ASSERT_TRUE(ConfirmOpenDialog(other));
    after = Wide("另一个文件");
  } else if (answer.goesOn) {
    after.clear();
  }
  EXPECT_TRUE(editor().WaitText(after)) << Utf8(editor().Text().value_or(L"?"));
  EXPECT_EQ(editor().FindDialog([](HWND) { return true; }), nullptr) << "a dialog is up";
  if (answer.written) {
    EXPECT_EQ(ReadFileBytes(saved), Gbk(text));
  } else {
    EXPECT_FALSE(FileExists(saved));
  }
  // New and Open leave the document changed, and a kept text is still unsaved: closing asks.
  editor().Post(WM_CLOSE);
  EXPECT_TRUE(AnswerSaveQuestion(IDNO));
  EXPECT_TRUE(ExitsCleanly());
}

const Answer kAnswers[] = {
    {"NewYes", kCmdNew, IDYES, SaveDialog::kConfirm, true, true},
    {"NewYesThenCancelTheSaveDialog", kCmdNew, IDYES, SaveDialog::kCancel, false, false},
    {"NewNo", kCmdNew, IDNO, SaveDialog::kNone, true, false},
    {"NewCancel", kCmdNew, IDCANCEL, SaveDialog::kNone, false, false},
    {"OpenYes", kCmdOpen, IDYES, SaveDialog::kConfirm, true, true},
    {"OpenYesThenCancelTheSaveDialog", kCmdOpen, IDYES, SaveDialog::kCancel, false, false},
    {"OpenNo", kCmdOpen, IDNO, SaveDialog::kNone, true, false},
    {"OpenCancel", kCmdOpen, IDCANCEL, SaveDialog::kNone, false, false},
};

INSTANTIATE_TEST_SUITE_P(NewAndOpen, SaveQuestion, testing::ValuesIn(kAnswers), RowName<Answer>);

// Pixels of the screen inside `rect` (screen coordinates) that differ from its bottom-right
// pixel, the background; a band `skipLeft` wide at the left, where the caret blinks, is left out.
int InkedPixels(const RECT& rect, int skipLeft) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                    static_cast<std::size_t>(height));
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  const std::uint32_t background = pixels.back() & 0xFFFFFF;
  int inked = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = skipLeft; x < width; ++x) {
      inked += (pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF) != background ? 1 : 0;
    }
  }
  return inked;
}

// New on a box full of text leaves it blank on screen, however often it is repainted.
TEST_F(Document, NewLeavesNothingOnScreen) {
  const std::wstring typed = Wide("第一行文字 first line\n第二行 second\n第三行 third");
  ASSERT_TRUE(Type(typed, Wide("第一行文字 first line\r\n第二行 second\r\n第三行 third")));
  RECT area{};
  GetClientRect(editor().window(), &area);
  MapWindowPoints(editor().window(), nullptr, reinterpret_cast<POINT*>(&area), 2);
  area.left += 4;  // inside the edit box's edge
  area.top += 4;
  ASSERT_GT(InkedPixels(area, 8), 0) << "the typed text is not on screen";

  editor().Command(kCmdNew);
  ASSERT_TRUE(AnswerSaveQuestion(IDNO));
  ASSERT_TRUE(editor().WaitText(L""));
  for (int paint = 0; paint < 3; ++paint) {
    RedrawWindow(editor().editBox(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    editor().Sync();
    Sleep(50);
    EXPECT_EQ(InkedPixels(area, 8), 0) << "paint " << paint;
  }
}

// A path of 259 characters, the most the file dialogs were made for, saves (beside it goes a
// temporary file, whose path is longer still) and opens again.
TEST_F(Document, APathOf259CharactersSavesAndOpens) {
  const std::wstring folder = dir_.File(std::wstring(150, L'd'));
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring path = folder + L"\\" + std::wstring(259 - folder.size() - 5, L'f') + L".txt";
  ASSERT_EQ(path.size(), 259u);
  const std::wstring text = Wide("长路径 long path");
  ASSERT_TRUE(Type(text, text));
  ASSERT_TRUE(SaveAs(path));
  EXPECT_EQ(ReadFileBytes(path), Gbk(text));
  EXPECT_EQ(FilesIn(folder).size(), 1u) << "a temporary file was left";
  ASSERT_TRUE(Type(L"!", text + L"!"));
  ASSERT_TRUE(SaveAs(path, true));  // over the existing file
  EXPECT_EQ(ReadFileBytes(path), Gbk(text + L"!"));

  editor().Command(kCmdNew);  // just saved: no question
  ASSERT_TRUE(editor().WaitText(L""));
  editor().Command(kCmdOpen);
  ASSERT_TRUE(AnswerSaveQuestion(IDNO));
  ASSERT_TRUE(ConfirmOpenDialog(path));
  EXPECT_TRUE(editor().WaitText(text + L"!"));
  EXPECT_EQ(FilesIn(folder).size(), 1u);
  DeleteFileW(path.c_str());
  RemoveDirectoryW(folder.c_str());
}

// Saving to a symbolic link writes the file it points to and keeps the link.
TEST_F(Document, SaveThroughASymbolicLinkKeepsTheLink) {
  const std::wstring target = dir_.File(L"real.txt");
  const std::wstring link = dir_.File(L"link.txt");
  ASSERT_TRUE(WriteFileBytes(target, Gbk(L"old")));
  ASSERT_TRUE(vantrel::test::MakeFileLink(link, target)) << "cannot make a symbolic link here";
  const std::wstring text = Wide("经由链接保存 through the link");
  ASSERT_TRUE(Type(text, text));

  ASSERT_TRUE(SaveAs(link, true));
  EXPECT_EQ(ReadFileBytes(target), Gbk(text));
  EXPECT_EQ(vantrel::test::FinalPath(link), vantrel::test::FinalPath(target))
      << "the link was replaced by a file";
  EXPECT_EQ(FilesIn(dir_.path()).size(), 2u);
}

// Typed Chinese and ASCII with line breaks reach the disk as their GBK bytes; a name without an
// extension gets ".txt" (a Chinese one too); a confirmed Save clears the modified flag.
TEST_F(Document, SaveWritesTheGbkBytesOfTheTypedText) {
  const std::wstring text = Wide("第一行 line one\r\n第二行：二〇二四年，ok!\r\n\r\nend ~");
  ASSERT_TRUE(Type(Wide("第一行 line one\n第二行：二〇二四年，ok!\n\nend ~"), text));
  ASSERT_TRUE(SaveAs(dir_.File(Wide("笔记"))));

  std::optional<Bytes> written = ReadFileBytes(dir_.File(Wide("笔记.txt")));
  ASSERT_TRUE(written) << "no file named 笔记.txt";
  EXPECT_EQ(*written, Gbk(text)) << Utf8(Printable(*written));
  EXPECT_EQ(FilesIn(dir_.path()), std::vector<std::wstring>{Wide("笔记.txt")});
  EXPECT_EQ(editor().Text(), text);

  ASSERT_TRUE(editor().Activate());
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(ExitsCleanly());
}

// The save dialog offers the path of the last Save; the open dialog offers only its own.
TEST_F(Document, SecondSaveOffersTheFirstPathAndOpenDoesNot) {
  const std::wstring path = dir_.File(L"first.txt");
  ASSERT_TRUE(Type(L"one", L"one"));
  ASSERT_TRUE(SaveAs(path));
  ASSERT_TRUE(Type(L" two", L"one two"));

  editor().Command(kCmdSave);
  HWND dialog = editor().WaitFileDialog();
  ASSERT_TRUE(dialog);
  std::optional<std::wstring> offered = FileNameField(dialog);
  EXPECT_TRUE(offered == L"first.txt" || offered == path) << Utf8(offered.value_or(L"?"));
  // Confirming what is offered replaces the first file, so the folder was offered too.
  PressButton(dialog, IDOK);
  ASSERT_TRUE(AnswerOverwritePrompt(editor(), dialog, IDYES));
  ASSERT_TRUE(WaitClosed(dialog));
  editor().Sync();
  EXPECT_EQ(ReadFileBytes(path), Gbk(L"one two"));

  editor().Command(kCmdOpen);
  dialog = editor().WaitFileDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(FileNameField(dialog), L"");
  PressButton(dialog, IDCANCEL);
  ASSERT_TRUE(WaitClosed(dialog));
  editor().Sync();
  EXPECT_EQ(editor().Text(), L"one two");
}

// Any file comes back byte for byte: zero bytes, bytes that are no GBK, lone CR and LF.
TEST_F(Document, OpenThenSaveKeepsEveryByte) {
  Bytes bytes = Gbk(Wide("中文开头 "));
  for (int b = 0; b < 256; ++b)
    bytes.push_back(static_cast<std::uint8_t>(b));
  const Bytes tricky = {'a',  0,    'b',  '\r', 'c',  '\n', 'd',  '\r', '\r', '\n', 0x81,
                        0x20, 0xFF, 0xFF, 0x80, 0xA1, 0x7F, 0xD6, 0xD0, 0,    0,    0x81};
  bytes.insert(bytes.end(), tricky.begin(), tricky.end());
  const std::wstring source = dir_.File(L"bytes.bin");
  const std::wstring copy = dir_.File(L"copy.txt");
  ASSERT_TRUE(WriteFileBytes(source, bytes));

  ASSERT_TRUE(Type(L"replaced after the question", L"replaced after the question"));
  editor().Command(kCmdOpen);
  ASSERT_TRUE(AnswerSaveQuestion(IDNO));
  ASSERT_TRUE(ConfirmOpenDialog(source));
  ASSERT_TRUE(WaitUntil([&] {
    return editor().Text().value_or(L"").starts_with(Wide("中文开头 "));
  })) << Utf8(editor().Text().value_or(L"?"));
  ASSERT_TRUE(SaveAs(copy));

  std::optional<Bytes> written = ReadFileBytes(copy);
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, bytes) << Utf8(Printable(*written));
  EXPECT_EQ(ReadFileBytes(source), bytes);
}

// A file the editor cannot read (here held open without sharing) is reported with its name;
// the text stays, and so does a clear modified flag.
TEST_F(Document, OpenOfAnUnreadableFileKeepsTheText) {
  ASSERT_TRUE(Type(L"keep me", L"keep me"));
  ASSERT_TRUE(SaveAs(dir_.File(L"kept.txt")));
  const std::wstring locked = dir_.File(L"locked.txt");
  ASSERT_TRUE(WriteFileBytes(locked, Gbk(L"locked content")));
  Handle lock(CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(lock);

  ASSERT_TRUE(OpenFile(locked));
  auto box = editor().WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->title, kMessageTitle);
  EXPECT_TRUE(box->text.starts_with(kOpenFailed)) << Utf8(box->text);
  EXPECT_NE(box->text.find(L"locked.txt"), std::wstring::npos) << Utf8(box->text);
  EXPECT_TRUE(box->icon) << "a failure shows the error sign";
  PressButton(box->window, IDOK);
  ASSERT_TRUE(WaitClosed(box->window));
  editor().Sync();
  EXPECT_EQ(editor().Text(), L"keep me");

  ASSERT_TRUE(editor().Activate());
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(ExitsCleanly());
}

// A read-only file is refused and reported; it keeps its bytes and its attribute, no temporary
// file is left beside it, and the document stays modified.
TEST_F(Document, SaveOntoAReadOnlyFileIsRefused) {
  const std::wstring path = dir_.File(L"readonly.txt");
  const Bytes old = Gbk(Wide("旧内容 old"));
  ASSERT_TRUE(WriteFileBytes(path, old));
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(Type(L"new text", L"new text"));

  ASSERT_TRUE(SaveAs(path, true));
  auto box = editor().WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->title, kMessageTitle);
  EXPECT_TRUE(box->text.starts_with(kSaveFailed)) << Utf8(box->text);
  EXPECT_NE(box->text.find(L"readonly.txt"), std::wstring::npos) << Utf8(box->text);
  PressButton(box->window, IDOK);
  ASSERT_TRUE(WaitClosed(box->window));
  editor().Sync();

  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_NE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(FilesIn(dir_.path()), std::vector<std::wstring>{L"readonly.txt"});
  EXPECT_EQ(editor().Text(), L"new text");
  editor().Post(WM_CLOSE);
  EXPECT_TRUE(AnswerSaveQuestion(IDNO));
  EXPECT_TRUE(ExitsCleanly());
}

// Text GBK cannot hold is saved only after a warning, as "?".
TEST_F(Document, SaveWarnsBeforeCharactersGbkCannotHold) {
  const std::wstring path = dir_.File(L"lossy.txt");
  const std::wstring text = L"a\u0E01b\uD55Cc";  // a Thai letter and a Hangul syllable
  ASSERT_TRUE(Type(text, text));

  for (int button : {IDCANCEL, IDOK}) {
    ASSERT_TRUE(SaveAs(path));
    auto box = editor().WaitMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title, kMessageTitle);
    EXPECT_NE(box->text.find(L"?"), std::wstring::npos) << Utf8(box->text);
    EXPECT_TRUE(IsWindow(GetDlgItem(box->window, IDCANCEL)));
    PressButton(box->window, button);
    ASSERT_TRUE(WaitClosed(box->window));
    editor().Sync();
    if (button == IDCANCEL) {
      EXPECT_FALSE(FileExists(path));
    }
  }
  EXPECT_EQ(ReadFileBytes(path), Gbk(L"a?b?c"));
}

// Every way of closing: with nothing changed it ends at once with status 0; with unsaved
// changes it asks first.
struct ClosePath {
  const char* name;
  void (*close)(const Editor&);
};

const ClosePath kClosePaths[] = {
    {"EscKey",
     [](const Editor& editor) {
       ASSERT_TRUE(editor.Activate());
       PressKey(VK_ESCAPE);
     }},
    {"CloseBox", [](const Editor& editor) { editor.Post(WM_SYSCOMMAND, SC_CLOSE); }},
    {"AltF4",
     [](const Editor& editor) {
       ASSERT_TRUE(editor.Activate());
       INPUT keys[4] = {};
       const WORD order[4] = {VK_MENU, VK_F4, VK_F4, VK_MENU};
       for (int i = 0; i < 4; ++i) {
         keys[i].type = INPUT_KEYBOARD;
         keys[i].ki.wVk = order[i];
         keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0u;
       }
       SendInput(4, keys, sizeof(INPUT));
     }},
    {"ExitCommand", [](const Editor& editor) { editor.Command(kCmdExit); }},
};

class Closing : public EditorTest, public testing::WithParamInterface<ClosePath> {};

TEST_P(Closing, WithNothingChangedEndsAtOnce) {
  GetParam().close(editor());
  EXPECT_TRUE(ExitsCleanly());
}

TEST_P(Closing, WithUnsavedChangesAsksFirst) {
  ASSERT_TRUE(Type(L"unsaved", L"unsaved"));
  GetParam().close(editor());
  ASSERT_TRUE(AnswerSaveQuestion(IDNO));
  EXPECT_TRUE(ExitsCleanly());
}

INSTANTIATE_TEST_SUITE_P(Close, Closing, testing::ValuesIn(kClosePaths), RowName<ClosePath>);

TEST_F(Document, ClosingAnsweredCancelOrWithACancelledSaveKeepsTheWindow) {
  ASSERT_TRUE(Type(L"unsaved", L"unsaved"));
  editor().Post(WM_CLOSE);
  ASSERT_TRUE(AnswerSaveQuestion(IDCANCEL));

  editor().Post(WM_CLOSE);
  ASSERT_TRUE(AnswerSaveQuestion(IDYES));
  ASSERT_TRUE(CancelFileDialog());

  EXPECT_FALSE(editor().WaitExit(std::chrono::milliseconds(300)));
  EXPECT_TRUE(IsWindowVisible(editor().window()));
  EXPECT_EQ(editor().Text(), L"unsaved");
}

TEST_F(Document, ClosingAnsweredYesSavesThenEnds) {
  const std::wstring path = dir_.File(L"closing.txt");
  ASSERT_TRUE(Type(Wide("关闭前保存"), Wide("关闭前保存")));
  editor().Post(WM_CLOSE);
  ASSERT_TRUE(AnswerSaveQuestion(IDYES));
  ASSERT_TRUE(ConfirmSaveDialog(path));
  EXPECT_TRUE(ExitsCleanly());
  EXPECT_EQ(ReadFileBytes(path), Gbk(Wide("关闭前保存")));
}

}  // namespace
}  // namespace e2e
