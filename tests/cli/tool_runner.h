#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Runs the built vantrel-seal as a child process (POSIX only).
namespace vantrel::tool::testing {

struct Invocation {
  Invocation(std::vector<std::string> arguments) : args(std::move(arguments)) {}  // NOLINT
  Invocation&& Env(std::string name, std::string value) && {
    env.emplace_back(std::move(name), std::move(value));
    return std::move(*this);
  }

  std::vector<std::string> args;
  std::optional<std::string> program;     // run this with `args` instead of the tool
  std::string stdinBytes;                 // fed through a pipe unless stdinFile is set
  std::optional<std::string> stdinFile;   // the child's standard input is this file
  std::optional<std::string> stdoutFile;  // the child's standard output goes to this file
  std::vector<std::pair<std::string, std::string>> env;
  bool newSession = false;  // detach the child from the controlling terminal
  // Run the child as this user and group, with no supplementary groups (needs root).
  std::optional<unsigned> user;
};

struct ToolResult {
  int status = -1;  // the exit status; -1 if the child did not exit normally
  int signal = 0;   // the signal that ended the child, if one did
  std::string out;
  std::string err;
  long maxRssKiB = 0;  // the child's peak resident set size
};

inline constexpr std::chrono::seconds kChildTimeout{60};

ToolResult RunTool(const Invocation& invocation);

// The tool running in the background: its standard input is a pipe the test writes to, open
// until CloseInput; its standard output goes to stdoutFile or /dev/null.
class BackgroundTool {
 public:
  explicit BackgroundTool(const Invocation& invocation);
  BackgroundTool(const BackgroundTool&) = delete;
  BackgroundTool& operator=(const BackgroundTool&) = delete;
  ~BackgroundTool();  // kills the child if it still runs

  // Writes all of `bytes` to its input; false once the tool stopped reading.
  bool Feed(std::string_view bytes);
  void CloseInput();
  void Signal(int signal) const;
  // Waits for the end; a child still running after `timeout` is killed.
  ToolResult Wait(std::chrono::milliseconds timeout = kChildTimeout);

 private:
  pid_t child_ = -1;
  int input_ = -1;
  int errors_ = -1;
};

// A program (the tool unless Invocation::program says otherwise) on a new pseudo-terminal that
// is its controlling terminal, typed at like a person would. The test keeps the terminal's
// other side open, so its settings can be read after the program ends.
class TerminalSession {
 public:
  explicit TerminalSession(const Invocation& invocation);
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  ~TerminalSession();

  // Reads what the terminal shows until `text` has appeared `count` times in all; false when
  // that does not happen in time or the program ends first.
  bool WaitFor(std::string_view text, std::size_t count = 1);
  void Type(std::string_view keys) const;
  void Signal(int signal) const;
  // The terminal's settings now, and as they were before the program started.
  termios Settings() const;
  const termios& initialSettings() const { return initial_; }
  // Waits for the end, reading the terminal meanwhile.
  ToolResult Finish();
  const std::string& transcript() const { return transcript_; }

 private:
  bool Pump(int timeoutMs);
  pid_t child_ = -1;
  int master_ = -1;
  int slave_ = -1;
  int errors_ = -1;
  std::string transcript_;
  std::string err_;
  std::optional<ToolResult> ended_;
  termios initial_{};
};

// Runs the tool on a new pseudo-terminal and answers each password prompt with the next of
// `answers` (each followed by Enter). `transcript` receives everything shown on the terminal.
ToolResult RunToolOnTerminal(const Invocation& invocation,
                             const std::vector<std::string>& answers,
                             std::string& transcript);

// Whether two terminal settings are the same in every flag and control character.
bool SameSettings(const termios& a, const termios& b);

}  // namespace vantrel::tool::testing
