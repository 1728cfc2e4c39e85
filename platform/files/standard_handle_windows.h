// A copy of one of the process's standard handles, so that closing a stream made on it leaves
// the process's own handle, and whatever else is to come through it, as it was.
#pragma once

#include <windows.h>

#include <string>

#include "platform/files/handle_windows.h"

namespace unzrp {

struct CopiedStandardHandle {
  Handle handle;       // null when there is none to copy
  std::string reason;  // why, then
};

// `which` is STD_INPUT_HANDLE or STD_OUTPUT_HANDLE.
CopiedStandardHandle CopyStandardHandle(DWORD which);

}  // namespace unzrp
