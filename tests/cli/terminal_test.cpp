#include <signal.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_fixture.h"

// The password prompt on a real (pseudo-)terminal: signals, suspend and resume, line editing.
namespace vantrel::tool::testing {
namespace {

class TerminalTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    WriteFile(Path("in"), "typed secret payload");
  }
  Invocation SealToFile() const { return {{"seal", "-o", P("sealed"), P("in")}}; }
};

// A signal at the prompt, sent by another process or typed, puts the terminal back exactly as
// it was and ends the tool as the signal says, with nothing written.
TEST_F(TerminalTest, SignalAtThePromptRestoresTheTerminalAndEndsTheTool) {
  const struct {
    const char* what;
    int signal;
    const char* keys;  // typed instead of sending the signal, when set
  } cases[] = {
      {"SIGTERM (as from timeout)", SIGTERM, nullptr},
      {"SIGHUP", SIGHUP, nullptr},
      {"SIGINT", SIGINT, nullptr},
      {"Ctrl-C typed", SIGINT, "\x03"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalSession session(SealToFile());
    ASSERT_TRUE(session.WaitFor("密码：")) << session.transcript();
    session.Type("half a passw");
    if (c.keys != nullptr) {
      session.Type(c.keys);
    } else {
      session.Signal(c.signal);
    }
    const ToolResult r = session.Finish();
    EXPECT_EQ(r.signal, c.signal) << "status " << r.status << ": " << r.err;
    EXPECT_TRUE(SameSettings(session.Settings(), session.initialSettings()))
        << "the terminal was left changed";
    EXPECT_EQ(session.transcript().find("half"), std::string::npos) << session.transcript();
    EXPECT_EQ(Listing(), (std::set<std::string>{"pw.txt", "in"}));
  }
}

// Ctrl-Z at the prompt under a job-control shell: while stopped the terminal is the shell's
// again, after `fg` the prompt starts over with echo off, and the password typed then is the
// one used (what was typed before the stop, and the Ctrl-Z itself, are not part of it).
TEST_F(TerminalTest, SuspendAndResumeAtThePrompt) {
  Invocation shell({"-c",
                    "exec 2>&1\n"  // bash takes the terminal for its jobs from standard error
                    "set -m\n"
                    "stty -g >\"$1/before\"\n"
                    "\"$2\" seal -o \"$1/sealed\" \"$1/in\"\n"
                    "stty -g >\"$1/stopped\"\n"
                    "fg\n"
                    "status=$?\n"
                    "stty -g >\"$1/after\"\n"
                    "exit $status\n",
                    "bash", dir_.string(), VANTREL_SEAL_TOOL});
  shell.program = "bash";
  TerminalSession session(shell);
  ASSERT_TRUE(session.WaitFor("密码：")) << session.transcript();
  session.Type("ab");
  session.Type("\x1a");  // Ctrl-Z
  ASSERT_TRUE(session.WaitFor("密码：", 2)) << session.transcript();
  session.Type("secret\r");
  ASSERT_TRUE(session.WaitFor("密码：", 3)) << session.transcript();
  session.Type("secret\r");
  const ToolResult r = session.Finish();
  ASSERT_EQ(r.status, 0) << r.err << session.transcript();
  const std::string before = ReadFile(Path("before"));
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(ReadFile(Path("stopped")), before) << "the terminal was not given back on the stop";
  EXPECT_EQ(ReadFile(Path("after")), before);
  EXPECT_EQ(session.transcript().find("secret"), std::string::npos)
      << "echoed after the resume: " << session.transcript();
  EXPECT_EQ(ReadFile(Path("sealed")), SealInMemory("typed secret payload", "secret"));
}

// The terminal's own line editing works at the prompt (erase, kill, word erase), and control
// characters that get through (Ctrl-V then Ctrl-A) are not stored in the password.
TEST_F(TerminalTest, LineEditingWorksAndControlCharactersAreNotStored) {
  TerminalSession session(SealToFile());
  ASSERT_TRUE(session.WaitFor("密码："));
  session.Type("a wrong\x17\x17secrex\x7ft\r");  // two word erases, then one erase
  ASSERT_TRUE(session.WaitFor("密码：", 2));
  session.Type(
      "junk\x15se\x16\x01"
      "cret\r");  // kill the line; a literal Ctrl-A
  const ToolResult r = session.Finish();
  ASSERT_EQ(r.status, 0) << r.err << session.transcript();
  EXPECT_EQ(ReadFile(Path("sealed")), SealInMemory("typed secret payload", "secret"));
  EXPECT_TRUE(SameSettings(session.Settings(), session.initialSettings()));
  EXPECT_EQ(session.transcript().find("cret"), std::string::npos) << session.transcript();
}

}  // namespace
}  // namespace vantrel::tool::testing
