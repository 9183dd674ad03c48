#pragma once

// The conversions and error texts moved to win32/; this name stays for includes not yet changed.
#include "win32/system_error.h"
#include "win32/wide_text.h"
