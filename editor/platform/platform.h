#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/platform/text_encoding.h"
#include "sealing/secret.h"

namespace vantrel {

using Bytes = std::vector<std::uint8_t>;

// The edit box content as the bytes of the document's encoding, its mark included: what Save
// writes. Characters that the encoding cannot hold (only GBK has any) are counted in
// `unrepresentable` and stand as '?' in `bytes`.
struct EditContent {
  Bytes bytes;
  std::size_t unrepresentable = 0;
};

// A password as typed, in GBK. `unrepresentable` counts characters GBK cannot hold; such a
// password must be refused, never used.
struct PasswordEntry {
  sealing::SecretBytes bytes;
  std::size_t unrepresentable = 0;
};

// The save question defaults to Yes. The two-button boxes ask before a step that cannot be
// undone (characters lost, plain text over a sealed file, a seal anyone can open), so Enter
// gives their safe answer: Cancel, No.
enum class Buttons { kOk, kOkCancel, kYesNoCancel, kYesNo };
// The icon of a message box: none for the program's long-standing boxes, a warning or an error
// sign for the messages that report a problem.
enum class Icon { kNone, kWarning, kError };
enum class Answer { kOk, kCancel, kYes, kNo };

enum class FileDialogKind { kSave, kOpen };

// Outcome of a file operation. On failure `reason` is the system's own explanation (UTF-8).
struct IoStatus {
  bool ok = false;
  std::string reason;
};

// Everything the commands need from the window system and the file system. All texts and
// paths are UTF-8; document content is bytes.
class Platform {
 public:
  virtual ~Platform() = default;

  virtual EditContent ReadEditContent(TextEncoding encoding) = 0;
  // Replaces the whole edit box text by the text of `bytes` in `encoding`, which holds them
  // well-formed (DetectEncoding, or GBK, which takes any bytes). Takes the bytes so that they
  // can be freed before the edit box lays out the text. The control's own change notifications
  // during the replacement raise nothing; the caller raises the content-changed event itself.
  // Throws std::bad_alloc, with the edit box unchanged, when the text does not fit in memory.
  virtual void SetEditContent(Bytes bytes, TextEncoding encoding) = 0;

  // A task-modal message box with no owner.
  virtual Answer ShowMessage(std::string_view text,
                             std::string_view title,
                             Buttons buttons,
                             Icon icon) = 0;

  // The masked password prompt. Nothing when the user cancels or the prompt cannot be shown.
  virtual std::optional<PasswordEntry> AskPassword(std::string_view prompt,
                                                   std::string_view title) = 0;

  // Shows the dialog with `initialPath` in its file-name field (empty for none); returns the
  // confirmed full path, or nothing when not confirmed.
  virtual std::optional<std::string> ShowFileDialog(FileDialogKind kind,
                                                    const std::string& initialPath) = 0;

  virtual IoStatus ReadWholeFile(const std::string& path, Bytes& out) = 0;
  // Atomic: on failure the old file is left exactly as it was.
  virtual IoStatus WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) = 0;

  // Shows the wait cursor until the returned value is destroyed.
  class BusyScope {
   public:
    virtual ~BusyScope() = default;
  };
  virtual std::unique_ptr<BusyScope> ShowBusy() { return nullptr; }
};

}  // namespace vantrel
