#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/files/descriptor_posix.h"
#include "platform/files/kernel_file_system_posix.h"
#include "platform/files/open_beneath_posix.h"
#include "platform/files/output_file_posix.h"
#include "platform/files/output_folder.h"
#include "platform/files/reopen_posix.h"
#include "platform/files/system_reason_posix.h"

namespace unzrp {
namespace {

// What the errors Beneath answers with say of the path; any other is the system's.
OpenedFile Failure(int error) {
  if (error == EXDEV) return Refused(WriteRefusal::LEADS_OUT);
  if (error == ELOOP) return Refused(WriteRefusal::THROUGH_LINK);
  if (error == EISDIR) return Refused(WriteRefusal::NAMES_A_FOLDER);
  return Unopened(SystemReason(error), error == ENOENT);
}

// Whether the file that `st` describes, on a kernel file system or not, may be written. Only a
// walk, which follows no link, finds a link here.
WriteRefusal Judged(const struct stat& st, bool kernel, const WriteRules& rules) {
  return JudgeExisting(
      {.id = FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
       .link = S_ISLNK(st.st_mode),
       .regular = S_ISREG(st.st_mode),
       .links = static_cast<std::uint64_t>(st.st_nlink),
       .writable = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0,
       .kernel = kernel},
      rules.keep);
}

ExaminedFile Examined(const OpenedFile& failure) {
  return {false, false, failure.reason, failure.refusal};
}

// The file made: written, unless the file system is the kernel's own that lets a file be made
// (efivarfs, which acts on its first write). Where the system cannot tell, it is the new file
// just made, and is written.
OpenedFile Made(Descriptor made) {
  if (OnKernelFileSystem(made.Get()).kernel) return Refused(WriteRefusal::KERNEL_FILE);
  return {std::make_unique<PosixOutputFile>(std::move(made)), {}};
}

class PosixOutputFolder final : public OutputFolder {
 public:
  explicit PosixOutputFolder(Descriptor fd) : fd_(std::move(fd)), beneath_(fd_.Get()) {}

  OpenedFile OpenForWriting(std::string_view path, const WriteRules& rules) override {
    if (rules.makeFolders) {
      const int made = beneath_.MakeParents(path);
      if (made == Beneath::ON_KERNEL_FILE_SYSTEM) return Refused(WriteRefusal::KERNEL_FILE);
      if (made != 0) return Failure(errno);
    }
    // O_EXCL: the call makes a new regular file or fails, and never opens what is already there,
    // whatever took the name a moment before (a FIFO, a device, a link, another name of a file
    // elsewhere). Looking first and creating after would leave that moment open. A new file is
    // nobody else's and not the pack, so there is nothing to examine.
    const int created = beneath_.Open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (created >= 0) return Made(Descriptor(created));
    if (errno != EEXIST) return Failure(errno);
    if (rules.keepExisting) return Refused(WriteRefusal::KEPT_EXISTING);
    return OpenExisting(path, rules);
  }

  ExaminedFile Examine(std::string_view path, const WriteRules& rules) override {
    const Descriptor found(beneath_.Open(path, O_PATH, 0));
    struct stat st {};
    if (found.Get() >= 0 && ::fstat(found.Get(), &st) == 0) {
      const FileSystemAnswer system = OnKernelFileSystem(found.Get());
      if (system.error != 0) return Examined(Failure(system.error));
      const WriteRefusal refusal =
          rules.keepExisting ? WriteRefusal::KEPT_EXISTING : Judged(st, system.kernel, rules);
      return {true, S_ISREG(st.st_mode), std::string(RefusalWords(refusal)), refusal};
    }
    if (found.Get() >= 0 || errno != ENOENT) return Examined(Failure(errno));
    // Nothing there, or a link inside the folder to nothing yet: the file would be made, where
    // its folder is there or would be made.
    const std::size_t slash = path.rfind('/');
    if (rules.makeFolders || slash == std::string_view::npos) return {};
    const Descriptor folder(beneath_.Open(path.substr(0, slash), O_PATH | O_DIRECTORY, 0));
    if (folder.Get() < 0) return Examined(Failure(errno));
    return {};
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
    if (!found.Valid() && errno == ENOENT) return OpenThroughLink(path);
    if (!found.Valid() || ::fstat(found.Get(), &examined) != 0) return Failure(errno);
    // Judged on the file found, whatever mount the path went through.
    const FileSystemAnswer system = OnKernelFileSystem(found.Get());
    if (system.error != 0) return Failure(system.error);
    if (const WriteRefusal refusal = Judged(examined, system.kernel, rules);
        refusal != WriteRefusal::NONE) {
      return Refused(refusal);
    }
    const Reopened reopened = reopener_.Reopen(found, O_WRONLY | O_NOCTTY);
    if (reopened.fd >= 0) return Prepared(Descriptor(reopened.fd), examined);
    if (!reopened.noProc) return Failure(reopened.error);
    Descriptor opened(beneath_.Open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY, 0));
    struct stat st {};
    if (!opened.Valid() || ::fstat(opened.Get(), &st) != 0) return Failure(errno);
    if (st.st_dev != examined.st_dev || st.st_ino != examined.st_ino) {
      return Refused(WriteRefusal::REPLACED);
    }
    return Prepared(std::move(opened), st);
  }

  // The name is there but leads to no file: a link that stays inside the folder, to a file that
  // does not exist yet. Mode "wb" makes that file; it is made here exclusively, where the link
  // leads, without opening the link's name, which something else may have taken meanwhile. The
  // new file is nobody else's and not the pack.
  OpenedFile OpenThroughLink(std::string_view path) const {
    Descriptor made(beneath_.CreateLinkTarget(path, O_WRONLY | O_NOCTTY, 0666));
    if (!made.Valid()) return errno == EEXIST ? Refused(WriteRefusal::REPLACED) : Failure(errno);
    return Made(std::move(made));
  }

  // The opened file, which `st` describes and which was judged writable, made ready to be
  // written: made blocking again, stripped of its privileges and cut to zero length, in that
  // order, so that it is cut only once nothing else can fail.
  static OpenedFile Prepared(Descriptor opened, const struct stat& st) {
    const int fd = opened.Get();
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
    return {std::make_unique<PosixOutputFile>(std::move(opened)), {}};
  }

  Descriptor fd_;
  Beneath beneath_;
  Reopener reopener_;
};

}  // namespace

OpenedFolder OpenOutputFolder(const std::string& path) {
  // O_PATH: a folder that may be written to but not listed is still a folder to write into.
  Descriptor fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd.Valid()) return {nullptr, SystemReason(errno)};
  return {std::make_unique<PosixOutputFolder>(std::move(fd)), {}};
}

}  // namespace unzrp
