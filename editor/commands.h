#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "editor/command_ids.h"
#include "editor/platform/platform.h"
#include "sealing/secret.h"

namespace vantrel {

// The editor's commands and its modified flag. Portable: everything outside the process goes
// through the Platform it is given.
class Commands {
 public:
  explicit Commands(Platform& platform) : platform_(platform) {}
  Commands(const Commands&) = delete;
  Commands& operator=(const Commands&) = delete;

  // Runs the command of a menu item. A command that arrives while another one still runs
  // (possible through posted messages while a modal box is up) is ignored. A command that runs
  // out of memory says so and leaves the document as it was. Exit is not a command here: the
  // window asks QueryClose and closes itself, so kCmdExit does nothing.
  void Run(CommandId id);

  // The content-changed event for a change the user made in the edit box.
  void OnContentChanged();

  // Whether the window may close now. With unsaved changes the save question is asked first;
  // false while another command runs.
  bool QueryClose();

  bool modified() const { return modified_; }

 private:
  void Dispatch(CommandId id);
  void New();
  void Open();
  // Returns whether the file was written.
  bool Save();
  void Encrypt();
  void Decrypt();
  void ShowNote(std::string_view text, std::string_view title);

  // The save question of New, Open and closing, asked when the flag is set: true when the caller
  // may go on (Yes and the file was written, or No).
  bool SaveIfModified();
  // Asks before text holding `lost` characters that GBK cannot hold is used; true to go on.
  bool ConfirmLossyText(std::size_t lost, std::string_view tail);
  // Asks before the box's text replaces `path` when that file holds sealed text and the box
  // does not; true to go on.
  bool ConfirmOverwriteOfSealedFile(const std::string& path);
  // A warning box with Yes and No, No the default: true for Yes.
  bool AskYesNo(std::string_view question);
  // The password prompt; nothing when cancelled or when the password was refused.
  std::optional<sealing::SecretBytes> AskPassword(std::string_view prompt, std::string_view title);
  // The password for Encrypt, typed twice; nothing when cancelled, refused or not the same.
  std::optional<sealing::SecretBytes> AskNewPassword();
  void ShowFileError(std::string_view heading, const std::string& path, const std::string& reason);
  void ShowError(std::string_view text, Icon icon);
  // The edit box content in the document's encoding, read under the wait cursor.
  EditContent ReadContent();
  // Sets the edit box content and the document's encoding, then raises the content-changed
  // event.
  void SetContent(Bytes bytes, TextEncoding encoding);

  Platform& platform_;
  bool modified_ = false;
  bool busy_ = false;
  // What Save writes the text as: the encoding of the file or unsealed bytes it came from.
  TextEncoding encoding_ = TextEncoding::kGbk;
  // The file the text in the box belongs to: the last one opened or saved; empty after New.
  // The save dialog offers it.
  std::string documentPath_;
  // The open dialog offers the file it last confirmed.
  std::string openDialogPath_;
  // Whether the box holds sealed text unchanged: from Encrypt, or from a file in sealedFiles_.
  bool holdsSealedText_ = false;
  // The files known to hold sealed text (as PathKey gives them): opened and then decrypted, or
  // saved while the box held sealed text.
  std::set<std::string> sealedFiles_;
};

}  // namespace vantrel
