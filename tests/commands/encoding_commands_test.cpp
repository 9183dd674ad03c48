#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "editor/commands.h"
#include "sealing/seal.h"
#include "tests/commands/expected_calls.h"
#include "tests/commands/fake_platform.h"

// A note keeps its encoding through Open, Save, Encrypt and Decrypt.
namespace vantrel::test {
namespace {

using test::PrintTo;
using ::testing::Contains;

struct Note {
  std::string name{};
  Bytes file{};
  TextEncoding encoding = TextEncoding::kGbk;
};

const std::string kNote = "C:\\笔记\\note.txt";
const std::string kSealed = "C:\\笔记\\note.sealed.txt";

class EncodingTest : public ::testing::TestWithParam<Note> {
 protected:
  void Open(const std::string& path) {
    platform_.paths = {path};
    platform_.answers = {Answer::kNo};  // to the save question, when asked
    platform_.calls.clear();
    commands_.Run(kCmdOpen);
    platform_.answers.clear();
  }
  void Save(const std::string& path) {
    platform_.paths = {path};
    platform_.calls.clear();
    commands_.Run(kCmdSave);
  }
  std::string SetEdit(TextEncoding encoding) {
    return encoding == TextEncoding::kGbk ? "set edit"
                                          : "set edit " + std::string(EncodingName(encoding));
  }

  FakePlatform platform_;
  Commands commands_{platform_};
};

// Open shows the note in its encoding and Save writes its bytes back, mark and all.
TEST_P(EncodingTest, OpenThenSaveKeepsTheEncodingAndEveryByte) {
  const Note& c = GetParam();
  platform_.files[kNote] = c.file;
  Open(kNote);
  EXPECT_THAT(platform_.calls, Contains(SetEdit(c.encoding)));
  EXPECT_EQ(platform_.encoding, c.encoding);
  Save("C:\\copy.txt");
  EXPECT_EQ(platform_.files["C:\\copy.txt"], c.file);
}

// Encrypt seals the bytes Save would write; Decrypt reads the unsealed bytes as Open reads a
// file, so the note comes back in its own encoding.
TEST_P(EncodingTest, EncryptSealsTheSavedBytesAndDecryptGivesTheNoteBack) {
  const Note& c = GetParam();
  platform_.files[kNote] = c.file;
  Open(kNote);
  platform_.QueuePassword("pw");
  platform_.QueuePassword("pw");
  commands_.Run(kCmdEncrypt);
  EXPECT_EQ(platform_.content.bytes, sealing::seal(c.file, "pw"));
  EXPECT_EQ(platform_.encoding, TextEncoding::kGbk);

  Save(kSealed);
  EXPECT_EQ(platform_.files[kSealed], sealing::seal(c.file, "pw"));
  Open(kSealed);
  platform_.QueuePassword("pw");
  platform_.calls.clear();
  commands_.Run(kCmdDecrypt);
  EXPECT_THAT(platform_.calls, Contains(SetEdit(c.encoding)));
  Save(kNote);
  EXPECT_EQ(platform_.files[kNote], c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    EncodingTest,
    ::testing::Values(
        Note{"Gbk", ToBytes("GBK \xD6\xD0\xCE\xC4\r\n"), TextEncoding::kGbk},
        Note{"Ascii", ToBytes("ascii only\r\n"), TextEncoding::kGbk},
        Note{"Utf8", ToBytes("UTF-8 \xE4\xB8\xAD\xE6\x96\x87\r\n"), TextEncoding::kUtf8},
        Note{"Utf8WithMark", ToBytes("\xEF\xBB\xBF\xE4\xB8\xAD\r\n"), TextEncoding::kUtf8WithMark},
        Note{"Utf16Le", Bytes{0xFF, 0xFE, 0x2D, 0x4E, '\r', 0, '\n', 0}, TextEncoding::kUtf16Le},
        Note{"Utf16Be", Bytes{0xFE, 0xFF, 0x4E, 0x2D, 0, '\r', 0, '\n'}, TextEncoding::kUtf16Be},
        Note{"BrokenUtf8StaysBytes", ToBytes("\xEF\xBB\xBF\xD6\xD0"), TextEncoding::kGbk}),
    CaseName<Note>);

// New starts a GBK document whatever the last note was.
TEST(EncodingNewTest, NewDocumentsAreGbk) {
  FakePlatform platform;
  Commands commands(platform);
  platform.files[kNote] = ToBytes("\xEF\xBB\xBF\xE4\xB8\xAD");
  platform.paths = {kNote};
  commands.Run(kCmdOpen);
  ASSERT_EQ(platform.encoding, TextEncoding::kUtf8WithMark);
  platform.answers = {Answer::kNo};
  commands.Run(kCmdNew);
  EXPECT_EQ(platform.encoding, TextEncoding::kGbk);
}

}  // namespace
}  // namespace vantrel::test
