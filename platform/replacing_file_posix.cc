#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/replacing_file.h"

namespace unzrp {
namespace {

constexpr std::size_t BUFFER_BYTES = 1 << 17;

std::string ErrnoText() { return std::generic_category().message(errno); }

class PosixReplacingFile final : public ReplacingFile {
 public:
  PosixReplacingFile(int fd, std::string temporary, std::string target)
      : fd_(fd),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        buffer_(new std::array<std::byte, BUFFER_BYTES>) {}  // NOLINT: no need to zero it
  ~PosixReplacingFile() override {
    if (fd_ >= 0) ::close(fd_);
    if (!replaced_) ::unlink(temporary_.c_str());
  }
  PosixReplacingFile(const PosixReplacingFile&) = delete;
  PosixReplacingFile& operator=(const PosixReplacingFile&) = delete;

  void WriteBytes(const std::byte* bytes, std::int64_t n) override {
    if (n <= 0) return;
    auto count = static_cast<std::size_t>(n);
    if (used_ + count > BUFFER_BYTES) {
      // Fill the buffer first, so that writes keep their size; what still fills a buffer of
      // its own goes to the system straight from where it is.
      const std::size_t take = BUFFER_BYTES - used_;
      std::memcpy(buffer_->data() + used_, bytes, take);
      used_ = BUFFER_BYTES;
      Flush();
      bytes += take;
      count -= take;
      const std::size_t whole = count - count % BUFFER_BYTES;
      Put(bytes, whole);
      bytes += whole;
      count -= whole;
    }
    std::memcpy(buffer_->data() + used_, bytes, count);
    used_ += count;
  }

  void Close() override {
    Flush();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) throw StreamError(ErrnoText());
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw StreamError(ErrnoText());
    replaced_ = true;
  }

 private:
  void Flush() {
    Put(buffer_->data(), used_);
    used_ = 0;
  }

  void Put(const std::byte* bytes, std::size_t count) const {
    while (count > 0) {
      const ssize_t put = ::write(fd_, bytes, count);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) throw StreamError(ErrnoText());
      if (put == 0) throw StreamError(WRITE_ERROR_MESSAGE);
      bytes += put;
      count -= static_cast<std::size_t>(put);
    }
  }

  int fd_;
  std::string temporary_;
  std::string target_;
  std::unique_ptr<std::array<std::byte, BUFFER_BYTES>> buffer_;
  std::size_t used_ = 0;
  bool replaced_ = false;
};

}  // namespace

OpenedReplacement OpenReplacingFile(const std::string& path) {
  const std::filesystem::path target(path);
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Hidden, beside the target: the rename then never crosses file systems.
    const std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + "." +
                                 std::to_string(random() % 1000000000) + ".tmp"))
            .string();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return {std::make_unique<PosixReplacingFile>(fd, temporary, path), ""};
    if (errno != EEXIST) return {nullptr, ErrnoText()};
  }
  return {nullptr, ErrnoText()};
}

}  // namespace unzrp
