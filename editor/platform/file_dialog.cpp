/*
 * Shows the system's open or save dialog for the editor. The UTF-8 filter text from the messages
 * becomes the NUL-separated list the dialog reads. The initial path goes into a zeroed fixed
 * buffer, which the dialog fills with the choice. The focus held before the modal dialog is put
 * back once it closes.
 */
#include "editor/platform/file_dialog.h"

#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "editor/messages.h"
#include "win32/wide_text.h"

namespace vantrel {
namespace {

constexpr std::size_t kPathBufferChars = 4096;  // well above MAX_PATH

bool IsTrailingSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

}  // namespace

std::wstring BuildFilterList(std::wstring_view filterText) {
  std::wstring list(filterText);
  // Trailing white space goes first, so the "||" check sees the real end: "a|*.txt\n" becomes
  // "a|*.txt||", then "a\0*.txt\0\0".
  while (!list.empty() && IsTrailingSpace(list.back())) {
    list.pop_back();
  }
  if (!list.empty() && !list.ends_with(L"||")) {
    list += L"||";
  }
  std::replace(list.begin(), list.end(), L'|', L'\0');
  return list;
}

DWORD FilterIndex(std::wstring_view filterText, int initialPair) {
  if (filterText.empty()) {
    return 0;
  }
  return initialPair < 0 ? 1 : static_cast<DWORD>(initialPair) + 1;
}

std::optional<std::wstring> RunFileDialog(HWND owner,
                                          FileDialogKind kind,
                                          std::wstring_view initialPath) {
  const bool save = kind == FileDialogKind::kSave;
  const std::wstring filterText = Utf8ToWide(save ? messages::kSaveFilter : messages::kOpenFilter);
  const std::wstring filter = BuildFilterList(filterText);
  std::vector<wchar_t> file(kPathBufferChars, L'\0');
  // At most 4095 characters are copied, so the buffer's last element stays NUL; a longer path is
  // cut short.
  std::copy_n(initialPath.begin(), std::min(initialPath.size(), kPathBufferChars - 1),
              file.begin());

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = FilterIndex(filterText, 0);
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrDefExt = save ? L"txt" : nullptr;
  dialog.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST |
                 OFN_EXPLORER | OFN_ENABLESIZING;

  const HWND focus = GetFocus();
  const BOOL confirmed = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (focus != nullptr && IsWindow(focus)) {
    SetFocus(focus);
  }
  if (!confirmed) {
    return std::nullopt;
  }
  // The dialog writes the path NUL-terminated, and the string stops at that first NUL.
  return std::wstring(file.data());
}

}  // namespace vantrel
