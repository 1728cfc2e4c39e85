#include "platform/files/output_file_windows.h"
#include "platform/files/standard_handle_windows.h"
#include "platform/files/standard_output.h"

namespace unzrp {

OpenedOutput OpenStandardOutput() {
  // Closing the stream tells whether its last bytes were taken. WriteFile takes the bytes as they
  // are.
  CopiedStandardHandle output = CopyStandardHandle(STD_OUTPUT_HANDLE);
  if (!output.handle) return {nullptr, std::move(output.reason)};
  return {std::make_unique<WindowsOutputFile>(std::move(output.handle)), {}};
}

}  // namespace unzrp
