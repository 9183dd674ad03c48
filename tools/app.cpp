#include "tools/app.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "sealing/seal.h"
#include "tools/exit_status.h"
#include "tools/options.h"
#include "tools/recover.h"
#include "tools/stream_seal.h"
#include "tools/system.h"

#ifndef VANTREL_VERSION
#define VANTREL_VERSION "0"
#endif

namespace vantrel::tool {
namespace {

constexpr std::string_view kProgram = "vantrel-seal";

// Regular files at least this large are streamed by their size. Smaller ones are read to their
// end, because kernel pseudo-files announce sizes they do not hold (/proc says 0, /sys a page).
constexpr std::uint64_t kStreamFrom = 64 * 1024;

// The input with its size when that can be known: a large regular file by its size; anything
// else read ahead by up to one chunk, and if it ends there, from memory. Only longer input of
// unknown length (a pipe) streams without a size.
class Source {
 public:
  explicit Source(Input& input) : input_(input) {
    if (const std::optional<std::uint64_t> size = input.Size(); size && *size >= kStreamFrom) {
      size_ = *size;
    }
  }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  ~Source() { sealing::Wipe(ahead_); }

  // Reads ahead; call only when the size is not known.
  void ReadAhead() {
    ahead_.resize(kDefaultChunkSize);
    std::size_t filled = 0;
    while (filled < ahead_.size()) {
      // Small reads: a /proc/sys file refuses a read larger than the kernel will allocate.
      const std::size_t want = std::min<std::size_t>(ahead_.size() - filled, kStreamFrom);
      const std::size_t got = input_.Read(std::span(ahead_).subspan(filled, want));
      if (got == 0) {
        size_ = filled;
        break;
      }
      filled += got;
    }
    reader_.emplace(std::span(ahead_).first(filled), input_);
  }

  std::optional<std::uint64_t> size() const { return size_; }
  // Read from the file itself when its size is known, else after what was read ahead.
  Reader& reader() { return reader_ ? static_cast<Reader&>(*reader_) : input_; }
  // Whether the size came from the file rather than from reading it all.
  bool sizedByFile() const { return !reader_; }

