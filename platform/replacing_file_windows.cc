/*
 * Writes a file under a temporary name beside its target and moves it over the target once all
 * bytes are written, so a failure before the move leaves an existing target as it was.
 * OpenReplacingFile creates the temporary file and passes its handle to the returned object.
 * Written bytes gather in a buffer until Close, which must be called, flushes them and makes the
 * move; without that the destructor deletes the temporary file.
 */
#include <windows.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/file_facts.h"
#include "platform/replacing_file.h"
#include "platform/wide_text_windows.h"

namespace unzrp {
namespace {

constexpr std::size_t BUFFER_BYTES = 1 << 17;

class WindowsReplacingFile final : public ReplacingFile {
 public:
  WindowsReplacingFile(HANDLE file, std::wstring temporary, std::wstring target)
      : file_(file), temporary_(std::move(temporary)), target_(std::move(target)) {}
  ~WindowsReplacingFile() override {
    // The handle goes first: it was opened with share mode 0, so the file cannot be deleted while
    // it is open.
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
    if (!replaced_) ::DeleteFileW(temporary_.c_str());
  }
  WindowsReplacingFile(const WindowsReplacingFile&) = delete;
  WindowsReplacingFile& operator=(const WindowsReplacingFile&) = delete;

  void WriteBytes(const std::byte* bytes, std::int64_t n) override {
    while (n > 0) {
      if (used_ == buffer_.size()) Flush();
      const std::size_t take = std::min(buffer_.size() - used_, static_cast<std::size_t>(n));
      std::memcpy(buffer_.data() + used_, bytes, take);
      used_ += take;
      bytes += take;
      n -= static_cast<std::int64_t>(take);
    }
  }

  void Close() override {
    Flush();
    const HANDLE file = file_;
    // Cleared before the result is checked, so the destructor does not close the same handle again
    // when this throws.
    file_ = INVALID_HANDLE_VALUE;
    if (::CloseHandle(file) == 0) throw StreamError(LastErrorText());
    if (::MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
      throw StreamError(LastErrorText());
    }
    replaced_ = true;
  }

 private:
  void Flush() {
    std::size_t done = 0;
    // One call may take only part of the bytes, so the rest is offered again from `done`.
    while (done < used_) {
      DWORD put = 0;
      if (::WriteFile(file_, buffer_.data() + done, static_cast<DWORD>(used_ - done), &put,
                      nullptr) == 0) {
        throw StreamError(LastErrorText());
      }
      if (put == 0) throw StreamError(WRITE_ERROR_MESSAGE);
      done += put;
    }
    used_ = 0;
  }

  HANDLE file_;
  std::wstring temporary_;
  std::wstring target_;
  std::array<std::byte, BUFFER_BYTES> buffer_{};
  std::size_t used_ = 0;
  bool replaced_ = false;
};

}  // namespace

OpenedReplacement OpenReplacingFile(const std::string& path) {
  const std::wstring target = WideFromUtf8(path);
  const std::filesystem::path targetPath(target);
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    // In the target's own folder, so the move stays on one volume: out/A.TXT may get
    // out/.A.TXT.52814.tmp.
    const std::wstring temporary =
        (targetPath.parent_path() / (L"." + targetPath.filename().wstring() + L"." +
                                     std::to_wstring(random() % 1000000000) + L".tmp"))
            .wstring();
    const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      return {std::make_unique<WindowsReplacingFile>(file, temporary, target), ""};
    }
    // Only a name already taken is worth another random number; other errors end the attempts at
    // once.
    if (::GetLastError() != ERROR_FILE_EXISTS) return {nullptr, LastErrorText()};
  }
  return {nullptr, LastErrorText()};
}

}  // namespace unzrp
