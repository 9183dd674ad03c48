#pragma once

#include <windows.h>

#include <string>

namespace vantrel {

// The system's explanation of a Win32 error code in UTF-8, worded to follow a colon in a longer
// message: without the trailing line break or full stop. "系统错误 N" when the system has none.
std::string SystemErrorText(DWORD error);

}  // namespace vantrel
