#include <gtest/gtest.h>

#include <string>

#include "editor/platform/text_encoding.h"
#include "tests/commands/expected_calls.h"
#include "tests/commands/fake_platform.h"

// Which encoding Open gives a file: a mark decides, valid UTF-8 beyond ASCII is UTF-8, and
// everything else, every file that breaks its encoding included, is GBK, byte-exact.
namespace vantrel::test {
namespace {

using test::PrintTo;

struct Detection {
  std::string name{};
  Bytes bytes{};
  TextEncoding expected = TextEncoding::kGbk;
};

Bytes B(std::initializer_list<int> values) {
  Bytes bytes;
  for (int v : values)
    bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Bytes kUtf8Mark = B({0xEF, 0xBB, 0xBF});
const Bytes kLeMark = B({0xFF, 0xFE});
const Bytes kBeMark = B({0xFE, 0xFF});
// "中文" in UTF-8 and in GBK.
const Bytes kUtf8Chinese = B({0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87});
const Bytes kGbkChinese = B({0xD6, 0xD0, 0xCE, 0xC4});

class DetectionTest : public ::testing::TestWithParam<Detection> {};

TEST_P(DetectionTest, FindsTheEncodingOpenGivesTheFile) {
  EXPECT_EQ(EncodingName(DetectEncoding(GetParam().bytes)), EncodingName(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    DetectionTest,
    ::testing::Values(
        Detection{"Empty", {}, TextEncoding::kGbk},
        Detection{"AsciiOnly", ToBytes("plain ascii\r\n"), TextEncoding::kGbk},
        Detection{"Utf8Chinese", Cat(ToBytes("a "), kUtf8Chinese), TextEncoding::kUtf8},
        Detection{"Utf8FourByteCharacter", B({'x', 0xF0, 0x9F, 0x98, 0x80}), TextEncoding::kUtf8},
        Detection{"Utf8WithMark", Cat(kUtf8Mark, kUtf8Chinese), TextEncoding::kUtf8WithMark},
        Detection{"Utf8MarkOnAscii", Cat(kUtf8Mark, ToBytes("abc")), TextEncoding::kUtf8WithMark},
        Detection{"Utf8MarkAlone", kUtf8Mark, TextEncoding::kUtf8WithMark},
        Detection{"Utf16Le", Cat(kLeMark, B({0x2D, 0x4E, 'a', 0})), TextEncoding::kUtf16Le},
        Detection{"Utf16Be", Cat(kBeMark, B({0x4E, 0x2D, 0, 'a'})), TextEncoding::kUtf16Be},
        Detection{"Utf16LeSurrogatePair", Cat(kLeMark, B({0x3D, 0xD8, 0x00, 0xDE})),
                  TextEncoding::kUtf16Le},
        Detection{"Utf16MarkAlone", kLeMark, TextEncoding::kUtf16Le},
        Detection{"GbkChinese", Cat(ToBytes("ab"), kGbkChinese), TextEncoding::kGbk},
        // Short GBK texts can be valid UTF-8 as well ("陆" is C2 BD, "½" in UTF-8); without a
        // mark they go the way of UTF-8, as other notepads read them too.
        Detection{"GbkThatIsAlsoUtf8", B({0xC2, 0xBD}), TextEncoding::kUtf8},
        // Broken files stay GBK, byte-exact.
        Detection{"Utf8MarkThenGbk", Cat(kUtf8Mark, kGbkChinese), TextEncoding::kGbk},
        Detection{"Utf8Overlong", B({'a', 0xC0, 0xAF}), TextEncoding::kGbk},
        Detection{"Utf8EncodedSurrogate", B({0xED, 0xA0, 0x80}), TextEncoding::kGbk},
        Detection{"Utf8AboveTheLastCharacter", B({0xF4, 0x90, 0x80, 0x80}), TextEncoding::kGbk},
        Detection{"Utf8CutInTheMiddle", B({0xE4, 0xB8}), TextEncoding::kGbk},
        Detection{"Utf8WithZeroByte", Cat(kUtf8Chinese, B({0})), TextEncoding::kGbk},
        Detection{"Utf16OddLength", Cat(kLeMark, B({0x2D, 0x4E, 'a'})), TextEncoding::kGbk},
        Detection{"Utf16LoneHighSurrogate", Cat(kLeMark, B({0x3D, 0xD8, 'a', 0})),
                  TextEncoding::kGbk},
        Detection{"Utf16LoneLowSurrogate", Cat(kBeMark, B({0xDE, 0x00})), TextEncoding::kGbk},
        Detection{"Utf16SurrogateAtTheEnd", Cat(kLeMark, B({0x3D, 0xD8})), TextEncoding::kGbk},
        Detection{"Utf16ZeroCharacter", Cat(kLeMark, B({0, 0})), TextEncoding::kGbk},
        Detection{"AllByteValues",
                  [] {
                    Bytes all;
                    for (int b = 0; b < 256; ++b)
                      all.push_back(static_cast<std::uint8_t>(b));
                    return all;
                  }(),
                  TextEncoding::kGbk}),
    CaseName<Detection>);

// Long plain text goes through the quick ASCII path; a character beyond ASCII at any offset,
// and a broken one, are still seen.
TEST(DetectionTest, SeesACharacterBeyondAsciiAtEveryOffsetOfALongText) {
  for (std::size_t offset = 0; offset < 40; ++offset) {
    Bytes text(40, 'a');
    text.insert(text.begin() + static_cast<std::ptrdiff_t>(offset), kUtf8Chinese.begin(),
                kUtf8Chinese.end());
    EXPECT_EQ(DetectEncoding(text), TextEncoding::kUtf8) << offset;
    text[offset + 1] = 'a';  // the sequence broken
    EXPECT_EQ(DetectEncoding(text), TextEncoding::kGbk) << offset;
    Bytes zero(40, 'a');
    zero[offset] = 0;
    zero.insert(zero.end(), kUtf8Chinese.begin(), kUtf8Chinese.end());
    EXPECT_EQ(DetectEncoding(zero), TextEncoding::kGbk) << offset;
  }
}

TEST(ByteOrderMarkTest, IsWrittenOnlyByTheEncodingsThatHaveOne) {
  EXPECT_TRUE(ByteOrderMark(TextEncoding::kGbk).empty());
  EXPECT_TRUE(ByteOrderMark(TextEncoding::kUtf8).empty());
  for (TextEncoding marked :
       {TextEncoding::kUtf8WithMark, TextEncoding::kUtf16Le, TextEncoding::kUtf16Be}) {
    const auto mark = ByteOrderMark(marked);
    EXPECT_EQ(DetectEncoding(Bytes(mark.begin(), mark.end())), marked);
  }
}

}  // namespace
}  // namespace vantrel::test
