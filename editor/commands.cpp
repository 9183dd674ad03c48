#include "editor/commands.h"

#include <algorithm>
#include <new>
#include <utility>

#include "editor/messages.h"
#include "editor/scoped_flag.h"
#include "editor/sealed_text.h"
#include "sealing/seal.h"

namespace vantrel {
namespace {

// Paths as the sealed-file set keeps them: Windows paths ignore the case of letters.
std::string PathKey(std::string_view path) {
  std::string key(path);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

// The last part of a path, the name a user knows the file by.
std::string_view FileName(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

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

void Commands::OnContentChanged() {
  modified_ = true;
  holdsSealedText_ = false;
}

void Commands::New() {
  if (!SaveIfModified())
    return;
  SetContent({}, TextEncoding::kGbk);
  documentPath_.clear();
}

void Commands::Open() {
  if (!SaveIfModified())
    return;
  std::optional<std::string> path =
      platform_.ShowFileDialog(FileDialogKind::kOpen, openDialogPath_);
  if (!path)
    return;
  openDialogPath_ = *path;
  IoStatus status;
  {
    auto busy = platform_.ShowBusy();
    Bytes bytes;
    status = platform_.ReadWholeFile(*path, bytes);
    if (status.ok) {
      const TextEncoding encoding = DetectEncoding(bytes);
      SetContent(std::move(bytes), encoding);
    }
  }
  if (!status.ok) {
    ShowFileError(messages::kOpenFailed, *path, status.reason);
    return;
  }
  documentPath_ = *path;
  holdsSealedText_ = sealedFiles_.contains(PathKey(*path));
}

bool Commands::Save() {
  std::optional<std::string> path = platform_.ShowFileDialog(FileDialogKind::kSave, documentPath_);
  if (!path)
    return false;
  if (!ConfirmOverwriteOfSealedFile(*path))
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
  documentPath_ = *path;
  if (holdsSealedText_) {
    sealedFiles_.insert(PathKey(*path));
  } else {
    sealedFiles_.erase(PathKey(*path));
  }
  return true;
}

void Commands::Encrypt() {
  EditContent content = ReadContent();
  // Warn before the prompt: no password is typed for a text the user would rather fix first.
  if (!ConfirmLossyText(content.unrepresentable, messages::kLossyEncryptTail))
    return;
  std::optional<sealing::SecretBytes> password = AskNewPassword();
  if (!password)
    return;
  if (sealing::OpensWithEmptyPassword(password->view()) &&
      !AskYesNo(messages::kEmptyPasswordQuestion))
    return;
  auto busy = platform_.ShowBusy();
  Bytes sealed = sealing::seal(content.bytes, password->view(), sealing::kAlgorithmDes);
  password.reset();  // wipes the password now, before anything else runs
  const bool hadText = !content.bytes.empty();
  Bytes().swap(content.bytes);  // the edit box holds the text: no second copy beside the seal
  if (sealed.empty() && hadText) {
    busy.reset();
    ShowError(messages::kEncryptFailed, Icon::kError);
    return;
  }
  // Sealed bytes are no text: the byte-exact encoding shows them and gives them back.
  SetContent(std::move(sealed), TextEncoding::kGbk);
  holdsSealedText_ = true;
}

void Commands::Decrypt() {
  EditContent content = ReadContent();
  std::optional<sealing::SecretBytes> password =
      AskPassword(messages::kDecryptPrompt, messages::kDecryptTitle);
  if (!password)
    return;
  auto busy = platform_.ShowBusy();
  Unsealed unsealed = UnsealRepairing(content.bytes, password->view());
  password.reset();
  const bool hadText = !content.bytes.empty();
  Bytes().swap(content.bytes);
  if (unsealed.payload.empty() && hadText) {
    busy.reset();
    ShowError(unsealed.sealedLength ? messages::kDecryptFailed : messages::kIncompleteSealedText,
              Icon::kWarning);
    return;
  }
  // The unsealed bytes are what Save wrote when they were sealed, so they are read like a file.
  const TextEncoding encoding = DetectEncoding(unsealed.payload);
  SetContent(std::move(unsealed.payload), encoding);
  // The file the sealed text came from holds it still; plain text must not replace it unasked.
  if (hadText && !documentPath_.empty())
    sealedFiles_.insert(PathKey(documentPath_));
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

bool Commands::ConfirmOverwriteOfSealedFile(const std::string& path) {
  if (holdsSealedText_ || !sealedFiles_.contains(PathKey(path)))
    return true;
  std::string question(messages::kOverwriteSealedHead);
  question += FileName(path);
  question += messages::kOverwriteSealedTail;
  return AskYesNo(question);
}

bool Commands::AskYesNo(std::string_view question) {
  return platform_.ShowMessage(question, messages::kDefaultTitle, Buttons::kYesNo,
                               Icon::kWarning) == Answer::kYes;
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
  return platform_.ReadEditContent(encoding_);
}

void Commands::SetContent(Bytes bytes, TextEncoding encoding) {
  platform_.SetEditContent(std::move(bytes), encoding);
  encoding_ = encoding;
  OnContentChanged();
}

}  // namespace vantrel
