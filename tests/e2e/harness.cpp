/*
 * Helpers that drive another process's windows from the test process: file reads and writes, GBK
 * encoding, deadline-bound polling, keyboard input through SendInput, and window text read with
 * time-limited sends. Editor starts the program from the path in the shared Settings, polls its
 * top-level windows for the main window with the edit box, and keeps the process, its handles and
 * that window's thread id. Dialogs are found among the same process's top-level windows by class
 * #32770, owner and control id. Editor::Start must succeed before any other Editor call, as each
 * one uses the window or process it found.
 */
#include "tests/e2e/harness.h"

#include <psapi.h>

#include <gtest/gtest.h>

#include <thread>
#include <utility>

#include "editor/command_ids.h"
#include "win32/wide_text.h"

namespace e2e {
namespace {

// Any single message to another process waits at most this long.
constexpr UINT kSendTimeoutMs = 2000;
constexpr int kMessageTextId = 0xFFFF;  // the text of a message box
constexpr int kMessageIconId = 1088;    // the icon of a message box
constexpr int kFileNameBoxId = 0x47C;   // cmb13 of the Explorer-style file dialogs

// A function-local static, so the one Settings is built on first use; GetSettings and SetSettings
// both go through it.
Settings& MutableSettings() {
  static Settings settings;
  return settings;
}

// Gives false if the target thread looks hung or does not answer within two seconds; `result` is
// only meaningful on true.
bool SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result) {
  return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                             result) != 0;
}

// Stays 0 when the window no longer exists, as `pid` starts at 0.
DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

// The callback always returns TRUE, so every top-level window on the desktop is checked; `search`
// reaches it through the LPARAM. The order is the one EnumWindows gives.
std::vector<HWND> TopLevelWindowsOf(DWORD pid) {
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } search{pid, {}};
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(context);
        if (ProcessOf(window) == s.pid)
          s.found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// SendInput returns how many events it inserted; fewer than asked is reported as a test failure,
// but the test goes on.
void SendKeys(std::vector<INPUT> inputs) {
  UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  EXPECT_EQ(sent, inputs.size()) << "SendInput failed: " << GetLastError();
}

// Both the virtual key and its scan code are filled in, so a receiver that reads either sees the
// key.
INPUT KeyInput(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

// With KEYEVENTF_UNICODE the UTF-16 unit rides in wScan and wVk stays 0, so any character is typed
// regardless of the keyboard layout; a surrogate pair goes as two units.
INPUT CharInput(wchar_t ch, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wScan = ch;
  input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0u);
  return input;
}

// Depth first: a folder's contents go before RemoveDirectoryW, which only removes empty folders.
// Errors are ignored, and a missing folder simply makes both the search and the removal fail.
void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..")
        continue;
      std::wstring path = dir + L"\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        // Clears read-only and similar attributes, which would make DeleteFileW refuse the file.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryW(dir.c_str());
}

}  // namespace

const Settings& GetSettings() {
  return MutableSettings();
}
void SetSettings(Settings settings) {
  MutableSettings() = std::move(settings);
}

std::wstring Wide(std::string_view utf8) {
  return vantrel::Utf8ToWide(utf8);
}

std::string Utf8(std::wstring_view text) {
  return vantrel::WideToUtf8(text);
}

// Two passes: the first, with a null buffer, returns the byte count; the second converts. A Han
// character takes two bytes and an ASCII one takes one.
Bytes Gbk(std::wstring_view text) {
  if (text.empty())
    return {};
  // No best-fit mapping, as the editor has it: a character without a GBK form of its own must
  // not pass for a look-alike.
  BOOL lossy = FALSE;
  int size = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, text.data(),
                                 static_cast<int>(text.size()), nullptr, 0, nullptr, &lossy);
  Bytes out(static_cast<std::size_t>(size));
  WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                      reinterpret_cast<char*>(out.data()), size, nullptr, &lossy);
  EXPECT_FALSE(lossy) << "no GBK form for " << Utf8(text);
  return out;
}

// Each byte becomes two lowercase hex digits and a space, so {0x0d, 0x0a} gives "0d 0a ". Four
// wide characters hold those three plus the terminator.
std::wstring Printable(const Bytes& bytes) {
  std::wstring out;
  for (std::uint8_t b : bytes) {
    wchar_t hex[4];
    swprintf(hex, 4, L"%02x ", b);
    out += hex;
  }
  return out;
}

