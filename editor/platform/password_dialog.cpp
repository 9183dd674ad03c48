/*
 * Builds a modal password prompt from an in-memory dialog template and returns the typed password
 * as GBK bytes. RunPasswordDialog gets the template as a WORD vector from
 * BuildPasswordDialogTemplate, then runs it with a DialogState on its own stack.
 * PasswordDialogProc keeps that state's address in DWLP_USER at WM_INITDIALOG. On OK it reads the
 * entry through ReadEntry before the dialog ends. The typed text and the intermediate byte buffer
 * are wiped once they are converted.
 */
#include "editor/platform/password_dialog.h"

#include <windows.h>

#include <string>
#include <utility>

#include "editor/command_ids.h"
#include "editor/messages.h"
#include "editor/platform/gbk_codec.h"
#include "win32/wide_text.h"

namespace vantrel {
namespace {

// Predefined class ordinals: PutItem writes 0xFFFF followed by one of these in place of a class
// name.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kNoId = 0xFFFF;
constexpr std::string_view kFontName = "宋体";
constexpr WORD kFontPoints = 9;

// One control of the template; position and size are in dialog units.
struct ItemSpec {
  DWORD style;
  short x, y, cx, cy;
  WORD id;
  WORD windowClass;
  std::wstring text;
};

// A DWORD is stored as two WORDs, low word first.
void PutDword(std::vector<WORD>& out, DWORD value) {
  out.push_back(LOWORD(value));
  out.push_back(HIWORD(value));
}

// Template strings are UTF-16 with a terminating zero.
void PutString(std::vector<WORD>& out, std::wstring_view text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

void PutRect(std::vector<WORD>& out, short x, short y, short cx, short cy) {
  for (const short value : {x, y, cx, cy}) {
    out.push_back(static_cast<WORD>(value));
  }
}

// Item layout: style, extended style, rectangle, id, class ordinal, title, creation-data size. The
// padding counts WORDs from the start of the template, so an odd count means the next item would
// sit two bytes past a DWORD boundary.
void PutItem(std::vector<WORD>& out, const ItemSpec& item) {
  if (out.size() % 2 != 0) {
    out.push_back(0);  // each item starts on a DWORD boundary
  }
  // Every control is a visible child, whatever its spec gives.
  PutDword(out, item.style | WS_CHILD | WS_VISIBLE);
  PutDword(out, 0);
  PutRect(out, item.x, item.y, item.cx, item.cy);
  out.push_back(item.id);
  out.push_back(0xFFFF);
  out.push_back(item.windowClass);
  PutString(out, item.text);
  out.push_back(0);  // no creation data
}

// Owns the entry's text while it is read and converted; wipes it however the scope ends.
class WipedText {
 public:
  explicit WipedText(std::size_t size) : text_(size, L'\0') {}
  WipedText(const WipedText&) = delete;
  WipedText& operator=(const WipedText&) = delete;
  // The wipe also runs when a later step throws, because it lives in the destructor.
  ~WipedText() { SecureZeroMemory(text_.data(), text_.size() * sizeof(wchar_t)); }
  wchar_t* data() { return text_.data(); }
  std::wstring_view view(std::size_t length) const { return {text_.data(), length}; }

 private:
  std::wstring text_;
};

// The buffer has one extra unit for the terminator that GetWindowTextW writes. Only the `got`
// units actually copied are converted, and a negative length or count is taken as zero.
PasswordEntry ReadEntry(HWND entry) {
  const int length = GetWindowTextLengthW(entry);
  WipedText text(static_cast<std::size_t>(length > 0 ? length : 0) + 1);
  const int got = GetWindowTextW(entry, text.data(), length + 1);
  const std::wstring_view typed = text.view(static_cast<std::size_t>(got > 0 ? got : 0));

  std::vector<std::uint8_t> bytes;
  // At most two GBK bytes per code unit, so EncodeGbkPassword never reallocates and leaves no
  // unwiped copy behind.
  bytes.reserve(typed.size() * 2);
  PasswordEntry result;
  result.unrepresentable = EncodeGbkPassword(typed, bytes);
  result.bytes = sealing::SecretBytes(bytes);
  // The intermediate buffer is zeroed once its bytes have been handed to SecretBytes.
  SecureZeroMemory(bytes.data(), bytes.size());
  return result;
}

// Lives on RunPasswordDialog's stack; the dialog procedure reaches it only through DWLP_USER.
struct DialogState {
  std::optional<PasswordEntry> result;
};

void OnInitDialog(HWND dialog) {
  const HWND entry = GetDlgItem(dialog, kIdPasswordEntry);
  SendMessageW(entry, EM_SETSEL, 0, -1);
  SendMessageW(entry, EM_SCROLLCARET, 0, 0);
  SetFocus(entry);
}

INT_PTR CALLBACK PasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Stored first, so that the WM_COMMAND handler can find the state.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      OnInitDialog(dialog);
      // FALSE keeps the focus that OnInitDialog set instead of letting the system choose a
      // control.
      return FALSE;  // the focus is set
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
        // The entry is read before EndDialog, while the control still exists.
        state->result = ReadEntry(GetDlgItem(dialog, kIdPasswordEntry));
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        // Cancel leaves `result` empty; the caller then returns nothing.
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

std::vector<WORD> BuildPasswordDialogTemplate(std::wstring_view prompt, std::wstring_view title) {
  // A sunken frame behind the prompt label, the masked entry, and the OK and Cancel buttons.
  const ItemSpec items[] = {
      {SS_SUNKEN, 7, 7, 238, 35, kNoId, kStaticClass, L""},
      {SS_LEFT, 12, 11, 229, 27, kIdPasswordLabel, kStaticClass, std::wstring(prompt)},
      {ES_LEFT | ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 45, 238, 12,
       kIdPasswordEntry, kEditClass, L""},
      {BS_DEFPUSHBUTTON | WS_TABSTOP, 63, 66, 55, 19, IDOK, kButtonClass,
       Utf8ToWide(messages::kPasswordOk)},
      {BS_PUSHBUTTON | WS_TABSTOP, 134, 66, 55, 19, IDCANCEL, kButtonClass,
       Utf8ToWide(messages::kPasswordCancel)},
  };
  std::vector<WORD> out;
  // DS_SETFONT requires the point size and face name that follow the title.
  PutDword(out, DS_CENTER | DS_MODALFRAME | DS_SETFONT | WS_CAPTION | WS_SYSMENU | WS_POPUP);
  PutDword(out, 0);
  // Must equal the number of items PutItem writes below.
  out.push_back(static_cast<WORD>(std::size(items)));
  PutRect(out, 0, 0, 252, 92);
  out.push_back(0);  // no menu
  out.push_back(0);  // the standard dialog class
  PutString(out, title);
  out.push_back(kFontPoints);
  PutString(out, Utf8ToWide(kFontName));
  for (const ItemSpec& item : items) {
    PutItem(out, item);
  }
  return out;
}

std::optional<PasswordEntry> RunPasswordDialog(HWND owner,
                                               std::wstring_view prompt,
                                               std::wstring_view title) {
  const std::vector<WORD> dialogTemplate = BuildPasswordDialogTemplate(prompt, title);
  DialogState state;
  // Focus is remembered before the modal loop moves it. It is restored only if that window still
  // exists.
  const HWND focus = GetFocus();
  const INT_PTR result = DialogBoxIndirectParamW(
      GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()), owner,
      PasswordDialogProc, reinterpret_cast<LPARAM>(&state));
  if (focus != nullptr && IsWindow(focus)) {
    SetFocus(focus);
  }
  // Also covers -1, which DialogBoxIndirectParamW returns when the dialog cannot be created.
  if (result != IDOK) {
    return std::nullopt;
  }
  return std::move(state.result);
}

}  // namespace vantrel
