// Files and folders opened by name relative to an open folder's handle, on Windows, through
// NtCreateFile: the name is looked up in that folder, whatever has since happened to the path that
// led to it. Every open carries a security quality of service of identification only, so that a
// link that leads to a pipe never lets the pipe's server act as the user.
#pragma once

#include <windows.h>

#include <string_view>

#include "platform/files/handle_windows.h"

namespace unzrp {

// How an open goes, in NtCreateFile's words (their own names here, as the SDKs differ on them).
enum class Disposition : ULONG { OPEN = 1, CREATE = 2, OPEN_IF = 3, OVERWRITE_IF = 5 };
enum class Kind { FOLDER, FILE, EITHER };

struct RelativeOpen {
  Handle handle;         // null when it failed
  DWORD error = 0;       // the Win32 error when it failed
  bool created = false;  // it did not exist, and was made
};

// `name` (one component, or a stream ":NAME" of `parent` itself) in the folder or file `parent`;
// a link or junction there is opened itself unless `follow`.
RelativeOpen OpenRelative(HANDLE parent, std::wstring_view name, ACCESS_MASK access, ULONG sharing,
                          Disposition disposition, Kind kind, bool follow);

// True for a link, a junction or another reparse point, as the handle tells.
bool IsReparsePoint(HANDLE handle);

}  // namespace unzrp
