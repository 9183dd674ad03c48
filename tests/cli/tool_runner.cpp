#include "tests/cli/tool_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace vantrel::tool::testing {
namespace {

constexpr int kTimeoutMs = 60'000;

[[noreturn]] void ExecTool(const Invocation& invocation) {
  ::signal(SIGPIPE, SIG_DFL);
  for (const auto& [name, value] : invocation.env) {
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  if (invocation.newSession) {
    ::setsid();
  }
  std::string tool = invocation.program.value_or(VANTREL_SEAL_TOOL);
  if (invocation.user) {
    // The build tree may sit in a folder the other user cannot enter: open the program while
    // still privileged and start it through its descriptor.
    const int program = ::open(tool.c_str(), O_RDONLY | O_CLOEXEC);
    const auto id = static_cast<uid_t>(*invocation.user);
    if (program < 0 || ::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) {
      ::_exit(125);
    }
    tool = "/proc/self/fd/" + std::to_string(program);
  }
  std::vector<char*> argv;
  argv.push_back(tool.data());
  std::vector<std::string> args = invocation.args;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  ::execvp(tool.c_str(), argv.data());
  ::_exit(127);
}

void Redirect(const std::optional<std::string>& file, int flags, int pipeEnd, int target) {
  int fd = pipeEnd;
  if (file) {
    fd = ::open(file->c_str(), flags, 0644);
    if (fd < 0) {
      ::_exit(126);
    }
  }
  ::dup2(fd, target);
}

void Record(int status, const rusage& usage, ToolResult& result) {
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.maxRssKiB = usage.ru_maxrss;
}

ToolResult WaitForChild(pid_t child, ToolResult result) {
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  Record(status, usage, result);
  return result;
}

// Whether the child has ended; fills `result` when it has.
bool Reap(pid_t child, ToolResult& result) {
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, WNOHANG, &usage) != child) {
    return false;
  }
  Record(status, usage, result);
  return true;
}

bool Drain(int fd, std::string& into) {
  char buffer[65536];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got > 0) {
    into.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
  return got < 0 && errno == EINTR;
}

}  // namespace

ToolResult RunTool(const Invocation& invocation) {
  // A child that exits without reading all its input must not kill the test with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t child = ::fork();
  if (child == 0) {
    Redirect(invocation.stdinFile, O_RDONLY, in[0], STDIN_FILENO);
    Redirect(invocation.stdoutFile, O_WRONLY | O_CREAT | O_TRUNC, out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      ::close(fd);
    }
    ExecTool(invocation);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  ToolResult result;
  std::size_t written = 0;
  int writeFd = in[1];
  if (invocation.stdinBytes.empty()) {
    ::close(writeFd);
    writeFd = -1;
  }
  bool outOpen = true;
  bool errOpen = true;
  while (outOpen || errOpen) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {writeFd, POLLOUT, 0}};
    if (::poll(fds, writeFd >= 0 ? 3 : 2, kTimeoutMs) <= 0) {
      ::kill(child, SIGKILL);
      break;
    }
    if (fds[0].revents != 0) {
      outOpen = Drain(out[0], result.out);
    }
    if (fds[1].revents != 0) {
      errOpen = Drain(err[0], result.err);
    }
    if (writeFd >= 0 && fds[2].revents != 0) {
      const ssize_t done = ::write(writeFd, invocation.stdinBytes.data() + written,
                                   invocation.stdinBytes.size() - written);
      if (done > 0) {
        written += static_cast<std::size_t>(done);
      }
      if ((done < 0 && errno != EAGAIN) || written == invocation.stdinBytes.size()) {
        ::close(writeFd);
        writeFd = -1;
      }
    }
  }
  if (writeFd >= 0) {
    ::close(writeFd);
  }
  ::close(out[0]);
  ::close(err[0]);
  return WaitForChild(child, std::move(result));
}

BackgroundTool::BackgroundTool(const Invocation& invocation) {
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  child_ = ::fork();
  if (child_ == 0) {
    ::dup2(in[0], STDIN_FILENO);
    Redirect(invocation.stdoutFile.value_or("/dev/null"), O_WRONLY | O_CREAT | O_TRUNC, -1,
             STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ExecTool(invocation);
  }
  ::close(in[0]);
  ::close(err[1]);
  input_ = in[1];
  errors_ = err[0];
}

BackgroundTool::~BackgroundTool() {
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    Wait(std::chrono::milliseconds(0));
  }
  CloseInput();
}