// `done` is checked before the deadline, so a condition that already holds gives true even with a
// zero timeout. Otherwise it polls every 15 ms.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  return true;
}

// Read and write sharing lets the file be read while another process still has it open. Reading in
// 64 KiB chunks stops at a zero-byte read or a failed one, keeping what was read so far; nullopt
// only when the file cannot be opened.
std::optional<Bytes> ReadFileBytes(const std::wstring& path) {
  Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    return std::nullopt;
  Bytes bytes;
  std::uint8_t buffer[65536];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return bytes;
}

// CREATE_ALWAYS creates the file or truncates it. An empty `bytes` leaves an empty file without a
// WriteFile call.
bool WriteFileBytes(const std::wstring& path, const Bytes& bytes) {
  Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    return false;
  DWORD written = 0;
  return bytes.empty() || (WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                     &written, nullptr) &&
                           written == bytes.size());
}

// Also true for folders, since any readable attributes count.
bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Files and subfolders alike, in the order FindNextFileW gives. A missing or unreadable folder
// gives an empty list.
std::vector<std::wstring> FilesIn(const std::wstring& dir) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE)
    return names;
  do {
    std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..")
      names.push_back(name);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

// `serial` tells apart folders made by one process within the same tick. RemoveTree first clears a
// leftover folder of the same name, so CreateDirectoryW starts from nothing.
TempDir::TempDir() {
  static int serial = 0;
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  // Wine numbers processes afresh with each server: the tick count keeps a folder that an
  // earlier, failed run could not remove (a dangling link in it, say) from being taken again.
  path_ = std::wstring(base) + L"vantrel-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++serial);
  RemoveTree(path_);
  EXPECT_TRUE(CreateDirectoryW(path_.c_str(), nullptr)) << Utf8(path_);
}

TempDir::~TempDir() {
  RemoveTree(path_);
}

// GetProcessMemoryInfo needs these access rights. Byte counts become MiB; for example, 52428800
// bytes gives 50.0.
std::optional<ProcessMemory> MemoryOf(DWORD processId) {
  constexpr double kMiB = 1024.0 * 1024.0;
  Handle process(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, processId));
  PROCESS_MEMORY_COUNTERS counters{};
  if (!process || !GetProcessMemoryInfo(process.get(), &counters, sizeof counters))
    return std::nullopt;
  return ProcessMemory{static_cast<double>(counters.WorkingSetSize) / kMiB,
                       static_cast<double>(counters.PeakWorkingSetSize) / kMiB};
}

// Names longer than 255 characters are cut; a window that is gone gives an empty string.
std::wstring ClassName(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

// nullopt, not an empty string, when either send fails, which tells an unreachable window from an
// empty one. WM_GETTEXT returns the count without the terminator, so resizing to it drops the
// extra slot.
std::optional<std::wstring> WindowText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendWithTimeout(window, WM_GETTEXTLENGTH, 0, 0, &length))
    return std::nullopt;
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendWithTimeout(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                       &copied)) {
    return std::nullopt;
  }
  text.resize(copied);
  return text;
}

HWND Owner(HWND window) {
  return GetWindow(window, GW_OWNER);
}

