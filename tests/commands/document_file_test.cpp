/*
 * Tests that Commands remembers which file its text belongs to, and that it asks before plain text
 * replaces a file it knows holds sealed text. Session wraps a Commands around a FakePlatform. Each
 * step scripts the answers, paths and passwords it needs and clears the call log, so the calls of
 * the last command can be read. OfferTest runs a table of steps and then reads the paths the save
 * and open dialogs offer. SealedFileTest checks that a No to the overwrite question leaves the
 * file and the modified flag alone, and that a Yes writes; the close test reaches the same
 * question through QueryClose.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/commands.h"
#include "sealing/seal.h"
#include "tests/commands/expected_calls.h"
#include "tests/commands/fake_platform.h"

// Which file the text in the box belongs to: the save dialog offers it, and a file known to hold
// sealed text is not replaced by plain text unasked.
namespace vantrel::test {
namespace {

using test::PrintTo;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Three files that the Session constructor puts in the fake file system: kSealedNote holds kPlain
// sealed with kPassword, and the other two hold short plain notes.
const std::string kNote = "C:\\笔记\\a.txt";
const std::string kOther = "C:\\笔记\\b.txt";
const std::string kSealedNote = "C:\\笔记\\密.txt";
const Bytes kPlain = ToBytes("plain note\r\n");
const std::string kPassword = "right";

// A window's session driven step by step; each step scripts the boxes it needs.
class Session {
 public:
  Session() {
    platform.files = {{kNote, ToBytes("note a")},
                      {kOther, ToBytes("note b")},
                      {kSealedNote, sealing::seal(kPlain, kPassword)}};
  }

  void Open(const std::string& path) {
    // The No answers a save question, in case the current text counts as modified; when no box
    // asks, the answer is left over.
    platform.answers.push_back(Answer::kNo);  // to the save question, if asked
    platform.paths.push_back(path);
    Run(kCmdOpen);
    // Clearing the leftover No keeps it from answering some later, unrelated box.
    platform.answers.clear();
  }
  // std::nullopt scripts a cancelled save dialog. No answer is queued here, so a step that meets a
  // question must set platform.answers itself, as several sealed-file cases do.
  void Save(const std::optional<std::string>& path) {
    platform.paths.push_back(path);
    Run(kCmdSave);
  }
  void New() {
    platform.answers.push_back(Answer::kNo);
    Run(kCmdNew);
    platform.answers.clear();
  }
  // Only tells Commands the text changed; the fake's edit box keeps its bytes.
  void Type() { commands.OnContentChanged(); }
  // Two equal passwords, one for the entry prompt and one for the confirmation, so no mismatch
  // warning comes up.
  void Encrypt() {
    platform.QueuePassword(kPassword);
    platform.QueuePassword(kPassword);
    Run(kCmdEncrypt);
  }
  void Decrypt() {
    platform.QueuePassword(kPassword);
    Run(kCmdDecrypt);
  }
  // Clearing first leaves in calls only what this command recorded, which Offered and the
  // sealed-file checks depend on.
  void Run(CommandId id) {
    platform.calls.clear();
    commands.Run(id);
  }

  // The path the dialog of `kind` offers now, read off a cancelled run of it.
  std::string Offered(FileDialogKind kind) {
    // The cancelled path opens the dialog and then changes nothing; the No answers any question
    // shown before it.
    platform.answers.push_back(Answer::kNo);
    platform.paths.push_back(std::nullopt);
    Run(kind == FileDialogKind::kSave ? kCmdSave : kCmdOpen);
    platform.answers.clear();
    const std::string dialog = kind == FileDialogKind::kSave ? "dialog save" : "dialog open";
    for (const std::string& call : platform.calls) {
      // The fake adds " <path>" only when a path is offered. "dialog save C:\笔记\a.txt" yields the
      // text from index 12, which is the length of "dialog save" plus the space; a bare "dialog
      // save" yields "".
      if (call.starts_with(dialog))
        return call.size() > dialog.size() ? call.substr(dialog.size() + 1) : "";
    }
    // No dialog call means the command stopped before its dialog. "?" then differs from every
    // expected path.
    ADD_FAILURE() << "no dialog shown";
    return "?";
  }

  FakePlatform platform;
  // Declared after platform, so the platform exists when Commands is given a reference to it.
  Commands commands{platform};
};

// An empty save or open means the dialog is expected to offer no path.
struct Offer {
  std::string name{};
  std::function<void(Session&)> steps{};
  std::string save{};  // what the save dialog offers afterwards
  std::string open{};  // and the open dialog
};

class OfferTest : public ::testing::TestWithParam<Offer> {};

TEST_P(OfferTest, SaveOffersTheDocumentsOwnFileAndOpenItsLastChoice) {
  Session session;
  GetParam().steps(session);
  // Both probes are cancelled runs. The cancelled-save case checks that such a run keeps the
  // document's file, so reading the save offer first leaves the open offer as it was.
  EXPECT_EQ(session.Offered(FileDialogKind::kSave), GetParam().save);
  EXPECT_EQ(session.Offered(FileDialogKind::kOpen), GetParam().open);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    OfferTest,
    ::testing::Values(
        Offer{.name = "AtStartNothing", .steps = [](Session&) {}},
        Offer{.name = "AfterOpenTheOpenedFile",
              .steps = [](Session& s) { s.Open(kNote); },
              .save = kNote,
              .open = kNote},
        Offer{.name = "AfterSaveTheSavedFile",
              .steps = [](Session& s) { s.Save(kOther); },
              .save = kOther},
        // Save of b.txt, then Open of a.txt: a.txt's text is offered a.txt, never b.txt.
        Offer{.name = "AfterSaveThenOpenTheOpenedFile",
              .steps =
                  [](Session& s) {
                    s.Save(kOther);
                    s.Open(kNote);
                  },
              .save = kNote,
              .open = kNote},
        Offer{.name = "AfterOpenThenSaveAsTheNewName",
              .steps =
                  [](Session& s) {
                    s.Open(kNote);
                    s.Save(kOther);
                  },
              .save = kOther,
              .open = kNote},
        Offer{.name = "AfterNewNothing",
              .steps =
                  [](Session& s) {
                    s.Open(kNote);
                    // New drops the document's file, but the open dialog still remembers a.txt.
                    s.New();
                  },
              .open = kNote},
        Offer{.name = "AfterAFailedSaveTheDocumentsFileStill",
              .steps =
                  [](Session& s) {
                    s.Open(kNote);
                    // Writing kOther now reports this reason as a failure, so the save does not
                    // move the document to kOther.
                    s.platform.failures[kOther] = "拒绝访问。";
                    s.Save(kOther);
                  },
              .save = kNote,
              .open = kNote},
        Offer{.name = "AfterACancelledSaveTheDocumentsFileStill",
              .steps =
                  [](Session& s) {
                    s.Open(kNote);
                    s.Save(std::nullopt);
                  },
              .save = kNote,
              .open = kNote},
        // The text stays the old file's; the open dialog remembers what it was given.
        Offer{.name = "AfterAFailedOpenTheOldFile",
              .steps =
                  [](Session& s) {
                    s.Open(kNote);
                    s.platform.failures[kOther] = "拒绝访问。";
                    // The read of kOther fails. The text stays a.txt's, yet the open dialog keeps
                    // kOther as its last choice.
                    s.Open(kOther);
                  },
              .save = kNote,
              .open = kOther},
        Offer{.name = "EncryptAndDecryptKeepTheFile",
              .steps =
                  [](Session& s) {
                    s.Open(kNote);
                    s.Encrypt();
                    s.Decrypt();
                  },
              .save = kNote,
              .open = kNote}),
    CaseName<Offer>);

// Whether Save of plain text asks before replacing a file, after the steps given.
struct Sealed {
  std::string name{};
  std::function<void(Session&)> steps{};
  std::string saveTo{};
  // Whether Save is expected to show the overwrite question before writing.
  bool asks = false;
};

class SealedFileTest : public ::testing::TestWithParam<Sealed> {};

TEST_P(SealedFileTest, AsksBeforePlainTextReplacesASealedFile) {
  const Sealed& c = GetParam();
  Session session;
  c.steps(session);
  // std::map's operator[] inserts an empty entry when the exact key is absent. That happens for
  // the lower-case path of NamedInOtherCase, so before is then empty.
  const Bytes before = session.platform.files[c.saveTo];
  const bool modifiedBefore = session.commands.modified();

  // One No for the overwrite question. When no question comes, it is still queued and is cleared
  // below.
  session.platform.answers = {Answer::kNo};
  session.Save(c.saveTo);
  if (!c.asks) {
    session.platform.answers.clear();
    EXPECT_THAT(session.platform.calls, Not(Contains(HasSubstr("密文"))));
    EXPECT_THAT(session.platform.calls, Contains("write file " + c.saveTo));
    return;
  }
  // No: a cancelled save.
  const std::string name = c.saveTo.substr(c.saveTo.rfind('\\') + 1);
  // Only the dialog and the question are recorded; no write follows the No.
  EXPECT_THAT(session.platform.calls,
              ElementsAreArray(Calls{StartsWith("dialog save"), OverwriteSealedQuestion(name)}));
  EXPECT_EQ(session.platform.files[c.saveTo], before);
  EXPECT_EQ(session.commands.modified(), modifiedBefore);

  // Yes: saved as always.
  session.platform.answers = {Answer::kYes};
  // The same save, answered Yes, writes the file and clears the modified flag.
  session.Save(c.saveTo);
  EXPECT_THAT(session.platform.calls, Contains("write file " + c.saveTo));
  EXPECT_FALSE(session.commands.modified());
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    SealedFileTest,
    ::testing::Values(Sealed{.name = "OpenedThenDecrypted",
                             .steps =
                                 [](Session& s) {
                                   s.Open(kSealedNote);
                                   s.Decrypt();
                                 },
                             .saveTo = kSealedNote,
                             .asks = true},
                      Sealed{.name = "OpenedDecryptedAndEdited",
                             .steps =
                                 [](Session& s) {
                                   s.Open(kSealedNote);
                                   s.Decrypt();
                                   s.Type();
                                 },
                             .saveTo = kSealedNote,
                             .asks = true},
                      Sealed{.name = "NamedInOtherCase",
                             .steps =
                                 [](Session& s) {
                                   // kept as the test sets it: the first Open reads a path that is
                                   // not in files yet. The file is then created with sealed
                                   // content and opened again. saveTo differs only in letter case,
                                   // and the question is still expected.
                                   s.Open("C:\\NOTES\\Sealed.TXT");
                                   s.platform.files["C:\\NOTES\\Sealed.TXT"] =
                                       sealing::seal(kPlain, kPassword);
                                   s.Open("C:\\NOTES\\Sealed.TXT");
                                   s.Decrypt();
                                 },
                             .saveTo = "c:\\notes\\sealed.txt",
                             .asks = true},
                      Sealed{.name = "EncryptedSavedThenDecrypted",
                             .steps =
                                 [](Session& s) {
                                   s.Open(kNote);
                                   s.Encrypt();
                                   s.Save(kNote);
                                   s.Decrypt();
                                 },
                             .saveTo = kNote,
                             .asks = true},
                      Sealed{.name = "EncryptedSavedThenTypedInto",
                             .steps =
                                 [](Session& s) {
                                   // No Open first: the new document's text is sealed and saved as
                                   // kOther, which makes kOther known as sealed.
                                   s.Encrypt();
                                   s.Save(kOther);
                                   s.Type();
                                 },
                             .saveTo = kOther,
                             .asks = true},
                      Sealed{.name = "EncryptedSavedThenNew",
                             .steps =
                                 [](Session& s) {
                                   s.Encrypt();
                                   s.Save(kOther);
                                   // New drops the text, but kOther is still known to hold sealed
                                   // text, so saving to it asks.
                                   s.New();
                                 },
                             .saveTo = kOther,
                             .asks = true},
                      Sealed{.name = "FreshlySealedTextAsksNothing",
                             .steps =
                                 [](Session& s) {
                                   s.Open(kSealedNote);
                                   s.Decrypt();
                                   // Sealing again makes the box hold sealed text, and saving
                                   // sealed text over the file asks nothing.
                                   s.Encrypt();
                                 },
                             .saveTo = kSealedNote},
                      Sealed{.name = "ReopenedSealedFileUnchangedAsksNothing",
                             .steps =
                                 [](Session& s) {
                                   s.Encrypt();
                                   s.Save(kOther);
                                   // Reopening gives sealed text that was never decrypted.
                                   s.Open(kOther);
                                 },
                             .saveTo = kOther},
                      Sealed{.name = "AnotherNameAsksNothing",
                             .steps =
                                 [](Session& s) {
                                   s.Open(kSealedNote);
                                   s.Decrypt();
                                 },
                             .saveTo = kOther},
                      Sealed{.name = "OpenedButNotDecryptedAsksNothing",
                             .steps =
                                 [](Session& s) {
                                   s.Open(kSealedNote);
                                   // Without Decrypt the box still holds the sealed bytes, even
                                   // after typing.
                                   s.Type();
                                 },
                             .saveTo = kSealedNote},
                      Sealed{.name = "FailedDecryptAsksNothing",
                             .steps =
                                 [](Session& s) {
                                   s.Open(kNote);
                                   // Decrypting a plain note fails, so the text does not come from
                                   // a sealed file.
                                   s.Decrypt();
                                 },
                             .saveTo = kNote},
                      // Once plain text has been saved over it, the file holds plain text.
                      Sealed{.name = "AlreadyReplacedByPlainText",
                             .steps =
                                 [](Session& s) {
                                   s.Open(kSealedNote);
                                   s.Decrypt();
                                   // Yes lets the first save write plain text over the file, after
                                   // which the file no longer holds sealed text.
                                   s.platform.answers = {Answer::kYes};
                                   s.Save(kSealedNote);
                                   s.Type();
                                 },
                             .saveTo = kSealedNote}),
    CaseName<Sealed>);

// The save question of closing leads to the same question, and No keeps the window open with
// the text unsaved.
TEST(SealedFileCloseTest, NoToTheSealedFileQuestionKeepsTheWindowOpen) {
  Session session;
  session.Open(kSealedNote);
  session.Decrypt();
  session.platform.calls.clear();
  // Yes to the save question on closing, then the dialog returns kSealedNote, then No to the
  // overwrite question.
  session.platform.answers = {Answer::kYes, Answer::kNo};
  session.platform.paths = {kSealedNote};
  EXPECT_FALSE(session.commands.QueryClose());
  EXPECT_THAT(session.platform.calls,
              ElementsAreArray(Calls{kSaveQuestion, "dialog save " + kSealedNote,
                                     OverwriteSealedQuestion("密.txt")}));
  // The file still equals a seal of kPlain with kPassword, so nothing was written.
  EXPECT_EQ(session.platform.files[kSealedNote], sealing::seal(kPlain, kPassword));
  EXPECT_TRUE(session.commands.modified());
}

}  // namespace
}  // namespace vantrel::test
