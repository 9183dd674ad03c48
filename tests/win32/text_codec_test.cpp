#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "editor/platform/text_codec.h"
#include "editor/platform/win32_platform.h"
#include "tests/encoded_text.h"
#include "tests/win32/test_window.h"

// UTF-8 and UTF-16 notes through the real edit box: the box shows their text without the mark,
// and reading it back gives the file's bytes again.
namespace vantrel {
namespace {

using test::EncodedText;
using test::TestWindow;

struct Note {
  const char* name;
  TextEncoding encoding;
};

const Note kNotes[] = {{"UTF-8", TextEncoding::kUtf8},
                       {"UTF-8 BOM", TextEncoding::kUtf8WithMark},
                       {"UTF-16 LE", TextEncoding::kUtf16Le},
                       {"UTF-16 BE", TextEncoding::kUtf16Be}};

class TextCodecTest : public ::testing::Test {
 protected:
  std::wstring Shown() const { return window_.EditText(); }

  TestWindow window_;
  Win32Platform platform_{window_.window(), window_.edit()};
};

// Chinese, Latin, a character beyond the first 65,536 (a surrogate pair), the private-use
// characters GBK documents use as placeholders, lone CR and LF, control characters.
TEST_F(TextCodecTest, EveryEncodingShowsTheTextAndGivesTheBytesBack) {
  const std::wstring text = L"\u4E2D\u6587 caf\u00E9 \U0001F600 \uF700\uF7FF a\rb\nc\r\n\u0001\t";
  for (const Note& note : kNotes) {
    SCOPED_TRACE(note.name);
    const Bytes file = EncodedText(text, note.encoding);
    ASSERT_EQ(DetectEncoding(file), note.encoding);
    platform_.SetEditContent(file, note.encoding);
    EXPECT_EQ(Shown(), text);
    const EditContent content = platform_.ReadEditContent(note.encoding);
    EXPECT_EQ(content.bytes, file);
    EXPECT_EQ(content.unrepresentable, 0u);
    // A mark alone is an empty note that keeps its mark.
    const auto mark = ByteOrderMark(note.encoding);
    platform_.SetEditContent(Bytes(mark.begin(), mark.end()), note.encoding);
    EXPECT_EQ(Shown(), L"");
    EXPECT_EQ(platform_.ReadEditContent(note.encoding).bytes, Bytes(mark.begin(), mark.end()));
  }
}

// What the user types into a UTF-8 or UTF-16 note is saved in that encoding: nothing becomes
// "?", and no GBK byte is mixed in.
TEST_F(TextCodecTest, TypedCharactersAreSavedInTheNotesEncoding) {
  const std::wstring typed =
      L"\u4F60\u597D \u0E01 \uD55C \U00020000";  // GBK holds only the first two
  for (const Note& note : kNotes) {
    SCOPED_TRACE(note.name);
    platform_.SetEditContent(EncodedText(L"x", note.encoding), note.encoding);
    SetWindowTextW(window_.edit(), typed.c_str());
    const EditContent content = platform_.ReadEditContent(note.encoding);
    EXPECT_EQ(content.bytes, EncodedText(typed, note.encoding));
    EXPECT_EQ(content.unrepresentable, 0u);
  }
  const EditContent gbk = platform_.ReadEditContent(TextEncoding::kGbk);
  EXPECT_EQ(gbk.unrepresentable, 3u);  // the Thai letter, the Hangul syllable, the pair
}

// Random well-formed text of many lengths, in every encoding, decodes to the length the codec
// announced and encodes back to the same bytes.
TEST_F(TextCodecTest, RandomTextRoundTripsThroughTheCodec) {
  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> kind(0, 3);
  for (std::size_t length : {1u, 2u, 7u, 64u, 1000u, 70000u}) {
    std::wstring text;
    while (text.size() < length) {
      switch (kind(random)) {
        case 0:
          text += static_cast<wchar_t>(0x20 + random() % 0x5F);
          break;
        case 1:
          text += static_cast<wchar_t>(0x4E00 + random() % 0x5000);
          break;
        case 2:
          text += static_cast<wchar_t>(0xE000 + random() % 0x1000);
          break;
        default:
          text += static_cast<wchar_t>(0xD800 + random() % 0x400);
          text += static_cast<wchar_t>(0xDC00 + random() % 0x400);
      }
    }
    for (const Note& note : kNotes) {
      SCOPED_TRACE(note.name);
      const Bytes file = EncodedText(text, note.encoding);
      ASSERT_EQ(DecodedLength(file, note.encoding), text.size());
      EXPECT_EQ(Decode(file, note.encoding), text);
      EXPECT_EQ(Encode(text, note.encoding).bytes, file);
    }
  }
}

}  // namespace
}  // namespace vantrel
