#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/files/file_facts.h"
#include "platform/files/output_file_windows.h"
#include "platform/files/replacing_file.h"
#include "platform/text/wide_text_windows.h"

namespace unzrp {
namespace {

class WindowsReplacingFile final : public ReplacingFile {
 public:
  WindowsReplacingFile(HANDLE file, std::wstring temporary, std::wstring target)
      : output_(std::make_unique<WindowsOutputFile>(file)),
        temporary_(std::move(temporary)),
        target_(std::move(target)) {}
  ~WindowsReplacingFile() override {
    output_.reset();
    if (!replaced_) ::DeleteFileW(temporary_.c_str());
  }
  WindowsReplacingFile(const WindowsReplacingFile&) = delete;
  WindowsReplacingFile& operator=(const WindowsReplacingFile&) = delete;

  OutputStream& Output() override { return *output_; }

  bool AppendFile(const std::string& path, std::int64_t size,
                  const std::function<void(std::int64_t)>& copied) override {
    const HANDLE input =
        ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (input == INVALID_HANDLE_VALUE) return false;
    struct Closer {
      HANDLE handle;
      ~Closer() { ::CloseHandle(handle); }
    } const closer{input};
    std::vector<std::byte> buffer(std::size_t{1} << 17);
    for (std::int64_t remaining = size; remaining > 0;) {
      const auto want =
          static_cast<DWORD>(std::min(remaining, static_cast<std::int64_t>(buffer.size())));
      DWORD got = 0;
      if (::ReadFile(input, buffer.data(), want, &got, nullptr) == 0 || got == 0) {
        throw StreamError(READ_ERROR_MESSAGE);
      }
      output_->WriteBytes(buffer.data(), got);
      remaining -= got;
      copied(got);
    }
    return true;
  }

  void Replace() override {
    // An earlier file is replaced only by one that is on the disk: after a crash its name holds
    // the old bytes or the new, never a file whose data the system had not yet written.
    if (::GetFileAttributesW(target_.c_str()) != INVALID_FILE_ATTRIBUTES) output_->FlushToDisk();
    output_->Close();
    if (::MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
      throw StreamError(WRITE_ERROR_MESSAGE);
    }
    replaced_ = true;
  }

 private:
  std::unique_ptr<WindowsOutputFile> output_;
  std::wstring temporary_;
  std::wstring target_;
  bool replaced_ = false;
};

}  // namespace

OpenedReplacement OpenReplacingFile(const std::string& path) {
  const std::filesystem::path target(WideFromUtf8(path));
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring temporary =
        (target.parent_path() / (L"." + target.filename().wstring() + L"." +
                                 std::to_wstring(random() % 1000000000) + L".tmp"))
            .wstring();
    const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      return {std::make_unique<WindowsReplacingFile>(file, temporary, target.wstring()), ""};
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return {nullptr, LastErrorText()};
}

}  // namespace unzrp
