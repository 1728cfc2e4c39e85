#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/files/file_id_windows.h"
#include "platform/files/file_stream.h"
#include "platform/files/handle_windows.h"
#include "platform/files/path_rules_windows.h"
#include "platform/files/standard_handle_windows.h"
#include "platform/files/system_reason_windows.h"
#include "platform/files/zone_mark_windows.h"

namespace unzrp {
namespace {

// The pack is read through a buffer of its own, so that the run's 4096-byte chunks do not each
// cost a system call.
constexpr std::size_t IO_BUFFER_BYTES = 1 << 16;

// The sharing that _wfopen gives: others may read and write the file while it is open, so
// opening never fails just because another program looks at the file.
constexpr DWORD SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE;

class WindowsInputFile final : public InputFile {
 public:
  WindowsInputFile(Handle file, FileId id, std::wstring longPath)
      : file_(std::move(file)),
        id_(id),
        longPath_(std::move(longPath)),
        zoneMark_(FindZoneMark(longPath_)) {}
  // Standard input, which has no path to tell its zone by: what is written from it is marked
  // with none.
  WindowsInputFile(Handle file, FileId id) : file_(std::move(file)), id_(id) {}

  FileId Id() const override { return id_; }
  // The zone of the pack's path is asked for only here, when something is to be marked: the
  // system's zones are a library of their own, slow to load.
  std::string ZoneMark() const override {
    if (longPath_.empty()) return {};
    return ZoneMarkToGive(zoneMark_, zoneMark_.found == FoundZoneMark::Found::NONE
                                         ? ZoneOfPath(longPath_)
                                         : std::nullopt);
  }

  std::size_t ReadSome(std::byte* buffer, std::size_t capacity) override {
    if (next_ == end_ && !Refill()) return 0;
    const std::size_t n = std::min(capacity, end_ - next_);
    std::memcpy(buffer, buffer_.data() + next_, n);
    next_ += n;
    return n;
  }

 private:
  bool Refill() {
    DWORD got = 0;
    if (::ReadFile(file_.get(), buffer_.data(), static_cast<DWORD>(buffer_.size()), &got,
                   nullptr) == 0 ||
        got == 0) {
      return false;
    }
    next_ = 0;
    end_ = got;
    return true;
  }

  Handle file_;
  FileId id_;
  std::wstring longPath_;
  FoundZoneMark zoneMark_;  // the stream, read when the pack was opened
  std::array<std::byte, IO_BUFFER_BYTES> buffer_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

}  // namespace

OpenedInput OpenForReading(const std::string& path) {
  // The \\?\ form reaches a pack at any length; a device (a serial port, the console) is no
  // pack, and reading one could wait for ever.
  const std::wstring longPath = LongPathOf(path);
  if (longPath.empty()) return {nullptr, SystemReason(::GetLastError())};
  Handle file = OwnHandle(::CreateFileW(longPath.c_str(), GENERIC_READ, SHARING, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {nullptr, SystemReason(::GetLastError())};
  if (::GetFileType(file.get()) != FILE_TYPE_DISK)
    return {nullptr, SystemReason(ERROR_BAD_FILE_TYPE)};
  const std::optional<FileId> id = IdOf(file.get());
  if (!id) return {nullptr, SystemReason(::GetLastError())};
  return {std::make_unique<WindowsInputFile>(std::move(file), *id, longPath), {}};
}

OpenedInput OpenStandardInput() {
  // A pipe or a console has no id on a volume, and is no file the run could write over.
  CopiedStandardHandle input = CopyStandardHandle(STD_INPUT_HANDLE);
  if (!input.handle) return {nullptr, std::move(input.reason)};
  const std::optional<FileId> id =
      ::GetFileType(input.handle.get()) == FILE_TYPE_DISK ? IdOf(input.handle.get()) : std::nullopt;
  return {std::make_unique<WindowsInputFile>(std::move(input.handle), id.value_or(FileId{})), {}};
}

}  // namespace unzrp