// Posted, so a button that opens a modal box does not block the driver. lParam is the button's own
// handle, as a real click sends it.
void PressButton(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool WaitClosed(HWND window) {
  return WaitUntil([&] { return !IsWindow(window); });
}

// Every character goes down and up. A newline is sent as the Return key instead of a Unicode
// character. Everything goes in one SendInput batch, so other input cannot come between the
// characters.
void TypeText(std::wstring_view text) {
  std::vector<INPUT> inputs;
  for (wchar_t ch : text) {
    if (ch == L'\n') {
      inputs.push_back(KeyInput(VK_RETURN, false));
      inputs.push_back(KeyInput(VK_RETURN, true));
    } else {
      inputs.push_back(CharInput(ch, false));
      inputs.push_back(CharInput(ch, true));
    }
  }
  SendKeys(std::move(inputs));
}

// Modifiers go down Ctrl then Shift and come up in reverse order: PressKey('S', false, true) sends
// Ctrl down, S down, S up, Ctrl up.
void PressKey(WORD key, bool shift, bool ctrl) {
  std::vector<INPUT> inputs;
  if (ctrl)
    inputs.push_back(KeyInput(VK_CONTROL, false));
  if (shift)
    inputs.push_back(KeyInput(VK_SHIFT, false));
  inputs.push_back(KeyInput(key, false));
  inputs.push_back(KeyInput(key, true));
  if (shift)
    inputs.push_back(KeyInput(VK_SHIFT, true));
  if (ctrl)
    inputs.push_back(KeyInput(VK_CONTROL, true));
  SendKeys(std::move(inputs));
}

// The quoted path is the whole command line, so the program gets no arguments. The main window is
// a visible top-level window of the new process, not of dialog class, with a child of id
// kIdEditBox, polled for up to 20 s. If it never shows, the returned nullptr destroys `editor`,
// whose destructor ends the started process.
std::unique_ptr<Editor> Editor::Start() {
  const std::wstring& path = GetSettings().editorPath;
  std::unique_ptr<Editor> editor(new Editor);
  std::wstring commandLine = L"\"" + path + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &editor->info_)) {
    ADD_FAILURE() << "cannot start " << Utf8(path) << ": error " << GetLastError();
    return nullptr;
  }
  // The Handles now own the process and thread handles and close them with the Editor.
  editor->process_ = Handle(editor->info_.hProcess);
  editor->thread_ = Handle(editor->info_.hThread);
  DWORD pid = editor->info_.dwProcessId;
  bool shown = WaitUntil(
      [&] {
        for (HWND window : TopLevelWindowsOf(pid)) {
          HWND edit = GetDlgItem(window, vantrel::kIdEditBox);
          if (IsWindowVisible(window) && edit && ClassName(window) != L"#32770") {
            editor->window_ = window;
            editor->editBox_ = edit;
            return true;
          }
        }
        return false;
      },
      std::chrono::milliseconds(20000));
  if (!shown) {
    ADD_FAILURE() << "the editor's main window did not show";
    return nullptr;
  }
  // Kept for GetGUIThreadInfo, which needs the thread of the window, not of the process.
  editor->threadId_ = GetWindowThreadProcessId(editor->window_, nullptr);
  return editor;
}

Editor::~Editor() {
  // Only a process still running is ended, with exit code 1; it then waits up to 5 s for it to be
  // gone.
  if (Running()) {
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), 5000);
  }
}

// Posted with notification code 0 and no control handle, as a menu sends it; it returns before the
// command has run.
void Editor::Command(unsigned short id) const {
  Post(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void Editor::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
  EXPECT_TRUE(PostMessageW(window_, message, wParam, lParam)) << "PostMessage " << message;
}

std::optional<std::wstring> Editor::Text() const {
  return WindowText(editBox_);
}

// A failed read gives nullopt, which never equals `expected`, so polling goes on.
bool Editor::WaitText(std::wstring_view expected) const {
  return WaitUntil([&] { return Text() == expected; });
}

// SetForegroundWindow may be refused, so success is judged by polling the actual foreground
// window.
bool Editor::Activate() const {
  SetForegroundWindow(window_);
  return WaitUntil([&] { return GetForegroundWindow() == window_; });
}

// Focus in another process's thread is only visible through GetGUIThreadInfo; nullptr when that
// thread has no focus or the call fails.
HWND Editor::FocusedWindow() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(threadId_, &info))
    return nullptr;
  return info.hwndFocus;
}

bool Editor::WaitFocusOnEditBox() const {
  return WaitUntil([&] { return FocusedWindow() == editBox_; });
}

// WM_NULL does nothing, so the reply just shows that the thread took the message; false on a hang
// or after the two-second limit.
bool Editor::Sync() const {
  DWORD_PTR result = 0;
  return SendWithTimeout(window_, WM_NULL, 0, 0, &result);
}

bool Editor::WaitIdle(std::chrono::milliseconds timeout) const {
  // One send that waits, answered as soon as the editor's thread reads its messages again. No
  // polling: every poll is a call to the wineserver, which the busy editor needs as well.
  DWORD_PTR result = 0;
  // SMTO_NORMAL instead of SMTO_ABORTIFHUNG: a long busy editor looks hung and would otherwise
  // make the send give up at once.
  return SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL,
                             static_cast<UINT>(timeout.count()), &result) != 0;
}

