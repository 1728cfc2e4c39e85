#include "platform/files/output_file_windows.h"

#include <algorithm>
#include <cstring>

namespace unzrp {

WindowsOutputFile::WindowsOutputFile(HANDLE file) : file_(file) {}

WindowsOutputFile::~WindowsOutputFile() {
  if (file_ == INVALID_HANDLE_VALUE) return;
  // Not closed: a failure is unwinding past this file. What was handed to it still goes to the
  // system, so the file keeps every whole chunk before the failure; the failure being reported
  // is the first one, so a second is not.
  try {
    Flush();
  } catch (const StreamError&) {
  }
  ::CloseHandle(file_);
}

void WindowsOutputFile::WriteBytes(const std::byte* buffer, std::int64_t n) {
  while (n > 0) {
    if (used_ == buffer_.size()) Flush();
    const std::size_t take = std::min(buffer_.size() - used_, static_cast<std::size_t>(n));
    std::memcpy(buffer_.data() + used_, buffer, take);
    used_ += take;
    buffer += take;
    n -= static_cast<std::int64_t>(take);
  }
}

void WindowsOutputFile::Close() {
  Flush();
  const HANDLE file = file_;
  file_ = INVALID_HANDLE_VALUE;
  if (::CloseHandle(file) == 0) throw StreamError(WRITE_ERROR_MESSAGE);
}

void WindowsOutputFile::FlushToDisk() {
  Flush();
  if (::FlushFileBuffers(file_) == 0) throw StreamError(WRITE_ERROR_MESSAGE);
}

void WindowsOutputFile::Flush() {
  std::size_t done = 0;
  while (done < used_) {
    DWORD put = 0;
    if (::WriteFile(file_, buffer_.data() + done, static_cast<DWORD>(used_ - done), &put,
                    nullptr) == 0 ||
        put == 0) {
      // Keep what was not taken out of the buffer, so a later flush does not repeat bytes.
      std::memmove(buffer_.data(), buffer_.data() + done, used_ - done);
      used_ -= done;
      throw StreamError(WRITE_ERROR_MESSAGE);
    }
    done += put;
  }
  used_ = 0;
}

}  // namespace unzrp
