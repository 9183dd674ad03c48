// Notes written in UTF-8 or UTF-16 by other programs: they open as text, take what the user
// types, and save, seal and unseal in their own encoding; broken files stay byte-exact.
#include <string>

#include "tests/e2e/scenario.h"
#include "tests/encoded_text.h"

namespace e2e {
namespace {

using vantrel::TextEncoding;
using vantrel::test::EncodedText;

struct Note {
  const char* name;
  TextEncoding encoding;
};

const Note kNotes[] = {{"Utf8", TextEncoding::kUtf8},
                       {"Utf8WithMark", TextEncoding::kUtf8WithMark},
                       {"Utf16Le", TextEncoding::kUtf16Le},
                       {"Utf16Be", TextEncoding::kUtf16Be}};

// Chinese, a character GBK cannot hold and one beyond the first 65,536.
const std::wstring kText = Wide("会议纪要\r\n地点：A栋 café ") + L"\u0E01 \U0001F600";

class Encodings : public EditorTest, public testing::WithParamInterface<Note> {
 protected:
  testing::AssertionResult Decrypt(std::wstring_view password) {
    editor().Command(vantrel::kCmdDecrypt);
    return GivePassword(kDecryptTitle, kDecryptLabel, password);
  }
};

TEST_P(Encodings, OpenShowsTheTextAndSaveKeepsTheEncoding) {
  const std::wstring path = dir_.File(L"note.txt");
  ASSERT_TRUE(WriteFileBytes(path, EncodedText(kText, GetParam().encoding)));
  ASSERT_TRUE(OpenFile(path));
  ASSERT_TRUE(SameText(editor().Text(), kText));

  const std::wstring typed = Wide("补充：") + L"\uD55C";  // a Hangul syllable GBK cannot hold
  ASSERT_TRUE(Type(typed, typed + kText));
  ASSERT_TRUE(SaveAs(path, true));  // no characters-lost warning: the note holds any character
  EXPECT_TRUE(SameBytes(ReadFileBytes(path), EncodedText(typed + kText, GetParam().encoding)));
}

// Sealed, saved, opened and unsealed, the note saves back to its very bytes.
TEST_P(Encodings, ANoteSealedAndUnsealedSavesBackToItsBytes) {
  const std::wstring path = dir_.File(L"note.txt");
  const std::wstring sealedPath = dir_.File(L"sealed.txt");
  const Bytes original = EncodedText(kText, GetParam().encoding);
  ASSERT_TRUE(WriteFileBytes(path, original));
  ASSERT_TRUE(OpenFile(path));
  ASSERT_TRUE(SameText(editor().Text(), kText));

  ASSERT_TRUE(EncryptWith(L"pw"));
  ASSERT_TRUE(WaitUntil([&] { return editor().Text() != kText; }));
  ASSERT_TRUE(SaveAs(sealedPath));
  EXPECT_TRUE(SameBytes(ReadFileBytes(sealedPath), SealedAs(original, L"pw")));
  ASSERT_TRUE(OpenFile(sealedPath));  // just saved: no question
  ASSERT_TRUE(Decrypt(L"pw"));
  ASSERT_TRUE(editor().WaitText(kText));
  ASSERT_TRUE(SaveAs(dir_.File(L"back.txt")));
  EXPECT_TRUE(SameBytes(ReadFileBytes(dir_.File(L"back.txt")), original));
}

INSTANTIATE_TEST_SUITE_P(Notes, Encodings, testing::ValuesIn(kNotes), RowName<Note>);

class EncodingFaults : public EditorTest {};

// Files that claim an encoding and break it open byte-exact, like any other bytes.
TEST_F(EncodingFaults, BrokenFilesOpenAndSaveByteForByte) {
  Bytes markThenGbk = Gbk(Wide("中文"));
  markThenGbk.insert(markThenGbk.begin(), {0xEF, 0xBB, 0xBF});
  const struct {
    const char* name;
    Bytes bytes;
  } files[] = {
      {"UTF-8 mark, then GBK", markThenGbk},
      {"UTF-16 of odd length", {0xFF, 0xFE, 0x2D, 0x4E, 'a'}},
      {"UTF-16 with a lone surrogate", {0xFE, 0xFF, 0xD8, 0x3D, 0x00, 'a'}},
      {"UTF-8 with a zero byte", {0xE4, 0xB8, 0xAD, 0x00, 'a'}},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    const std::wstring source = dir_.File(L"broken.bin");
    const std::wstring copy = dir_.File(L"copy.txt");
    ASSERT_TRUE(WriteFileBytes(source, file.bytes));
    ASSERT_TRUE(OpenFile(source));  // the last one was just saved: no question
    ASSERT_TRUE(SaveAs(copy, FileExists(copy)));
    EXPECT_TRUE(SameBytes(ReadFileBytes(copy), file.bytes));
  }
}

}  // namespace
}  // namespace e2e