bool Editor::Running() const {
  // False when there is no handle, and also once the process has ended, as its handle is then
  // signalled.
  return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> Editor::WaitExit(std::chrono::milliseconds timeout) const {
  // A timeout or a failed wait gives nullopt; only a process that has ended has an exit code to
  // read.
  if (WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD status = 0;
  GetExitCodeProcess(process_.get(), &status);
  return status;
}

HWND Editor::FindDialog(const std::function<bool(HWND)>& accept) const {
  for (HWND window : TopLevelWindowsOf(info_.dwProcessId)) {
    // The first match in enumeration order wins; #32770 is the class of system dialogs.
    if (IsWindowVisible(window) && ClassName(window) == L"#32770" && accept(window)) {
      return window;
    }
  }
  return nullptr;
}

HWND Editor::WaitDialog(const std::function<bool(HWND)>& accept) const {
  HWND found = nullptr;
  // The assignment inside the predicate keeps the dialog that ended the wait; nullptr after the
  // deadline.
  WaitUntil([&] { return (found = FindDialog(accept)) != nullptr; });
  return found;
}

std::optional<MessageBoxSeen> Editor::WaitMessageBox() const {
  HWND box = WaitDialog([&](HWND dialog) {
    HWND owner = Owner(dialog);
    // Unowned or owned by the main window, and holding the message text control, which rules out
    // the file dialog and the password prompt.
    return (owner == nullptr || owner == window_) && GetDlgItem(dialog, kMessageTextId);
  });
  if (!box)
    return std::nullopt;
  auto title = WindowText(box);
  auto text = WindowText(GetDlgItem(box, kMessageTextId));
  if (!title || !text)
    return std::nullopt;
  HWND iconControl = GetDlgItem(box, kMessageIconId);
  DWORD_PTR icon = 0;
  // An icon counts only when its control exists, is visible and answers STM_GETICON with a
  // non-null icon.
  const bool hasIcon = iconControl != nullptr && IsWindowVisible(iconControl) &&
                       SendWithTimeout(iconControl, STM_GETICON, 0, 0, &icon) && icon != 0;
  return MessageBoxSeen{box, *title, *text, hasIcon};
}

HWND Editor::WaitFileDialog() const {
  return WaitDialog(
      [&](HWND dialog) { return Owner(dialog) == window_ && GetDlgItem(dialog, kFileNameBoxId); });
}

HWND Editor::WaitPasswordPrompt() const {
  return WaitDialog([&](HWND dialog) {
    return Owner(dialog) == window_ && GetDlgItem(dialog, vantrel::kIdPasswordEntry);
  });
}

std::optional<std::wstring> FileNameField(HWND fileDialog) {
  return WindowText(GetDlgItem(fileDialog, kFileNameBoxId));
}

bool ChooseFile(HWND fileDialog, const std::wstring& path) {
  HWND box = GetDlgItem(fileDialog, kFileNameBoxId);
  // The file-name box is a combo box; its inner Edit gets the text when there is one, otherwise
  // the box itself.
  HWND field = FindWindowExW(box, nullptr, L"Edit", nullptr);
  DWORD_PTR result = 0;
  if (!SendWithTimeout(field ? field : box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()),
                       &result)) {
    return false;
  }
  // Returns true once the text is set, before the dialog has acted on IDOK.
  PressButton(fileDialog, IDOK);
  return true;
}

bool AnswerOverwritePrompt(const Editor& editor, HWND fileDialog, int button) {
  // Any shown dialog owned by the file dialog is taken as the prompt.
  HWND prompt = editor.WaitDialog([&](HWND dialog) { return Owner(dialog) == fileDialog; });
  if (!prompt)
    return false;
  PressButton(prompt, button);
  return WaitClosed(prompt);
}

bool TypePassword(HWND prompt, std::wstring_view password) {
  // SendInput goes to whatever window has the focus, so typing waits until the prompt is in front.
  if (!WaitUntil([&] { return GetForegroundWindow() == prompt; }))
    return false;
  TypeText(password);
  // The masked entry does not give its text to other processes; its length it does.
  HWND entry = GetDlgItem(prompt, vantrel::kIdPasswordEntry);
  DWORD_PTR length = 0;
  // Only the length can be checked, so a wrong character of the right count still passes.
  return WaitUntil([&] {
    return SendWithTimeout(entry, WM_GETTEXTLENGTH, 0, 0, &length) && length == password.size();
  });
}

bool EnterPassword(HWND prompt, std::wstring_view password) {
  if (!TypePassword(prompt, password))
    return false;
  // Enter only after the entry holds the whole password; success means the prompt has closed.
  PressKey(VK_RETURN);
  return WaitClosed(prompt);
}

}  // namespace e2e