 private:
  Input& input_;
  std::vector<std::uint8_t> ahead_;
  std::optional<PrefixedReader> reader_;
  std::optional<std::uint64_t> size_;
};

void CopyAll(Reader& from, Writer& to) {
  std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
  while (const std::size_t got = from.Read(buffer)) {
    to.Write(std::span(buffer).first(got));
  }
}

// Seals input of unknown length. The first block holds the length, so it is written last: in
// its place when the output is a file, else after the rest has waited in a spool of sealed
// bytes (never plaintext), so a pipe gets the blocks in order.
StreamStatus SealUnsized(Reader& in, Output& output, std::string_view password) {
  std::array<std::uint8_t, 8> first{};
  if (output.CanWriteAt()) {
    output.Write(first);  // room for the first block
    const StreamStatus status = StreamSealUnsized(in, output, password, first);
    if (status == StreamStatus::kOk) {
      output.WriteAt(0, first);
    }
    return status;
  }
  Spool spool = Spool::Create();
  const StreamStatus status = StreamSealUnsized(in, spool, password, first);
  if (status == StreamStatus::kOk) {
    output.Write(first);
    CopyAll(spool, output);
  }
  return status;
}

StreamStatus Transform(Mode mode, Source& source, Output& output, std::string_view password) {
  if (const std::optional<std::uint64_t> size = source.size()) {
    return mode == Mode::kSeal ? StreamSeal(source.reader(), output, password, *size)
                               : StreamUnseal(source.reader(), output, password, *size);
  }
  return mode == Mode::kSeal ? SealUnsized(source.reader(), output, password)
                             : StreamUnsealUnsized(source.reader(), output, password);
}

void CheckDestination(const Options& options) {
  if (!options.output) {
    if (options.mode == Mode::kSeal && StandardOutputIsTerminal()) {
      throw Failure(ExitStatus::kUsage,
                    "封存结果是二进制数据，不写到终端；请用 -o 文件 或把标准输出重定向到文件");
    }
    return;
  }
  const std::string name = DisplayName(*options.output, true);
  switch (QueryTarget(*options.output)) {
    case TargetKind::kAbsent:
      return;
    case TargetKind::kRegularFile:
      if (!options.force) {
        throw Failure(ExitStatus::kUsage, "输出文件" + name + "已存在；要覆盖请加 -f");
      }
      return;
    case TargetKind::kOther:
      break;
  }
  throw Failure(ExitStatus::kUsage, name + "不是普通文件，不能替换；要写到标准输出请省略 -o");
}

// Checks that need no password, so a bad input fails before the prompt.
void CheckInputSize(const Options& options, std::uint64_t size) {
  const std::string name = DisplayName(options.input, false);
  if (options.mode == Mode::kSeal) {
    if (size == 0) {
      throw Failure(ExitStatus::kEmptyInput, name + "为空，没有可封存的内容");
    }
    if (size > sealing::kMaxPayloadSize) {
      throw Failure(ExitStatus::kIoError, name + "超过 2 GiB 的格式上限，不能封存");
    }
  } else if (size == 0 || size % 8 != 0) {
    throw Failure(ExitStatus::kRefused,
                  "无法解封" + name + "：长度不是 8 的正整数倍，数据不完整或不是封存数据");
  }
}

// A stream whose length disagreed with what it announced: a file that changed while read, or
// sealed data from a pipe that is cut short or runs on past its length.
[[noreturn]] void ReportLengthMismatch(const Source& source,
                                       const Output& output,
                                       const Options& options) {
  const std::string name = DisplayName(options.input, false);
  if (source.sizedByFile()) {
    throw Failure(ExitStatus::kIoError, name + "在读取期间被改动（长度变了）");
  }
  std::string message = "无法解封" + name + "：数据的长度与开头记录的不符，数据不完整或已损坏";
  if (!options.output && output.written() > 0) {
    message += "；已写到标准输出的 " + std::to_string(output.written()) + " 字节无法收回";
  }
  throw Failure(ExitStatus::kRefused, message);
}

void Report(StreamStatus status,
            const Source& source,
            const Output& output,
            const Options& options) {
  const std::string name = DisplayName(options.input, false);
  switch (status) {
    case StreamStatus::kOk:
      return;
    case StreamStatus::kRefused:
      throw Failure(
          ExitStatus::kRefused,
          "无法解封" + name + "：密码错误，或数据已损坏、不是封存数据（格式无法区分这几种情况）");
    case StreamStatus::kEmpty:
      throw Failure(ExitStatus::kEmptyInput, name + "为空，没有可封存的内容");
    case StreamStatus::kTooLarge:
      throw Failure(ExitStatus::kIoError, name + "超过 2 GiB 的格式上限，不能封存");
    case StreamStatus::kSizeChanged:
      break;
  }
  ReportLengthMismatch(source, output, options);
}

void Execute(const Options& options) {
  if (options.mode == Mode::kRecover) {
    Recover(options.recover, options.input);
    return;
  }
  CheckDestination(options);
  Input input = Input::Open(options.input);
  Source source(input);
  if (source.size()) {
    CheckInputSize(options, *source.size());  // a bad file fails before the prompt
  }
  const bool toSeal = options.mode == Mode::kSeal;
  const sealing::SecretBytes password = ObtainPassword(
      options.password, {.confirm = toSeal, .refuseEmpty = toSeal && !options.emptyPasswordAllowed},
      input);
  if (!source.size()) {
    source.ReadAhead();  // only now: the password file is read before any of the input
    if (source.size()) {
      CheckInputSize(options, *source.size());
    }
  }
  Output output =
      options.output ? Output::ToFile(*options.output, options.force) : Output::ToStandardOutput();
  Report(Transform(options.mode, source, output, password.view()), source, output, options);
  output.Commit();
}

}  // namespace

int Run(std::span<const std::string> args) {
  RemoveTemporaryFilesOnSignals();
  const ParsedCommand command = ParseArguments(args);
  switch (command.kind) {
    case ParsedCommand::Kind::kHelp:
      WriteText(Stream::kOut, HelpText());
      return 0;
    case ParsedCommand::Kind::kVersion:
      WriteText(Stream::kOut, std::string(kProgram) + " " + VANTREL_VERSION + "\n");
      return 0;
    case ParsedCommand::Kind::kError:
      WriteText(Stream::kErr,
                std::string(kProgram) + ": " + command.error + "（用 --help 查看用法）\n");
      return static_cast<int>(ExitStatus::kUsage);
    case ParsedCommand::Kind::kRun:
      break;
  }
  try {
    Execute(command.options);
    return 0;
  } catch (const Failure& failure) {
    WriteText(Stream::kErr, std::string(kProgram) + ": " + failure.what() + "\n");
    return static_cast<int>(failure.status());
  } catch (const std::bad_alloc&) {
    WriteText(Stream::kErr, std::string(kProgram) + ": 内存不足\n");
    return static_cast<int>(ExitStatus::kIoError);
  }
}

}  // namespace vantrel::tool
