/*
 * Drives Encrypt and Decrypt through Commands on a recording FakePlatform and compares the box
 * with sealing::seal under the DES algorithm. The SealCommandsTest fixture owns one platform and
 * one Commands. Start fills the box and Run clears the call log and queues the typed passwords.
 * The tests then check the recorded calls, the box bytes and the modified flag. Parameterised
 * cases cover round trips, empty boxes, runs that must change nothing, lossy text, password
 * confirmation, stacked seals, the empty-key question, and sealed text damaged by added line
 * breaks. Some cases search numbered passwords or texts for a seal with the wanted bytes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "editor/commands.h"
#include "sealing/seal.h"
#include "tests/commands/expected_calls.h"
#include "tests/commands/fake_platform.h"

namespace vantrel::test {
namespace {

using test::PrintTo;
using ::testing::ElementsAreArray;

// Full call sequence of a successful Encrypt: read the box under a busy cursor, ask for the
// password twice, then write the seal under a busy cursor.
const Calls kEncryptCalls = {"busy on",        "read edit", "busy off", kEncryptPassword,
                             kConfirmPassword, "busy on",   "set edit", "busy off"};
// A successful Decrypt has the same shape with only one password prompt.
const Calls kDecryptCalls = {"busy on", "read edit", "busy off", kDecryptPassword,
                             "busy on", "set edit",  "busy off"};

// The tests compare the box with a second call of this, so sealing the same text under the same
// password must give the same bytes.
Bytes Seal(const Bytes& text, const std::string& password) {
  return sealing::seal(text, password, sealing::kAlgorithmDes);
}

// The fixed seed gives the same bytes on every run, and the cast keeps the low 8 bits of each
// draw.
Bytes RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& byte : bytes)
    byte = static_cast<std::uint8_t>(random());
  return bytes;
}

class SealCommandsTest : public ::testing::Test {
 protected:
  // Start only ever sets the flag, never clears it, so a second Start in one test keeps whatever
  // flag the earlier runs left.
  void Start(const Bytes& text, bool modified = false) {
    platform_.content = EditContent{text, 0};
    if (modified)
      commands_.OnContentChanged();
  }

  // Runs the command with `password` typed into its prompt, twice for Encrypt.
  void Run(CommandId id, const std::string& password) {
    // Clearing first makes platform_.calls hold this run alone, which is what the sequence checks
    // compare against.
    platform_.calls.clear();
    platform_.QueuePassword(password);
    // Encrypt takes a second entry for its confirmation prompt; Decrypt asks only once.
    if (id == kCmdEncrypt)
      platform_.QueuePassword(password);
    commands_.Run(id);
  }

  const Bytes& Content() const { return platform_.content.bytes; }

  FakePlatform platform_;
  // Declared after platform_, so it is built after the platform it is given.
  Commands commands_{platform_};
};

// One text and password pair; name becomes the test-case suffix.
struct RoundTrip {
  std::string name{};
  Bytes text{};
  std::string password{};  // GBK
};

class RoundTripTest : public SealCommandsTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTripTest, EncryptShowsTheWholeSealAndDecryptGivesTheTextBack) {
  const RoundTrip& c = GetParam();
  Start(c.text);

  Run(kCmdEncrypt, c.password);
  EXPECT_THAT(platform_.calls, ElementsAreArray(kEncryptCalls));
  // The box must hold the whole seal, and its size must be what SealedSize gives for the text
  // length.
  EXPECT_EQ(Content(), Seal(c.text, c.password));
  EXPECT_EQ(Content().size(), sealing::SealedSize(c.text.size()));
  // Encrypt sets the flag even though Start left it clear.
  EXPECT_TRUE(commands_.modified());

  Run(kCmdDecrypt, c.password);
  EXPECT_THAT(platform_.calls, ElementsAreArray(kDecryptCalls));
  // Decrypt gives back the exact bytes and leaves the flag set.
  EXPECT_EQ(Content(), c.text);
  EXPECT_TRUE(commands_.modified());
}

// Cases cover line breaks of each kind, GBK bytes in the text and in the password, a password
// longer than 8 bytes, zero bytes and a kilobyte of random bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    RoundTripTest,
    ::testing::Values(
        RoundTrip{"LineBreaksOfEveryKind", ToBytes("a\r\nb\nc\rd\r\n\r\n\n"), "pass"},
        RoundTrip{"ChineseText", ToBytes("\xD6\xD0\xCE\xC4\xC3\xDC\xC2\xEB\r\n"), "k"},
        RoundTrip{"ChinesePassword", ToBytes("secret note"), "\xC3\xDC\xC2\xEB"},
        RoundTrip{"PasswordLongerThanKey", ToBytes("x"), "a password of many more than 8 bytes"},
        RoundTrip{"TextFillsOneBlock", ToBytes("abcd"), "p"},
        RoundTrip{"TextWithZeroBytes", Bytes{'a', 0, 'b', 0, 0}, "p"},
        RoundTrip{"KilobyteOfRandomBytes", RandomBytes(1024, 7), "p"}),
    CaseName<RoundTrip>);

// Sealed data often holds zero bytes; they go into the box and come back out with the rest.
TEST_F(SealCommandsTest, SealedZeroBytesSurviveEncryptSaveOpenDecrypt) {
  const Bytes text = ToBytes("meet at noon\r\n");
  // Runs twice: first with a seal that holds a zero byte anywhere, then with one whose first byte
  // is zero.
  for (bool zeroFirst : {false, true}) {
    SCOPED_TRACE(zeroFirst ? "sealed data starts with a zero byte" : "zero byte inside");
    std::string password;
    // Tries pw0, pw1 and so on until a seal of the wanted shape appears, at most 100000 times; the
    // assertion below stops the test if none does.
    for (int i = 0; password.empty() && i < 100000; ++i) {
      const std::string candidate = "pw" + std::to_string(i);
      const Bytes sealed = Seal(text, candidate);
      if (zeroFirst ? sealed[0] == 0 : std::count(sealed.begin(), sealed.end(), 0) > 0) {
        password = candidate;
      }
    }
    ASSERT_FALSE(password.empty());

    Start(text);
    Run(kCmdEncrypt, password);
    EXPECT_EQ(Content(), Seal(text, password));
    // Two paths: the first answers the Save dialog, the second the Open dialog.
    platform_.paths = {"C:\\sealed.txt", "C:\\sealed.txt"};
    commands_.Run(kCmdSave);
    // Emptying the box makes the later Decrypt depend on Open having read every byte back, zeros
    // included.
    Start({});
    commands_.Run(kCmdOpen);
    Run(kCmdDecrypt, password);
    EXPECT_EQ(Content(), text);
  }
}

struct EmptyBox {
  std::string name{};
  CommandId command{};
  Calls calls{};
};

class EmptyBoxTest : public SealCommandsTest, public ::testing::WithParamInterface<EmptyBox> {};

TEST_P(EmptyBoxTest, PromptsAndLeavesTheBoxEmptyWithTheFlagSet) {
  Start({});
  Run(GetParam().command, "p");
  EXPECT_THAT(platform_.calls, ElementsAreArray(GetParam().calls));
  EXPECT_TRUE(Content().empty());
  EXPECT_TRUE(commands_.modified());
}

// On an empty box both commands are expected to make their full successful call sequence.
INSTANTIATE_TEST_SUITE_P(Cases,
                         EmptyBoxTest,
                         ::testing::Values(EmptyBox{"Encrypt", kCmdEncrypt, kEncryptCalls},
                                           EmptyBox{"Decrypt", kCmdDecrypt, kDecryptCalls}),
                         CaseName<EmptyBox>);

// Runs that must leave the text and the flag exactly as they were.
struct Untouched {
  std::string name{};
  CommandId command{};
  Bytes text{};
  // The prompt's answer: nothing is Cancel.
  std::optional<std::string> password{};
  std::size_t unrepresentable = 0;  // of the password
  // Every call of the run; none of the lists contains set edit.
  Calls calls{};
};

class UntouchedTest : public SealCommandsTest, public ::testing::WithParamInterface<Untouched> {};

TEST_P(UntouchedTest, KeepsTextAndFlag) {
  const Untouched& c = GetParam();
  // A fresh platform and Commands for each flag state; the fixture's members are not used here.
  for (bool modified : {false, true}) {
    SCOPED_TRACE(modified ? "flag set" : "flag clear");
    FakePlatform platform;
    Commands commands(platform);
    platform.content = EditContent{c.text, 0};
    if (modified)
      commands.OnContentChanged();
    // Cancel is queued as nullopt; a typed password carries its count of characters GBK cannot
    // hold.
    if (c.password) {
      platform.QueuePassword(*c.password, c.unrepresentable);
    } else {
      platform.passwords.push_back(std::nullopt);
    }
    commands.Run(c.command);
    EXPECT_THAT(platform.calls, ElementsAreArray(c.calls));
    // Text and flag must be as they were, for both starting flags.
    EXPECT_EQ(platform.content.bytes, c.text);
    EXPECT_EQ(commands.modified(), modified);
  }
}

const Bytes kPlain = ToBytes("line one\r\nline two");

// kPlain sealed under "right".
Bytes Sealed() {
  return Seal(kPlain, "right");
}

// Keeps only the bytes before the first zero; with no zero, find returns end and nothing is
// removed. Example: {1, 0, 2} becomes {1}.
Bytes CutAtFirstZero(Bytes bytes) {
  bytes.erase(std::find(bytes.begin(), bytes.end(), 0), bytes.end());
  return bytes;
}

// Removes the final 8 bytes; for example, 24 bytes become 16.
Bytes DropLastBlock(Bytes bytes) {
  bytes.resize(bytes.size() - 8);
  return bytes;
}

// A refused Decrypt: the busy cursor goes on and off around the attempt with no set edit, then the
// failure message.
const Calls kDecryptFailedCalls = {"busy on", "read edit", "busy off",     kDecryptPassword,
                                   "busy on", "busy off",  DecryptFailed()};
// Same shape, but it ends with the incomplete-text message.
const Calls kIncompleteCalls = {"busy on", "read edit", "busy off",           kDecryptPassword,
                                "busy on", "busy off",  kIncompleteSealedText};

// What Decrypt says of `text` that no password opens: a wrong password, or, when its length
// cannot be that of sealed data, that the sealed text is incomplete.
Calls DecryptRefusedCalls(const Bytes& text) {
  // The length alone decides. A cut seal of 24 bytes expects the wrong-password message, and one
  // of 23 bytes the incomplete message, as "hello" with 5 bytes does.
  return text.size() % 8 == 0 ? kDecryptFailedCalls : kIncompleteCalls;
}

// Cancel, a password outside GBK, a wrong or empty password, text never sealed, and sealed text
// that was cut; in none of these may the box or the flag change.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    UntouchedTest,
    ::testing::Values(Untouched{.name = "EncryptCancelled",
                                .command = kCmdEncrypt,
                                .text = kPlain,
                                .calls = {"busy on", "read edit", "busy off", kEncryptPassword}},
                      Untouched{.name = "DecryptCancelled",
                                .command = kCmdDecrypt,
                                .text = Sealed(),
                                .calls = {"busy on", "read edit", "busy off", kDecryptPassword}},
                      Untouched{.name = "EncryptPasswordOutsideGbk",
                                .command = kCmdEncrypt,
                                .text = kPlain,
                                .password = "a?",
                                .unrepresentable = 1,
                                .calls = {"busy on", "read edit", "busy off", kEncryptPassword,
                                          PasswordRefused()}},
                      Untouched{.name = "DecryptPasswordOutsideGbk",
                                .command = kCmdDecrypt,
                                .text = Sealed(),
                                .password = "right?",
                                .unrepresentable = 1,
                                .calls = {"busy on", "read edit", "busy off", kDecryptPassword,
                                          PasswordRefused()}},
                      Untouched{.name = "WrongPassword",
                                .command = kCmdDecrypt,
                                .text = Sealed(),
                                .password = "wrong",
                                .calls = kDecryptFailedCalls},
                      Untouched{.name = "EmptyPasswordForSealedText",
                                .command = kCmdDecrypt,
                                .text = Sealed(),
                                .password = "",
                                .calls = kDecryptFailedCalls},
                      Untouched{.name = "NeverSealedOddLength",
                                .command = kCmdDecrypt,
                                .text = ToBytes("hello"),
                                .password = "right",
                                .calls = kIncompleteCalls},
                      Untouched{.name = "NeverSealedWholeBlocks",
                                .command = kCmdDecrypt,
                                .text = ToBytes("plain text, 24 bytes...."),
                                .password = "right",
                                .calls = kDecryptFailedCalls},
                      Untouched{.name = "SealedTextCutAtZero",
                                .command = kCmdDecrypt,
                                .text = CutAtFirstZero(Seal(RandomBytes(1024, 3), "right")),
                                .password = "right",
                                .calls = DecryptRefusedCalls(
                                    CutAtFirstZero(Seal(RandomBytes(1024, 3), "right")))},
                      Untouched{.name = "SealedTextLostItsLastBlock",
                                .command = kCmdDecrypt,
                                .text = DropLastBlock(Sealed()),
                                .password = "right",
                                .calls = kDecryptFailedCalls}),
    CaseName<Untouched>);

// Text that GBK cannot fully hold is sealed with "?" in place of those characters, and only
// after the user agrees.
TEST_F(SealCommandsTest, EncryptWarnsBeforeSealingLossyText) {
  // One character of the box cannot be held by GBK. Cancel at the lossy warning ends the run
  // before any password prompt, and the flag stays clear.
  platform_.content = EditContent{ToBytes("a?b"), 1};
  platform_.answers = {Answer::kCancel};
  commands_.Run(kCmdEncrypt);
  EXPECT_THAT(platform_.calls,
              ElementsAreArray(Calls{"busy on", "read edit", "busy off", LossyWarning(1)}));
  EXPECT_EQ(Content(), ToBytes("a?b"));
  EXPECT_FALSE(commands_.modified());

  // The same lossy text, now answered OK: the password prompts follow the warning, and the seal is
  // of the text as read, with the '?' included.
  platform_.content.unrepresentable = 1;
  platform_.answers = {Answer::kOk};
  Run(kCmdEncrypt, "p");
  EXPECT_THAT(
      platform_.calls,
      ElementsAreArray(Calls{"busy on", "read edit", "busy off", LossyWarning(1), kEncryptPassword,
                             kConfirmPassword, "busy on", "set edit", "busy off"}));
  EXPECT_EQ(Content(), Seal(ToBytes("a?b"), "p"));
  EXPECT_TRUE(commands_.modified());
}

// The second entry of the Encrypt password must be the first one exactly; anything else, or
// Cancel, changes nothing.
struct Confirmation {
  std::string name{};
  std::string first{};
  std::optional<std::string> second{};  // nothing is Cancel
  // Count of characters in the second entry that GBK cannot hold; with 1, the entries match as
  // typed, yet the run must still report a mismatch.
  std::size_t secondUnrepresentable = 0;
};

class ConfirmationTest : public ::testing::TestWithParam<Confirmation> {};

TEST_P(ConfirmationTest, OtherThanTheFirstEntryChangesNothing) {
  const Confirmation& c = GetParam();
  for (bool modified : {false, true}) {
    SCOPED_TRACE(modified ? "flag set" : "flag clear");
    FakePlatform platform;
    Commands commands(platform);
    platform.content = EditContent{kPlain, 0};
    if (modified)
      commands.OnContentChanged();
    platform.QueuePassword(c.first);
    if (c.second) {
      platform.QueuePassword(*c.second, c.secondUnrepresentable);
    } else {
      platform.passwords.push_back(std::nullopt);
    }
    commands.Run(kCmdEncrypt);
    // Both prompts are always asked; the mismatch message is added only when a second entry was
    // typed, because Cancel ends the run without a message.
    Calls calls = {"busy on", "read edit", "busy off", kEncryptPassword, kConfirmPassword};
    if (c.second)
      calls.push_back(kPasswordMismatch);
    EXPECT_THAT(platform.calls, ElementsAreArray(calls));
    EXPECT_EQ(platform.content.bytes, kPlain);
    EXPECT_EQ(commands.modified(), modified);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    ConfirmationTest,
    ::testing::Values(Confirmation{.name = "SecondCancelled", .first = "right"},
                      Confirmation{.name = "OneKeyDiffers", .first = "right", .second = "rigjt"},
                      Confirmation{.name = "SecondIsAPrefix", .first = "right", .second = "righ"},
                      Confirmation{.name = "SecondIsLonger", .first = "right", .second = "right!"},
                      Confirmation{.name = "EmptyThenTyped", .first = "", .second = "x"},
                      Confirmation{.name = "SecondHoldsACharacterGbkCannotHold",
                                   .first = "a?",
                                   .second = "a?",
                                   .secondUnrepresentable = 1}),
    CaseName<Confirmation>);

// Encrypting twice nests the seals, so only the last password used opens the box, and each Decrypt
// removes one layer.
TEST_F(SealCommandsTest, LayersComeOffInReverseOrder) {
  Start(kPlain);
  Run(kCmdEncrypt, "p1");
  // The first seal is kept to check that the second seal wraps exactly these bytes.
  const Bytes once = Content();
  Run(kCmdEncrypt, "p2");
  EXPECT_EQ(Content(), Seal(once, "p2"));

  Run(kCmdDecrypt, "p1");  // the outer layer is p2's: refused, nothing lost
  EXPECT_THAT(platform_.calls, ElementsAreArray(kDecryptFailedCalls));
  EXPECT_EQ(Content(), Seal(once, "p2"));

  Run(kCmdDecrypt, "p2");
  EXPECT_EQ(Content(), once);
  Run(kCmdDecrypt, "p1");
  EXPECT_EQ(Content(), kPlain);
}

// A password that folds to a key the cipher reads as all zeros seals text anyone can open, so
// Encrypt asks first, with No the default; Decrypt still takes any password.
struct EmptyKey {
  std::string name{};
  std::string password{};
  std::optional<Answer> answer{};  // nothing: no question is asked
  // Whether the run ends with the seal in the box and the flag set.
  bool seals = false;
};

class EmptyKeyTest : public SealCommandsTest, public ::testing::WithParamInterface<EmptyKey> {};

TEST_P(EmptyKeyTest, AsksBeforeSealingUnderAKeyAnyoneHas) {
  const EmptyKey& c = GetParam();
  Start(kPlain);
  // Only cases with an answer queue one; the others expect no question at all.
  if (c.answer)
    platform_.answers = {*c.answer};
  Run(kCmdEncrypt, c.password);

  Calls calls = {"busy on", "read edit", "busy off", kEncryptPassword, kConfirmPassword};
  // The question comes after both prompts, and the sealing calls follow only when seals is true.
  if (c.answer)
    calls.push_back(kEmptyPasswordQuestion);
  if (c.seals)
    calls.insert(calls.end(), {"busy on", "set edit", "busy off"});
  EXPECT_THAT(platform_.calls, ElementsAreArray(calls));
  EXPECT_EQ(commands_.modified(), c.seals);
  // Runs that do not seal leave the text and, since Start left the flag clear, a clear flag.
  if (!c.seals) {
    EXPECT_EQ(Content(), kPlain);
    return;
  }
  EXPECT_EQ(Content(), Seal(kPlain, c.password));
  // What happens next depends on the answer field: cases that were asked the question expect the
  // plain text back, and the others expect their seal unchanged.
  Run(kCmdDecrypt, "");
  EXPECT_EQ(Content(), c.answer ? kPlain : Seal(kPlain, c.password));
}

// Each password comes with the answer given, if any: an empty one, an eight-byte run written
// twice, bytes with only the top bit set, and two ordinary ones.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    EmptyKeyTest,
    ::testing::Values(
        EmptyKey{.name = "EmptyAnsweredYes", .password = "", .answer = Answer::kYes, .seals = true},
        EmptyKey{.name = "EmptyAnsweredNo", .password = "", .answer = Answer::kNo},
        EmptyKey{.name = "EightBytesWrittenTwice",
                 .password = "abcdefghabcdefgh",
                 .answer = Answer::kNo},
        // The cipher ignores the top bit of every key byte.
        EmptyKey{.name = "TopBitsOnly",
                 .password = "\x80\x80\x80",
                 .answer = Answer::kYes,
                 .seals = true},
        EmptyKey{.name = "OrdinaryPassword", .password = "p", .seals = true},
        EmptyKey{.name = "RepeatedBytesThatDoNotCancel",
                 .password = "abcdefghabcdefgi",
                 .seals = true}),
    CaseName<EmptyKey>);

// The first text, from "note 0", "note 1", ..., whose seal under "right" satisfies `wanted`.
Bytes TextWhoseSeal(const std::function<bool(const Bytes&)>& wanted) {
  // Numbered texts are sealed in turn until one matches; the search is deterministic, so every run
  // finds the same text.
  for (int i = 0; i < 100000; ++i) {
    const Bytes text = ToBytes("note " + std::to_string(i));
    if (wanted(Seal(text, "right")))
      return text;
  }
  // ADD_FAILURE marks the test failed but lets it go on with an empty text.
  ADD_FAILURE() << "no such text";
  return {};
}

// Copies the bytes with tail added at the end, such as a seal followed by a line break.
Bytes Appended(Bytes bytes, std::string_view tail) {
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

// Every LF as CR LF, as a clipboard that makes Windows line breaks gives it back.
Bytes LineFeedsAsCrLf(const Bytes& bytes) {
  // Example: the bytes a, LF become a, CR, LF. A LF already preceded by CR also gets a CR in
  // front, which the cases below avoid by choosing seals that hold no CR.
  Bytes out;
  for (std::uint8_t byte : bytes) {
    if (byte == '\n')
      out.push_back('\r');
    out.push_back(byte);
  }
  return out;
}

// True for a LF at index 0 or a LF not preceded by CR: a, LF gives true, and a, CR, LF gives
// false.
bool HoldsLoneLineFeed(const Bytes& sealed) {
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    if (sealed[i] == '\n' && (i == 0 || sealed[i - 1] != '\r'))
      return true;
  }
  return false;
}

bool HoldsCr(const Bytes& sealed) {
  return std::count(sealed.begin(), sealed.end(), '\r') > 0;
}

// Sealed text that picked up line breaks on its way back into the box: Decrypt takes them away
// again when what is left unseals, and otherwise names the text as incomplete rather than the
// password as wrong.
struct Damaged {
  std::string name{};
  Bytes plain{};  // sealed under "right"
  // Turns the fresh seal into what the box holds when Decrypt runs.
  std::function<Bytes(const Bytes&)> damage{};
  // Typed at the prompt; the seal itself is always made under "right".
  std::string password = "right";
  bool opens = true;
  bool incomplete = false;  // when it does not open: the incomplete message, or a wrong password
};

class DamagedTest : public SealCommandsTest, public ::testing::WithParamInterface<Damaged> {};

TEST_P(DamagedTest, RepairsLineBreaksOrSaysTheTextIsIncomplete) {
  const Damaged& c = GetParam();
  // The damage is applied to a seal made under "right", whatever password the case types.
  const Bytes damaged = c.damage(Seal(c.plain, "right"));
  Start(damaged);
  Run(kCmdDecrypt, c.password);
  // When the text opens, the calls are those of a clean Decrypt, so the repair adds nothing to the
  // call log.
  if (c.opens) {
    EXPECT_THAT(platform_.calls, ElementsAreArray(kDecryptCalls));
    EXPECT_EQ(Content(), c.plain);
    EXPECT_TRUE(commands_.modified());
    return;
  }
  EXPECT_THAT(platform_.calls,
              ElementsAreArray(c.incomplete ? kIncompleteCalls : kDecryptFailedCalls));
  // A refused run keeps the damaged bytes, not a repaired copy, and the clear flag that Start
  // left.
  EXPECT_EQ(Content(), damaged);
  EXPECT_FALSE(commands_.modified());
}

// Trailing breaks of each kind, seals that already end in LF or hold lone LFs, a wrong password, a
// lost last byte, and text typed after the seal.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    DamagedTest,
    ::testing::Values(
        Damaged{.name = "TrailingCrLf",
                .plain = kPlain,
                .damage = [](const Bytes& b) { return Appended(b, "\r\n"); }},
        Damaged{.name = "TrailingLf",
                .plain = kPlain,
                .damage = [](const Bytes& b) { return Appended(b, "\n"); }},
        Damaged{.name = "TrailingCr",
                .plain = kPlain,
                .damage = [](const Bytes& b) { return Appended(b, "\r"); }},
        Damaged{.name = "SeveralTrailingBreaks",
                .plain = kPlain,
                .damage = [](const Bytes& b) { return Appended(b, "\r\n\r\n\n"); }},
        Damaged{.name = "SealedLastByteIsALineBreak",
                .plain = TextWhoseSeal([](const Bytes& b) { return b.back() == '\n'; }),
                .damage = [](const Bytes& b) { return Appended(b, "\r\n"); }},
        Damaged{.name = "ClipboardMadeCrLfOfLoneLf",
                .plain = TextWhoseSeal([](const Bytes& b) {
                  // A lone LF and no CR in the seal means every CR in the damaged text was added
                  // by the clipboard change, which Decrypt is expected to undo.
                  return HoldsLoneLineFeed(b) && !HoldsCr(b);
                }),
                .damage = LineFeedsAsCrLf},
        Damaged{.name = "ClipboardCrLfAndAnExtraEnter",
                .plain = TextWhoseSeal([](const Bytes& b) {
                  // The same kind of seal as the case above; the damage also appends one CR LF.
                  return HoldsLoneLineFeed(b) && !HoldsCr(b);
                }),
                .damage = [](const Bytes& b) { return Appended(LineFeedsAsCrLf(b), "\r\n"); }},
        Damaged{.name = "TrailingBreakAndWrongPassword",
                .plain = kPlain,
                .damage = [](const Bytes& b) { return Appended(b, "\r\n"); },
                .password = "wrong",
                .opens = false},
        Damaged{.name = "LastByteLost",
                .plain = kPlain,
                .damage = [](const Bytes& b) { return Bytes(b.begin(), b.end() - 1); },
                .opens = false,
                .incomplete = true},
        Damaged{.name = "TextTypedAfterTheSeal",
                .plain = kPlain,
                .damage = [](const Bytes& b) { return Appended(b, "\r\nx"); },
                .opens = false,
                .incomplete = true}),
    CaseName<Damaged>);

}  // namespace
}  // namespace vantrel::test
