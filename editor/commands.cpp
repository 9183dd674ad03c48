#include "editor/commands.h"

#include <algorithm>
#include <new>
#include <utility>

#include "editor/messages.h"
#include "editor/scoped_flag.h"
#include "sealing/seal.h"

namespace vantrel {

void Commands::Run(CommandId id) {
  if (busy_)
    return;
  const ScopedFlag running(busy_);
  try {
    Dispatch(id);
  } catch (const std::bad_alloc&) {
    // Nothing is changed before the last step of a command, so the document is as it was.
    ShowError(messages::kOutOfMemory, Icon::kError);
  }
}

bool Commands::QueryClose() {
  if (busy_)
    return false;
  const ScopedFlag running(busy_);
  try {
    return SaveIfModified();
  } catch (const std::bad_alloc&) {
    ShowError(messages::kOutOfMemory, Icon::kError);
    return false;
  }
}

void Commands::Dispatch(CommandId id) {
  switch (id) {
    case kCmdNew:
      New();
      break;
    case kCmdOpen:
      Open();
      break;
    case kCmdSave:
      Save();
      break;
    case kCmdEncrypt:
      Encrypt();
      break;
    case kCmdDecrypt:
      Decrypt();
      break;
    case kCmdAbout:
      ShowNote(messages::kAboutText, messages::kAboutTitle);
      break;
    case kCmdEncryptionNote:
      ShowNote(messages::kEncryptionNote, messages::kNoteTitle);
      break;
    case kCmdDecryptionNote:
      ShowNote(messages::kDecryptionNote, messages::kNoteTitle);
      break;
    case kCmdExit:  // the window closes itself after QueryClose
    default:
      break;
  }
}

void Commands::New() {
  if (!SaveIfModified())
    return;
  SetContent({});
}

void Commands::Open() {
  if (!SaveIfModified())
    return;
  std::optional<std::string> path = platform_.ShowFileDialog(FileDialogKind::kOpen);
  if (!path)
    return;
  IoStatus status;
  {
    auto busy = platform_.ShowBusy();
    Bytes bytes;
    status = platform_.ReadWholeFile(*path, bytes);
    if (status.ok)
      SetContent(std::move(bytes));
  }
  if (!status.ok)
    ShowFileError(messages::kOpenFailed, *path, status.reason);
}

bool Commands::Save() {
  std::optional<std::string> path = platform_.ShowFileDialog(FileDialogKind::kSave);
  if (!path)
    return false;
  EditContent content = ReadContent();
  if (!ConfirmLossyText(content.unrepresentable, messages::kLossySaveTail))
    return false;
  IoStatus status;
  {
    auto busy = platform_.ShowBusy();
    status = platform_.WriteWholeFile(*path, content.bytes);
  }
  if (!status.ok) {
    ShowFileError(messages::kSaveFailed, *path, status.reason);
    return false;
  }
  modified_ = false;
  return true;
}

void Commands::Encrypt() {
  EditContent content = ReadContent();
  // Warn before the prompt: no password is typed for a text the user would rather fix first.
  if (!ConfirmLossyText(content.unrepresentable, messages::kLossyEncryptTail))
    return;
  ReplaceUnderPassword(Direction::kSeal, std::move(content.bytes), messages::kEncryptFailed);
}

void Commands::Decrypt() {
  EditContent content = ReadContent();
  ReplaceUnderPassword(Direction::kUnseal, std::move(content.bytes), messages::kDecryptFailed);
}

void Commands::ReplaceUnderPassword(Direction direction, Bytes input, std::string_view failure) {
  const bool toSeal = direction == Direction::kSeal;
  std::optional<sealing::SecretBytes> password =
      toSeal ? AskNewPassword() : AskPassword(messages::kDecryptPrompt, messages::kDecryptTitle);
  if (!password)
    return;
  auto busy = platform_.ShowBusy();
  Bytes result = toSeal ? sealing::seal(input, password->view(), sealing::kAlgorithmDes)
                        : sealing::unseal(input, password->view(), sealing::kAlgorithmDes);
  password.reset();  // wipes the password now, before anything else runs
  const bool hadInput = !input.empty();
  Bytes().swap(input);  // the edit box holds the text: no second copy while the result is shown
  if (result.empty() && hadInput) {
    busy.reset();
    ShowError(failure, toSeal ? Icon::kError : Icon::kWarning);
    return;
  }
  SetContent(std::move(result));
}

void Commands::ShowNote(std::string_view text, std::string_view title) {
  platform_.ShowMessage(text, title, Buttons::kOk, Icon::kNone);
}

bool Commands::SaveIfModified() {
  if (!modified_)
    return true;
  switch (platform_.ShowMessage(messages::kSaveQuestion, messages::kDefaultTitle,
                                Buttons::kYesNoCancel, Icon::kNone)) {
    case Answer::kYes:
      return Save();
    case Answer::kNo:
      return true;
    default:
      return false;
  }
}

bool Commands::ConfirmLossyText(std::size_t lost, std::string_view tail) {
  if (lost == 0)
    return true;
  std::string text(messages::kLossyTextHead);
  text += std::to_string(lost);
  text += tail;
  return platform_.ShowMessage(text, messages::kDefaultTitle, Buttons::kOkCancel, Icon::kWarning) ==
         Answer::kOk;
}

std::optional<sealing::SecretBytes> Commands::AskPassword(std::string_view prompt,
                                                          std::string_view title) {
  std::optional<PasswordEntry> entry = platform_.AskPassword(prompt, title);
  if (!entry)
    return std::nullopt;
  if (entry->unrepresentable > 0) {
    entry.reset();
    ShowError(messages::kPasswordRefused, Icon::kWarning);
    return std::nullopt;
  }
  return std::move(entry->bytes);
}

// One mistyped key would seal the only copy of the text under a password nobody knows, so the
// password is asked twice and used only when both entries are the same.
std::optional<sealing::SecretBytes> Commands::AskNewPassword() {
  std::optional<sealing::SecretBytes> password =
      AskPassword(messages::kEncryptPrompt, messages::kEncryptTitle);
  if (!password)
    return std::nullopt;
  std::optional<PasswordEntry> again =
      platform_.AskPassword(messages::kConfirmPrompt, messages::kConfirmTitle);
  if (!again)
    return std::nullopt;
  // A character GBK cannot hold stands as '?' in the bytes, so only an entry without one can
  // be the same as the first, which had none.
  const bool same =
      again->unrepresentable == 0 && std::ranges::equal(again->bytes.bytes(), password->bytes());
  again.reset();
  if (!same) {
    password.reset();
    ShowError(messages::kPasswordMismatch, Icon::kWarning);
    return std::nullopt;
  }
  return password;
}

void Commands::ShowFileError(std::string_view heading,
                             const std::string& path,
                             const std::string& reason) {
  std::string text(heading);
  text += '\n';
  text += path;
  if (!reason.empty()) {
    text += "\n\n";
    text += reason;
  }
  ShowError(text, Icon::kError);
}

void Commands::ShowError(std::string_view text, Icon icon) {
  platform_.ShowMessage(text, messages::kDefaultTitle, Buttons::kOk, icon);
}

EditContent Commands::ReadContent() {
  auto busy = platform_.ShowBusy();
  return platform_.ReadEditContent();
}

void Commands::SetContent(Bytes bytes) {
  platform_.SetEditContent(std::move(bytes));
  OnContentChanged();
}

}  // namespace vantrel
