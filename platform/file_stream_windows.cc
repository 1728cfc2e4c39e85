#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/file_stream.h"
#include "platform/wide_text_windows.h"

namespace unzrp {
namespace {

// Both sides move data through a buffer of their own, so that the run's 4096-byte chunks do not
// each cost a system call.
constexpr std::size_t IO_BUFFER_BYTES = 1 << 16;

// The sharing that _wfopen gives: others may read and write the file while it is open, so
// opening never fails just because another program looks at the file.
constexpr DWORD SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE;

class WindowsInputFile final : public InputFile {
 public:
  WindowsInputFile(HANDLE file, FileId id) : file_(file), id_(id) {}
  ~WindowsInputFile() override { ::CloseHandle(file_); }
  WindowsInputFile(const WindowsInputFile&) = delete;
  WindowsInputFile& operator=(const WindowsInputFile&) = delete;

  FileId Id() const override { return id_; }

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
    if (::ReadFile(file_, buffer_.data(), static_cast<DWORD>(buffer_.size()), &got, nullptr) == 0 ||
        got == 0) {
      return false;
    }
    next_ = 0;
    end_ = got;
    return true;
  }

  HANDLE file_;
  FileId id_;
  std::array<std::byte, IO_BUFFER_BYTES> buffer_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

class WindowsOutputFile final : public OutputFile {
 public:
  explicit WindowsOutputFile(HANDLE file) : file_(file) {}
  ~WindowsOutputFile() override {
    if (file_ == INVALID_HANDLE_VALUE) return;
    try {
      Flush();
    } catch (const StreamError&) {  // the failure that unwinds past us has been raised already
    }
    ::CloseHandle(file_);
  }
  WindowsOutputFile(const WindowsOutputFile&) = delete;
  WindowsOutputFile& operator=(const WindowsOutputFile&) = delete;

  void WriteBytes(const std::byte* buffer, std::int64_t n) override {
    while (n > 0) {
      if (used_ == buffer_.size()) Flush();
      const std::size_t take = std::min(buffer_.size() - used_, static_cast<std::size_t>(n));
      std::memcpy(buffer_.data() + used_, buffer, take);
      used_ += take;
      buffer += take;
      n -= static_cast<std::int64_t>(take);
    }
  }

  void Close() override {
    Flush();
    const HANDLE file = file_;
    file_ = INVALID_HANDLE_VALUE;
    if (::CloseHandle(file) == 0) throw StreamError(WRITE_ERROR_MESSAGE);
  }

 private:
  void Flush() {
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

  HANDLE file_;
  std::array<std::byte, IO_BUFFER_BYTES> buffer_;
  std::size_t used_ = 0;
};

// Windows takes "/" as a separator too; turning every backslash into one makes a path mean the
// same whichever the folder and the entry's name were written with.
std::wstring WidePath(const std::string& path) {
  std::string forward = path;
  std::replace(forward.begin(), forward.end(), '\\', '/');
  return WideFromUtf8(forward);
}

// The volume and the file's index on it name one file, whatever name or hard link leads to it.
// A handle that cannot tell (a console, say) gives none.
std::optional<FileId> IdOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(file, &info) == 0) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                (std::uint64_t{info.nFileIndexHigh} << 32U) | info.nFileIndexLow};
}

}  // namespace

std::unique_ptr<InputFile> OpenForReading(const std::string& path) {
  const HANDLE file = ::CreateFileW(WidePath(path).c_str(), GENERIC_READ, SHARING, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  const std::optional<FileId> id = IdOf(file);
  if (!id) {
    ::CloseHandle(file);
    return nullptr;
  }
  return std::make_unique<WindowsInputFile>(file, *id);
}

std::unique_ptr<OutputFile> OpenForWriting(const std::string& path, std::optional<FileId> keep) {
  // OPEN_ALWAYS, not CREATE_ALWAYS: the file is cut only once it is known not to be `keep`.
  // A folder, a read-only file or a name the file system refuses cannot be opened.
  const HANDLE file = ::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, SHARING, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  const std::optional<FileId> id = keep ? IdOf(file) : std::nullopt;
  const bool usable = (!keep || (id && *id != *keep)) &&
                      (::GetFileType(file) != FILE_TYPE_DISK || ::SetEndOfFile(file) != 0);
  if (!usable) {
    ::CloseHandle(file);
    return nullptr;
  }
  return std::make_unique<WindowsOutputFile>(file);
}

}  // namespace unzrp
