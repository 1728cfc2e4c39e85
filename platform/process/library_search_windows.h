// Where the system looks for a DLL that this process, or a system DLL on its behalf (the common
// dialogs load several as they open), loads by name: System32 alone. Not the program's folder,
// which for a download is the Downloads folder, nor the working directory, where anyone can put
// a DLL of a system name to have it run inside the program. Called first thing at start-up,
// before anything loads one; the DLLs of the import table are on the list Windows always takes
// from System32.
#pragma once

#include <windows.h>

namespace unzrp {

inline void LoadLibrariesFromSystemOnly() {
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace unzrp
