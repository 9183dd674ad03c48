#include "editor/platform/win32_platform.h"

#include <windows.h>

#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "editor/messages.h"
#include "editor/platform/busy_cursor.h"
#include "editor/platform/file_dialog.h"
#include "editor/platform/file_io.h"
#include "editor/platform/text_codec.h"
#include "editor/platform/password_dialog.h"
#include "win32/wide_text.h"
#include "editor/scoped_flag.h"

namespace vantrel {
namespace {

UINT ButtonStyle(Buttons buttons) {
  switch (buttons) {
    case Buttons::kOk:
      return MB_OK;
    case Buttons::kOkCancel:
      return MB_OKCANCEL | MB_DEFBUTTON2;
    case Buttons::kYesNoCancel:
      return MB_YESNOCANCEL | MB_DEFBUTTON1;
    case Buttons::kYesNo:
      return MB_YESNO | MB_DEFBUTTON2;
  }
  return MB_OK;
}

UINT IconStyle(Icon icon) {
  switch (icon) {
    case Icon::kNone:
      return 0;
    case Icon::kWarning:
      return MB_ICONWARNING;
    case Icon::kError:
      return MB_ICONERROR;
  }
  return 0;
}

// A box that could not be shown counts as Cancel where there is one.
Answer ToAnswer(int result, Buttons buttons) {
  switch (result) {
    case IDOK:
      return Answer::kOk;
    case IDYES:
      return Answer::kYes;
    case IDNO:
      return Answer::kNo;
    default:
      return buttons == Buttons::kOk ? Answer::kOk : Answer::kCancel;
  }
}

// A movable local memory block holding a zero-terminated UTF-16 text, the form in which a
// multi-line edit box takes a text buffer over. Locked while it is being filled; freed unless
// released to the box.
class LocalText {
 public:
  // Room for `length` characters and the terminating zero. Throws std::bad_alloc.
  explicit LocalText(std::size_t length)
      : handle_(LocalAlloc(LMEM_MOVEABLE, (length + 1) * sizeof(wchar_t))) {
    characters_ = handle_ != nullptr ? static_cast<wchar_t*>(LocalLock(handle_)) : nullptr;
    if (characters_ == nullptr) {
      Free();
      throw std::bad_alloc();
    }
    characters_[length] = L'\0';
    length_ = length;
  }
  LocalText(const LocalText&) = delete;
  LocalText& operator=(const LocalText&) = delete;
  ~LocalText() { Free(); }

  // The characters, to be filled in before Release.
  std::span<wchar_t> Characters() const { return {characters_, length_}; }

  // Unlocks the block and gives it up.
  HLOCAL Release() {
    LocalUnlock(handle_);
    characters_ = nullptr;
    return std::exchange(handle_, nullptr);
  }

 private:
  void Free() {
    if (characters_ != nullptr) {
      LocalUnlock(handle_);
    }
    if (handle_ != nullptr) {
      LocalFree(handle_);
    }
    handle_ = nullptr;
    characters_ = nullptr;
  }

  HLOCAL handle_;
  wchar_t* characters_ = nullptr;
  std::size_t length_ = 0;
};

// Makes `text` the buffer of the multi-line edit box and frees the buffer the box had, which
// EM_GETHANDLE hands over to us.
void GiveBuffer(HWND editBox, LocalText& text) {
  const auto old = reinterpret_cast<HLOCAL>(SendMessageW(editBox, EM_GETHANDLE, 0, 0));
  SendMessageW(editBox, EM_SETHANDLE, reinterpret_cast<WPARAM>(text.Release()), 0);
  if (old != nullptr) {
    LocalFree(old);
  }
}

}  // namespace

Win32Platform::Win32Platform(HWND mainWindow, HWND editBox)
    : mainWindow_(mainWindow), editBox_(editBox) {}

EditContent Win32Platform::ReadEditContent(TextEncoding encoding) {
  const LRESULT length = SendMessageW(editBox_, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
  const LRESULT got = SendMessageW(editBox_, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                   reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return Encode(text, encoding);
}

// The text is decoded straight into a buffer that the edit box then takes over as its own, so
// the document never exists as a third copy in between. The bytes go once decoded, and the box
// is emptied before it gets the new text, so that it lays the new text out with the old one's
// layout already freed; nothing is touched until the new text is complete. The box is emptied
// with WM_SETTEXT: given an empty buffer instead, it keeps painting its first line from the
// freed old text.
void Win32Platform::SetEditContent(Bytes bytes, TextEncoding encoding) {
  std::optional<LocalText> text;
  if (!bytes.empty()) {
    text.emplace(DecodedLength(bytes, encoding));
    DecodeInto(bytes, encoding, text->Characters());
    Bytes().swap(bytes);
  }
  const ScopedFlag setting(settingContent_);
  SendMessageW(editBox_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  if (text) {
    GiveBuffer(editBox_, *text);
  }
}

Answer Win32Platform::ShowMessage(std::string_view text,
                                  std::string_view title,
                                  Buttons buttons,
                                  Icon icon) {
  const std::wstring wideText = Utf8ToWide(text);
  const std::wstring wideTitle = Utf8ToWide(title.empty() ? messages::kDefaultTitle : title);
  const HWND focus = GetFocus();
  const int result = MessageBoxW(nullptr, wideText.c_str(), wideTitle.c_str(),
                                 ButtonStyle(buttons) | IconStyle(icon) | MB_TASKMODAL);
  if (focus != nullptr && IsWindow(focus)) {
    SetFocus(focus);
  }
  return ToAnswer(result, buttons);
}

std::optional<PasswordEntry> Win32Platform::AskPassword(std::string_view prompt,
                                                        std::string_view title) {
  return RunPasswordDialog(mainWindow_, Utf8ToWide(prompt), Utf8ToWide(title));
}

std::optional<std::string> Win32Platform::ShowFileDialog(FileDialogKind kind,
                                                         const std::string& initialPath) {
  const std::optional<std::wstring> path =
      RunFileDialog(mainWindow_, kind, Utf8ToWide(initialPath));
  if (!path) {
    return std::nullopt;
  }
  return WideToUtf8(*path);
}

IoStatus Win32Platform::ReadWholeFile(const std::string& path, Bytes& out) {
  return ReadFileBytes(Utf8ToWide(path), out);
}

IoStatus Win32Platform::WriteWholeFile(const std::string& path,
                                       std::span<const std::uint8_t> bytes) {
  return WriteFileBytesAtomically(Utf8ToWide(path), bytes);
}

std::unique_ptr<Platform::BusyScope> Win32Platform::ShowBusy() {
  return std::make_unique<BusyCursor>();
}

}  // namespace vantrel
