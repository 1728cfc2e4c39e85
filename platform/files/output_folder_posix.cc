#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/files/open_beneath_posix.h"
#include "platform/files/output_file_posix.h"
#include "platform/files/output_folder.h"

namespace unzrp {
namespace {

std::string ReasonFor(int error) {
  if (error == EXDEV) return "leads out of the folder";
  if (error == ELOOP) return "goes through a link";
  return std::generic_category().message(error);
}

// Why the freshly opened file must not be written, or nothing; cuts it to zero length otherwise.
std::string Refusal(int fd, const WriteRules& rules) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return ReasonFor(errno);
  if (rules.keep && FileId{static_cast<std::uint64_t>(st.st_dev),
                           static_cast<std::uint64_t>(st.st_ino)} == *rules.keep) {
    return "is the pack being read";
  }
  const bool cut = !S_ISREG(st.st_mode) || st.st_size == 0 || ::ftruncate(fd, 0) == 0;
  if (!cut || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    return ReasonFor(errno);
  return {};
}

class PosixOutputFolder final : public OutputFolder {
 public:
  explicit PosixOutputFolder(int fd) : fd_(fd), beneath_(fd) {}
  ~PosixOutputFolder() override { ::close(fd_); }
  PosixOutputFolder(const PosixOutputFolder&) = delete;
  PosixOutputFolder& operator=(const PosixOutputFolder&) = delete;

  OpenedFile OpenForWriting(std::string_view path, const WriteRules& rules) override {
    if (rules.makeFolders && beneath_.MakeParents(path) != 0) return {nullptr, ReasonFor(errno)};
    // Not O_TRUNC: the file is cut only once it is known not to be the pack. O_NONBLOCK makes a
    // FIFO without a reader a file that cannot be opened instead of a hang.
    const int fd = beneath_.Open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) return {nullptr, ReasonFor(errno)};
    const std::string reason = Refusal(fd, rules);
    if (!reason.empty()) {
      ::close(fd);
      return {nullptr, reason};
    }
    return {std::make_unique<PosixOutputFile>(fd), {}};
  }

 private:
  int fd_;
  Beneath beneath_;
};

}  // namespace

std::unique_ptr<OutputFolder> OpenOutputFolder(const std::string& path) {
  // O_PATH: a folder that may be written to but not listed is still a folder to write into.
  const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixOutputFolder>(fd);
}

}  // namespace unzrp
