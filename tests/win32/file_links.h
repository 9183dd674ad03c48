#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "win32/handles.h"
#include "win32/wide_text.h"

// Symbolic links for tests, made the way the system at hand allows: CreateSymbolicLinkW on
// Windows; under Wine, whose CreateSymbolicLinkW makes nothing, a Unix link made by ln -s,
// which Wine follows like a Windows one.
namespace vantrel::test {

// The path the file really has, links followed; nothing when it cannot be opened.
inline std::optional<std::wstring> FinalPath(const std::wstring& path) {
  const UniqueHandle file(CreateFileW(path.c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) {
    return std::nullopt;
  }
  wchar_t buffer[1024] = {};
  const DWORD length = GetFinalPathNameByHandleW(file.get(), buffer, 1024, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= 1024) {
    return std::nullopt;
  }
  return std::wstring(buffer, length);
}

// The Unix path of a Windows path under Wine; nothing on Windows.
inline std::optional<std::string> UnixPathUnderWine(const std::wstring& path) {
  using ToUnix = char* (*)(const wchar_t*);
  const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (toUnix == nullptr) {
    return std::nullopt;
  }
  char* unixPath = toUnix(path.c_str());
  if (unixPath == nullptr) {
    return std::nullopt;
  }
  std::string result = unixPath;
  HeapFree(GetProcessHeap(), 0, unixPath);
  return result;
}

// Starts a program. A Unix program started by Wine runs on its own: its process handle does not
// tell when it ends.
inline bool Start(std::wstring commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  const UniqueHandle thread(process.hThread);
  const UniqueHandle started(process.hProcess);
  return true;
}

// Makes `link` a symbolic link to the existing file `target` (both full paths in one folder);
// true once the link leads to the target.
inline bool MakeFileLink(const std::wstring& link, const std::wstring& target) {
  const std::optional<std::string> unixLink = UnixPathUnderWine(link);
  const std::optional<std::string> unixTarget = UnixPathUnderWine(target);
  if (unixLink && unixTarget) {
    Start(Utf8ToWide("/bin/ln -s \"" + *unixTarget + "\" \"" + *unixLink + "\""));
  } else {
    CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  }
  const std::optional<std::wstring> wanted = FinalPath(target);
  for (int wait = 0; wait < 250; ++wait) {
    if (wanted && FinalPath(link) == wanted) {
      return true;
    }
    Sleep(20);
  }
  return false;
}

}  // namespace vantrel::test
