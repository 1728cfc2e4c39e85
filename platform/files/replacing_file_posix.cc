#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <random>

#include "platform/files/file_facts.h"
#include "platform/files/output_file_posix.h"
#include "platform/files/replacing_file.h"

namespace unzrp {
namespace {

// What one copy_file_range call is asked for: large enough to cost few calls, small enough to
// tell progress a few times a second.
constexpr std::int64_t COPY_PART_BYTES = std::int64_t{8} << 20;

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

class PosixReplacingFile final : public ReplacingFile {
 public:
  PosixReplacingFile(int fd, std::string temporary, std::string target)
      : fd_(fd),
        output_(std::make_unique<PosixOutputFile>(fd)),
        temporary_(std::move(temporary)),
        target_(std::move(target)) {}
  ~PosixReplacingFile() override {
    output_.reset();
    if (!replaced_) ::unlink(temporary_.c_str());
  }
  PosixReplacingFile(const PosixReplacingFile&) = delete;
  PosixReplacingFile& operator=(const PosixReplacingFile&) = delete;

  // A file of the POSIX layer, so that a pack file's CopyTo writes into it from its own buffer.
  OutputStream& Output() override { return *output_; }

  bool AppendFile(const std::string& path, std::int64_t size,
                  const std::function<void(std::int64_t)>& copied) override {
    const ReadOnlyFile input(path);
    if (input.Fd() < 0) return false;
    output_->WriteThrough(nullptr, 0);  // what Output() holds lands first
    std::int64_t remaining = size;
    while (remaining > 0 && byKernel_) {
      const auto part = static_cast<std::size_t>(std::min(remaining, COPY_PART_BYTES));
      const ssize_t put = ::copy_file_range(input.Fd(), nullptr, fd_, nullptr, part, 0);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0 && remaining == size &&
          (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
           errno == EBADF)) {
        byKernel_ = false;  // not between these files: copied through a buffer from now on
        break;
      }
      if (put < 0) throw StreamError(errno == EIO ? READ_ERROR_MESSAGE : WRITE_ERROR_MESSAGE);
      if (put == 0) throw StreamError(READ_ERROR_MESSAGE);
      remaining -= put;
      copied(put);
    }
    if (remaining > 0) CopyThroughBuffer(input, remaining, copied);
    return true;
  }

  void Replace() override {
    // An earlier file is replaced only by one that is on the disk: after a crash its name holds
    // the old bytes or the new, never a file whose data the system had not yet written.
    output_->WriteThrough(nullptr, 0);
    if (::access(target_.c_str(), F_OK) == 0 && ::fsync(fd_) != 0) {
      throw StreamError(WRITE_ERROR_MESSAGE);
    }
    output_->Close();
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw StreamError(WRITE_ERROR_MESSAGE);
    replaced_ = true;
  }

 private:
  void CopyThroughBuffer(const ReadOnlyFile& input, std::int64_t size,
                         const std::function<void(std::int64_t)>& copied) {
    std::array<std::byte, IO_BUFFER_BYTES> buffer;  // always read into before it is written
    for (std::int64_t remaining = size; remaining > 0;) {
      const auto want =
          static_cast<std::size_t>(std::min(remaining, static_cast<std::int64_t>(buffer.size())));
      const ssize_t got = ::read(input.Fd(), buffer.data(), want);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) throw StreamError(READ_ERROR_MESSAGE);
      output_->WriteThrough(buffer.data(), static_cast<std::size_t>(got));
      remaining -= got;
      copied(got);
    }
  }

  int fd_;  // Output()'s, which closes it
  std::unique_ptr<PosixOutputFile> output_;
  bool byKernel_ = true;
  std::string temporary_;
  std::string target_;
  bool replaced_ = false;
};

}  // namespace

OpenedReplacement OpenReplacingFile(const std::string& path) {
  const std::filesystem::path target(path);
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Hidden, beside the target: the rename then never crosses file systems.
    std::string name = ".";  // built up in steps: GCC 12 misreads "." + string as overlapping
    name += target.filename().string();
    name += '.';
    name += std::to_string(random() % 1000000000);
    name += ".tmp";
    const std::string temporary = (target.parent_path() / name).string();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return {std::make_unique<PosixReplacingFile>(fd, temporary, path), ""};
    if (errno != EEXIST) break;
  }
  return {nullptr, LastErrorText()};
}

}  // namespace unzrp
