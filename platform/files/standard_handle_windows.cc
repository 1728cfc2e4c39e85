#include "platform/files/standard_handle_windows.h"

#include "platform/files/system_reason_windows.h"

namespace unzrp {

CopiedStandardHandle CopyStandardHandle(DWORD which) {
  const HANDLE own = ::GetStdHandle(which);
  // A process started without the handle has null there, which GetLastError does not explain.
  if (own == nullptr) return {nullptr, SystemReason(ERROR_INVALID_HANDLE)};
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (own == INVALID_HANDLE_VALUE ||
      ::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &copy, 0, FALSE,
                        DUPLICATE_SAME_ACCESS) == 0) {
    return {nullptr, SystemReason(::GetLastError())};
  }
  return {OwnHandle(copy), {}};
}

}  // namespace unzrp
