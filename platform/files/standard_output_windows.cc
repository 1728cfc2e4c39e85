#include "platform/files/output_file_windows.h"
#include "platform/files/standard_output.h"
#include "platform/files/system_reason_windows.h"

namespace unzrp {

OpenedOutput OpenStandardOutput() {
  // A copy, so that closing the stream, which tells whether its last bytes were taken, leaves
  // the process's own handle to the rest of it. WriteFile takes the bytes as they are.
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr) return {nullptr, SystemReason(ERROR_INVALID_HANDLE)};
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (output == INVALID_HANDLE_VALUE ||
      ::DuplicateHandle(::GetCurrentProcess(), output, ::GetCurrentProcess(), &copy, 0, FALSE,
                        DUPLICATE_SAME_ACCESS) == 0) {
    return {nullptr, SystemReason(::GetLastError())};
  }
  return {std::make_unique<WindowsOutputFile>(Handle(copy)), {}};
}

}  // namespace unzrp
