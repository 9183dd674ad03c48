/*
 * Starts the editor: OLE for the window thread, the program folder, then the main window, shown,
 * with its message loop's result as the exit code. If the window cannot be created, a task-modal
 * box gives the system's reason and the program returns -1.
 */
#include <windows.h>
#include <ole2.h>

#include <string>

#include "editor/main_window.h"
#include "editor/messages.h"
#include "editor/startup.h"
#include "win32/system_error.h"
#include "win32/wide_text.h"

namespace {

// OLE for the window thread, for the whole run of the program.
class OleSession {
 public:
  OleSession() : initialized_(SUCCEEDED(OleInitialize(nullptr))) {}
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;
  ~OleSession() {
    if (initialized_) {
      OleUninitialize();
    }
  }

 private:
  bool initialized_;
};

void ShowStartupError(DWORD error) {
  const std::wstring text = vantrel::Utf8ToWide(std::string(vantrel::messages::kStartupFailed) +
                                                vantrel::SystemErrorText(error));
  const std::wstring title = vantrel::Utf8ToWide(vantrel::messages::kStartupFailedTitle);
  MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // Declared before the window, so OLE is uninitialized only after the window object has been
  // destroyed.
  const OleSession ole;
  vantrel::EnterProgramFolder();
  const auto window = vantrel::MainWindow::Create(instance);
  if (!window) {
    ShowStartupError(GetLastError());
    return -1;
  }
  window->Show();
  return window->RunMessageLoop();
}
