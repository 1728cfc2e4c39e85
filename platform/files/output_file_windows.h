// A file being written, on Windows: an OutputStream over a handle, with a buffer of its own so
// that the run's 4096-byte chunks do not each cost a system call.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "pack/stream.h"
#include "platform/files/handle_windows.h"

namespace unzrp {

class WindowsOutputFile final : public OutputStream {
 public:
  explicit WindowsOutputFile(Handle file);
  ~WindowsOutputFile() override;
  WindowsOutputFile(const WindowsOutputFile&) = delete;
  WindowsOutputFile& operator=(const WindowsOutputFile&) = delete;

  void WriteBytes(const std::byte* buffer, std::int64_t n) override;
  void Close() override;

  // Hands the buffered bytes to the system.
  void Flush();

  // Hands the buffered bytes to the system and returns once it has written them to the disk.
  void FlushToDisk();

 private:
  Handle file_;
  std::array<std::byte, std::size_t{1} << 16> buffer_;
  std::size_t used_ = 0;
};

}  // namespace unzrp
