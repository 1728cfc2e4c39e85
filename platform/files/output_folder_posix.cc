#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/files/kernel_file_system_posix.h"
#include "platform/files/open_beneath_posix.h"
#include "platform/files/output_file_posix.h"
#include "platform/files/output_folder.h"
#include "platform/files/reopen_posix.h"

namespace unzrp {
namespace {

constexpr const char* KERNEL_FILE_REFUSAL =
    "is on one of the kernel's own file systems (procfs, sysfs or the like), never written";

OpenedFile Failure(int error) {
  if (error == EXDEV) return {nullptr, "leads out of the folder"};
  if (error == ELOOP) return {nullptr, "goes through a link"};
  if (error == EISDIR) return {nullptr, "names a folder, not a file"};
  return {nullptr, std::generic_category().message(error), error == ENOENT};
}

// Why the file that `st` describes must not be written, or nothing.
std::string Refusal(const struct stat& st, const WriteRules& rules) {
  if (rules.keep && FileId{static_cast<std::uint64_t>(st.st_dev),
                           static_cast<std::uint64_t>(st.st_ino)} == *rules.keep) {
    return "is the pack being read";
  }
  // Only a walk, which follows no link, finds one here.
  if (S_ISLNK(st.st_mode)) return "goes through a link";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  if (st.st_nlink > 1) return "has other names; writing it would change them too";
  // No write permission bit at all: read-only for root too, who could open it for writing.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return "is read-only";
  return {};
}

class PosixOutputFolder final : public OutputFolder {
 public:
  explicit PosixOutputFolder(int fd) : fd_(fd), beneath_(fd) {}
  ~PosixOutputFolder() override { ::close(fd_); }
  PosixOutputFolder(const PosixOutputFolder&) = delete;
  PosixOutputFolder& operator=(const PosixOutputFolder&) = delete;

  OpenedFile OpenForWriting(std::string_view path, const WriteRules& rules) override {
    if (rules.makeFolders && beneath_.MakeParents(path) != 0) return Failure(errno);
    // O_EXCL: the call makes a new regular file or fails, and never opens what is already there,
    // whatever took the name a moment before (a FIFO, a device, a link, another name of a file
    // elsewhere). Looking first and creating after would leave that moment open. A new file is
    // nobody else's and not the pack, so there is nothing to examine.
    const int created = beneath_.Open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (created >= 0) {
      // A kernel file system that lets a file be made (efivarfs) acts on its first write. Where
      // the system cannot tell, the file is the new one just made, and is written.
      Descriptor made(created);
      if (OnKernelFileSystem(created).kernel) return {nullptr, KERNEL_FILE_REFUSAL};
      return {std::make_unique<PosixOutputFile>(made.Release()), {}};
    }
    if (errno != EEXIST) return Failure(errno);
    return OpenExisting(path, rules);
  }

 private:
  // Examined through a descriptor that opens nothing (O_PATH), so that what must not be written
  // is never opened for writing; then that very file is opened again through the descriptor
  // (platform/files/reopen_posix.h), whatever has taken its name meanwhile. Where /proc is not
  // mounted the name is opened again instead, without blocking (a FIFO that took its place) or
  // becoming the controlling terminal, and written only if it still leads to the file examined.
  // Not O_TRUNC: the file is cut only once it is known.
  OpenedFile OpenExisting(std::string_view path, const WriteRules& rules) const {
    const Descriptor found(beneath_.Open(path, O_PATH, 0));
    struct stat examined {};
    if (found.Get() < 0 && errno == ENOENT) return OpenThroughLink(path, rules);
    if (found.Get() < 0 || ::fstat(found.Get(), &examined) != 0) return Failure(errno);
    if (std::string refusal = Refusal(examined, rules); !refusal.empty()) {
      return {nullptr, std::move(refusal)};
    }
    const Reopened reopened = ReopenExamined(found.Get(), O_WRONLY | O_NOCTTY);
    if (reopened.fd >= 0) {
      Descriptor opened(reopened.fd);
      return Prepared(opened, examined, rules);
    }
    if (!reopened.noProc) return Failure(reopened.error);
    Descriptor opened(beneath_.Open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY, 0));
    struct stat st {};
    if (opened.Get() < 0 || ::fstat(opened.Get(), &st) != 0) return Failure(errno);
    if (st.st_dev != examined.st_dev || st.st_ino != examined.st_ino) {
      return {nullptr, "was replaced while it was opened"};
    }
    return Prepared(opened, st, rules);
  }

  // The name is there but leads to no file: a link that stays inside the folder, to a file that
  // does not exist yet. Mode "wb" makes that file; it is made here exclusively, where the link
  // leads, without opening the link's name, which something else may have taken meanwhile. The
  // new file is nobody else's and not the pack.
  OpenedFile OpenThroughLink(std::string_view path, const WriteRules& /*rules*/) const {
    Descriptor made(beneath_.CreateLinkTarget(path, O_WRONLY | O_NOCTTY, 0666));
    if (made.Get() < 0) {
      return errno == EEXIST ? OpenedFile{nullptr, "was replaced while it was opened"}
                             : Failure(errno);
    }
    if (OnKernelFileSystem(made.Get()).kernel) return {nullptr, KERNEL_FILE_REFUSAL};
    return {std::make_unique<PosixOutputFile>(made.Release()), {}};
  }

  // The opened file, which `st` describes, made ready to be written: refused as Refusal says, or
  // made blocking again, stripped of its privileges and cut to zero length, in that order, so
  // that a file is cut only once nothing else can fail.
  static OpenedFile Prepared(Descriptor& opened, const struct stat& st, const WriteRules& rules) {
    if (std::string refusal = Refusal(st, rules); !refusal.empty()) {
      return {nullptr, std::move(refusal)};
    }
    const int fd = opened.Get();
    // Judged on the file opened, whatever mount the path went through.
    if (const FileSystemAnswer answer = OnKernelFileSystem(fd);
        answer.error != 0 || answer.kernel) {
      return answer.error != 0 ? Failure(answer.error) : OpenedFile{nullptr, KERNEL_FILE_REFUSAL};
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 ||
        ((flags & O_NONBLOCK) != 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)) {
      return Failure(errno);
    }
    // Root keeps these bits when it writes a file: cleared first, a set-user-ID program never
    // runs with the pack's bytes, not even those written before a failure.
    constexpr mode_t PRIVILEGES = S_ISUID | S_ISGID;
    if ((st.st_mode & PRIVILEGES) != 0 && ::fchmod(fd, st.st_mode & 07777 & ~PRIVILEGES) != 0) {
      return Failure(errno);
    }
    if (st.st_size != 0 && ::ftruncate(fd, 0) != 0) return Failure(errno);
    return {std::make_unique<PosixOutputFile>(opened.Release()), {}};
  }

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