bool BackgroundTool::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(input_, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) {
      continue;
    }
    if (done <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

void BackgroundTool::CloseInput() {
  if (input_ >= 0) {
    ::close(std::exchange(input_, -1));
  }
}

void BackgroundTool::Signal(int signal) const {
  ::kill(child_, signal);
}

ToolResult BackgroundTool::Wait(std::chrono::milliseconds timeout) {
  ToolResult result;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  ::fcntl(errors_, F_SETFL, O_NONBLOCK);
  while (!Reap(child_, result)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(child_, SIGKILL);
      result = WaitForChild(child_, std::move(result));
      result.status = -1;
      break;
    }
    pollfd wait{errors_, POLLIN, 0};
    if (::poll(&wait, 1, 20) > 0) {
      Drain(errors_, result.err);
    }
  }
  while (Drain(errors_, result.err)) {
  }
  ::close(std::exchange(errors_, -1));
  child_ = -1;
  return result;
}

TerminalSession::TerminalSession(const Invocation& invocation) {
  int err[2];
  if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0 ||
      ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("openpty failed");
  }
  ::tcgetattr(slave_, &initial_);
  child_ = ::fork();
  if (child_ == 0) {
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    ::dup2(slave_, STDIN_FILENO);
    ::dup2(slave_, STDOUT_FILENO);
    ::close(master_);
    ::close(slave_);
    Redirect(invocation.stdinFile, O_RDONLY, STDIN_FILENO, STDIN_FILENO);
    Redirect(invocation.stdoutFile, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO, STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ExecTool(invocation);
  }
  ::close(err[1]);
  errors_ = err[0];
  ::fcntl(master_, F_SETFL, O_NONBLOCK);
  ::fcntl(errors_, F_SETFL, O_NONBLOCK);
}

TerminalSession::~TerminalSession() {
  if (!ended_) {
    ::kill(child_, SIGKILL);
    WaitForChild(child_, {});
  }
  for (int fd : {master_, slave_, errors_}) {
    ::close(fd);
  }
}

// Reads what is there to read, waiting up to `timeoutMs` for some; false once nothing came.
bool TerminalSession::Pump(int timeoutMs) {
  pollfd fds[2] = {{master_, POLLIN, 0}, {errors_, POLLIN, 0}};
  if (::poll(fds, 2, timeoutMs) <= 0) {
    return false;
  }
  bool any = false;
  if (fds[0].revents & POLLIN) {
    any = Drain(master_, transcript_) || any;
  }
  if (fds[1].revents & POLLIN) {
    any = Drain(errors_, err_) || any;
  }
  return any;
}

bool TerminalSession::WaitFor(std::string_view text, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + kChildTimeout;
  for (;;) {
    std::size_t seen = 0;
    for (std::size_t at = 0; (at = transcript_.find(text, at)) != std::string::npos;
         at += text.size()) {
      ++seen;
    }
    if (seen >= count) {
      return true;
    }
    if (ended_ || std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    if (!Pump(20)) {
      ToolResult result;
      if (Reap(child_, result)) {
        ended_ = std::move(result);
        while (Pump(0)) {
        }
      }
    }
  }
}

void TerminalSession::Type(std::string_view keys) const {
  if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("typing failed");
  }
}

void TerminalSession::Signal(int signal) const {
  ::kill(child_, signal);
}

termios TerminalSession::Settings() const {
  termios settings{};
  ::tcgetattr(slave_, &settings);
  return settings;
}

ToolResult TerminalSession::Finish() {
  const auto deadline = std::chrono::steady_clock::now() + kChildTimeout;
  while (!ended_) {
    ToolResult result;
    if (Reap(child_, result)) {
      ended_ = std::move(result);
    } else if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(child_, SIGKILL);
      ended_ = WaitForChild(child_, {});
      ended_->status = -1;
    } else {
      Pump(20);
    }
  }
  while (Pump(0)) {
  }
  ToolResult result = *ended_;
  result.err = err_;
  return result;
}

ToolResult RunToolOnTerminal(const Invocation& invocation,
                             const std::vector<std::string>& answers,
                             std::string& transcript) {
  TerminalSession session(invocation);
  // Each prompt ends in a full-width colon.
  for (std::size_t i = 0; i < answers.size() && session.WaitFor("：", i + 1); ++i) {
    session.Type(answers[i] + "\r");
  }
  ToolResult result = session.Finish();
  transcript = session.transcript();
  return result;
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), b.c_cc);
}

}  // namespace vantrel::tool::testing
