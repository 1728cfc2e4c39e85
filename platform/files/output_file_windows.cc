#include "platform/files/output_file_windows.h"

#include <algorithm>
#include <cstring>

#include "platform/files/system_reason_windows.h"

namespace unzrp {

namespace {

StreamError WriteFailure(DWORD error) {
  return StreamError(StreamFailure::WRITE, SystemReason(error));
}

}  // namespace

WindowsOutputFile::WindowsOutputFile(Handle file) : file_(std::move(file)) {}

WindowsOutputFile::~WindowsOutputFile() {
  if (!file_) return;
  // Not closed: a failure is unwinding past this file. What was handed to it still goes to the
  // system, so the file keeps every whole chunk before the failure; the failure being reported
  // is the first one, so a second is not.
  try {
    Flush();
  } catch (const StreamError&) {
  }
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
  if (::CloseHandle(file_.release()) == 0) throw WriteFailure(::GetLastError());
}

void WindowsOutputFile::FlushToDisk() {
  Flush();
  if (::FlushFileBuffers(file_.get()) == 0) throw WriteFailure(::GetLastError());
}

void WindowsOutputFile::Flush() {
  std::size_t done = 0;
  while (done < used_) {
    DWORD put = 0;
    const bool wrote = ::WriteFile(file_.get(), buffer_.data() + done,
                                   static_cast<DWORD>(used_ - done), &put, nullptr) != 0;
    if (!wrote || put == 0) {
      const DWORD error = wrote ? ERROR_DISK_FULL : ::GetLastError();
      // Keep what was not taken out of the buffer, so a later flush does not repeat bytes.
      std::memmove(buffer_.data(), buffer_.data() + done, used_ - done);
      used_ -= done;
      throw WriteFailure(error);
    }
    done += put;
  }
  used_ = 0;
}

}  // namespace unzrp
