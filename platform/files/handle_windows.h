// The one owner of an open handle on Windows: it closes what it holds, once, whatever way the
// scope is left. A handle that failed to open is held as null, whichever of the two values that
// mean "none" the call gave.
#pragma once

#include <windows.h>

#include <memory>

namespace unzrp {

struct HandleClose {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleClose>;

// Takes over what CreateFileW and its like return: INVALID_HANDLE_VALUE becomes null.
inline Handle OwnHandle(HANDLE handle) {
  return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

}  // namespace unzrp
