/*
 * Checks the commands that only show a box, the Exit command, and the guards around every command,
 * using a fake platform that records each call it receives. Each test builds a FakePlatform and a
 * Commands bound to it. It puts kText in the edit box and sets the modified flag through
 * OnContentChanged where a case needs it. Answers, paths and passwords are queued on the platform
 * before the command or QueryClose runs. The test then compares the recorded calls, the box bytes,
 * the flag and, in the out-of-memory cases, a file on disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/commands.h"
#include "tests/commands/expected_calls.h"
#include "tests/commands/fake_platform.h"

namespace vantrel::test {
namespace {

using test::PrintTo;
using ::testing::ElementsAreArray;

// Starting text of the box; the help, Exit and out-of-memory tests expect these same bytes back
// after the run.
const Bytes kText = ToBytes("keep me");

// One help command and the single platform call it must make; name becomes the test-case suffix
// through CaseName.
struct HelpBox {
  std::string name{};
  CommandId command{};
  std::string call{};  // the one box shown
};

class HelpTest : public ::testing::TestWithParam<HelpBox> {};

TEST_P(HelpTest, ShowsOneBoxAndTouchesNothingElse) {
  // Both flag states run, each on a fresh platform and Commands, so a help box is shown to leave
  // the flag as it found it, set or clear.
  for (bool modified : {false, true}) {
    SCOPED_TRACE(modified ? "flag set" : "flag clear");
    FakePlatform platform;
    Commands commands(platform);
    platform.content = EditContent{kText, 0};
    if (modified)
      commands.OnContentChanged();
    commands.Run(GetParam().command);
    // Exactly one call, the message box: no busy cursor, no read of the box, no save question.
    EXPECT_THAT(platform.calls, ElementsAreArray(Calls{GetParam().call}));
    EXPECT_EQ(platform.content.bytes, kText);
    EXPECT_EQ(commands.modified(), modified);
  }
}

// Each expected call is the word message, the button, then the box text as the platform records
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    HelpTest,
    ::testing::Values(HelpBox{"About", kCmdAbout,
                              "message OK Vantrel工作室-记事本1.0 "
                              "Vantrel加密记事本1.0 Vantrel工作室 www.vantrel.example 版权所有"},
                      HelpBox{
                          "EncryptionNote", kCmdEncryptionNote,
                          "message OK 加密方法说明 "
                          "点击[高级]-[加密]"
                          "菜单，可以对当前编辑内容加密。您可以将加密后的内容保存到一个文件内！"},
                      HelpBox{"DecryptionNote", kCmdDecryptionNote,
                              "message OK 加密方法说明 "
                              "如果当前显示内容为密文，点击[高级]-[解密]菜单，可以实现解密！"}),
    CaseName<HelpBox>);

// Exit belongs to the window (through QueryClose); as a command it does nothing.
TEST(ExitCommandTest, DoesNothing) {
  FakePlatform platform;
  Commands commands(platform);
  platform.content = EditContent{kText, 0};
  // The flag is set first, so a command that asked to save or cleared the box would show up as a
  // recorded call or a changed flag.
  commands.OnContentChanged();
  commands.Run(kCmdExit);
  EXPECT_TRUE(platform.calls.empty());
  EXPECT_EQ(platform.content.bytes, kText);
  EXPECT_TRUE(commands.modified());
}

// A command posted while a modal box of another one is up.
struct Reentry {
  std::string name{};
  std::function<void(FakePlatform&)> script{};  // answers the outer run
  // When set, the outer run is QueryClose and command is not used.
  bool viaQueryClose = false;
  CommandId command = kCmdNew;
  Calls calls{};  // of the outer run alone
};

class ReentryTest : public ::testing::TestWithParam<Reentry> {};

TEST_P(ReentryTest, IsIgnoredUntilTheRunningCommandEnds) {
  const Reentry& c = GetParam();
  FakePlatform platform;
  Commands commands(platform);
  platform.content = EditContent{kText, 0};
  commands.OnContentChanged();
  // Queues the answers the outer run consumes before any nested command is tried.
  c.script(platform);
  // The hook holds the nested attempts: every command that can be run, then QueryClose, which must
  // refuse to close while the outer command still waits.
  platform.duringModal = [&] {
    for (CommandId id : {kCmdNew, kCmdOpen, kCmdSave, kCmdEncrypt, kCmdDecrypt, kCmdAbout,
                         kCmdEncryptionNote, kCmdDecryptionNote}) {
      commands.Run(id);
    }
    EXPECT_FALSE(commands.QueryClose());
  };
  if (c.viaQueryClose) {
    commands.QueryClose();
  } else {
    commands.Run(c.command);
  }
  // The recorded calls are only those of the outer run, so any nested command that reached the
  // platform would add an entry and fail this check.
  EXPECT_THAT(platform.calls, ElementsAreArray(c.calls));

  // Once it has ended, commands run again.
  platform.calls.clear();
  // About makes exactly one call, so a size of one shows the guard was released after the outer
  // run, even one that ended in No or Cancel.
  commands.Run(kCmdAbout);
  EXPECT_EQ(platform.calls.size(), 1u);
}

// Each case stops the outer command at a different modal point: a No or Cancel answer, a dialog
// cancelled through nullopt, a cancelled password prompt, or a help box.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    ReentryTest,
    ::testing::Values(
        Reentry{.name = "DuringSaveQuestionOfNew",
                .script = [](FakePlatform& p) { p.answers = {Answer::kNo}; },
                .command = kCmdNew,
                .calls = {kSaveQuestion, "set edit"}},
        Reentry{.name = "DuringSaveDialog",
                .script = [](FakePlatform& p) { p.paths = {std::nullopt}; },
                .command = kCmdSave,
                .calls = {"dialog save"}},
        Reentry{.name = "DuringSaveQuestionOfOpen",
                .script =
                    [](FakePlatform& p) {
                      // No to the save question, then a cancelled open dialog, so the outer Open
                      // ends right after the dialog.
                      p.answers = {Answer::kNo};
                      p.paths = {std::nullopt};
                    },
                .command = kCmdOpen,
                .calls = {kSaveQuestion, "dialog open"}},
        Reentry{.name = "DuringPasswordPrompt",
                .script = [](FakePlatform& p) { p.passwords.push_back(std::nullopt); },
                .command = kCmdEncrypt,
                .calls = {"busy on", "read edit", "busy off", kEncryptPassword}},
        Reentry{.name = "DuringHelpBox",
                .script = [](FakePlatform&) {},
                .command = kCmdDecryptionNote,
                .calls = {"message OK 加密方法说明 "
                          "如果当前显示内容为密文，点击[高级]-[解密]菜单，可以实现解密！"}},
        Reentry{.name = "DuringCloseQuestion",
                .script = [](FakePlatform& p) { p.answers = {Answer::kCancel}; },
                .viaQueryClose = true,
                .calls = {kSaveQuestion}}),
    CaseName<Reentry>);

// Memory running out in the middle of a command: the user is told, and the edit box, the flag
// and the files stay as they were.
struct OutOfMemory {
  std::string name{};
  std::function<void(FakePlatform&)> script{};
  bool viaQueryClose = false;
  CommandId command = kCmdNew;
  // Handed to outOfMemoryAt; each expected list shows the run stopping with kOutOfMemory after
  // this call.
  std::string failingCall{};
  // Every call of the run in order; busy off still comes before the out-of-memory message.
  Calls calls{};
};

class OutOfMemoryTest : public ::testing::TestWithParam<OutOfMemory> {};

TEST_P(OutOfMemoryTest, IsToldAndChangesNothing) {
  const OutOfMemory& c = GetParam();
  FakePlatform platform;
  Commands commands(platform);
  platform.content = EditContent{kText, 0};
  commands.OnContentChanged();
  // A file the run may read or be asked to save over; the last check shows it was not rewritten.
  platform.files["C:\\doc.txt"] = ToBytes("on disk");
  c.script(platform);
  platform.outOfMemoryAt = c.failingCall;
  if (c.viaQueryClose) {
    // A close whose save could not finish must be refused, so the window stays open with the text.
    EXPECT_FALSE(commands.QueryClose());
  } else {
    commands.Run(c.command);
  }
  EXPECT_THAT(platform.calls, ElementsAreArray(c.calls));
  // Box text, flag and disk file are all checked, whichever call failed.
  EXPECT_EQ(platform.content.bytes, kText);
  EXPECT_TRUE(commands.modified());
  EXPECT_EQ(platform.files["C:\\doc.txt"], ToBytes("on disk"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    OutOfMemoryTest,
    ::testing::Values(
        OutOfMemory{.name = "OpenShowingTheFile",
                    .script =
                        [](FakePlatform& p) {
                          // No to the save question, then the file path for the open dialog;
                          // memory fails when the read text is put into the box.
                          p.answers = {Answer::kNo};
                          p.paths = {"C:\\doc.txt"};
                        },
                    .command = kCmdOpen,
                    .failingCall = "set edit",
                    .calls = {kSaveQuestion, "dialog open", "busy on", "read file C:\\doc.txt",
                              "set edit", "busy off", kOutOfMemory}},
        OutOfMemory{.name = "EncryptShowingTheResult",
                    .script =
                        [](FakePlatform& p) {
                          // Two identical entries pass the password and its confirmation, so the
                          // run gets as far as putting the seal in the box.
                          p.QueuePassword("pw");
                          p.QueuePassword("pw");
                        },
                    .command = kCmdEncrypt,
                    .failingCall = "set edit",
                    .calls = {"busy on", "read edit", "busy off", kEncryptPassword,
                              kConfirmPassword, "busy on", "set edit", "busy off", kOutOfMemory}},
        OutOfMemory{.name = "SaveReadingTheBox",
                    .script = [](FakePlatform& p) { p.paths = {"C:\\doc.txt"}; },
                    .command = kCmdSave,
                    .failingCall = "read edit",
                    .calls = {"dialog save", "busy on", "read edit", "busy off", kOutOfMemory}},
        OutOfMemory{.name = "SaveBeforeClosing",
                    .script =
                        [](FakePlatform& p) {
                          // Yes to saving before the close, and a path for the save dialog;
                          // reading the box then fails, so nothing is written and the close is
                          // refused.
                          p.answers = {Answer::kYes};
                          p.paths = {"C:\\doc.txt"};
                        },
                    .viaQueryClose = true,
                    .failingCall = "read edit",
                    .calls = {kSaveQuestion, "dialog save", "busy on", "read edit", "busy off",
                              kOutOfMemory}}),
    CaseName<OutOfMemory>);

}  // namespace
}  // namespace vantrel::test
