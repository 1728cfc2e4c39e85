#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <optional>
#include <random>

#include "platform/files/descriptor_posix.h"
#include "platform/files/file_facts.h"
#include "platform/files/kept_attributes_posix.h"
#include "platform/files/output_file_posix.h"
#include "platform/files/reopen_posix.h"
#include "platform/files/replacing_file.h"
#include "platform/files/system_reason_posix.h"
#include "platform/files/temporary_name.h"

namespace unzrp {
namespace {

// What one write hands the system: the inputs are moved through a pipe in writes of this size
// that start at multiples of it in the pack. That measured faster than copy_file_range, whose
// writes start wherever an input's data does (9478 bytes into the pack for the first), and than
// a loop of reads and writes through a buffer of any size; larger writes measured slower
// (docs/performance.md).
constexpr std::size_t WRITE_BYTES = std::size_t{256} << 10;

constexpr std::array<int, 3> STOP_SIGNALS = {SIGINT, SIGTERM, SIGHUP};

constexpr int MOST_LINKS_FOLLOWED = 40;  // as the system itself follows at most
constexpr int NAME_ATTEMPTS = 100;

// The signals that ask the program to stop, held back while a replacement is written so that
// the program stops between two of its steps and never inside one: the temporary file is gone
// before the signal takes effect. No handler runs, so no state is shared with one. An ignored
// signal stays ignored (nohup): held back, it would wait as a request to stop. One the caller
// already held back stays its own business.
class HeldStopSignals {
 public:
  HeldStopSignals() {
    ::sigemptyset(&held_);
    for (const int signal : STOP_SIGNALS) {
      struct sigaction now {};
      if (::sigaction(signal, nullptr, &now) == 0 &&
          ((now.sa_flags & SA_SIGINFO) != 0 || now.sa_handler != SIG_IGN)) {
        ::sigaddset(&held_, signal);
      }
    }
    ::pthread_sigmask(SIG_BLOCK, &held_, &previous_);
    for (const int signal : STOP_SIGNALS) {
      if (::sigismember(&previous_, signal) == 1) ::sigdelset(&held_, signal);
    }
  }
  ~HeldStopSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  HeldStopSignals(const HeldStopSignals&) = delete;
  HeldStopSignals& operator=(const HeldStopSignals&) = delete;

  bool Pending() const {
    sigset_t pending;
    if (::sigpending(&pending) != 0) return false;
    return std::any_of(STOP_SIGNALS.begin(), STOP_SIGNALS.end(), [&](int signal) {
      return ::sigismember(&held_, signal) == 1 && ::sigismember(&pending, signal) == 1;
    });
  }

 private:
  sigset_t held_{};
  sigset_t previous_{};
};

// Whether the open file `fd` is still the regular file the walk examined.
bool IsExamined(int fd, const FileFacts& examined) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
         FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)} ==
             examined.id &&
         static_cast<std::int64_t>(st.st_size) == examined.size;
}

// The file `path` leads to through symbolic links: a link to a pack stays a link, and the pack it
// leads to is replaced. None when the links go round. Read link by link: only for a target that
// is not there yet, which the system cannot name.
std::optional<std::string> FollowLinks(std::string path) {
  for (int followed = 0; followed < MOST_LINKS_FOLLOWED; ++followed) {
    std::array<char, PATH_MAX> text{};
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    // Not a link, or nothing there yet: the file to write. Any other reason shows when it is
    // opened.
    if (n < 0) return path;
    std::string next = text.front() == '/' ? std::string() : path.substr(0, path.rfind('/') + 1);
    next.append(text.data(), static_cast<std::size_t>(n));
    path = std::move(next);
  }
  return std::nullopt;
}

// The path of the file `path` leads to, resolved by the system, so that a link the system would
// refuse to follow (one another user planted in a sticky folder) is refused here too: where it
// is there, the system's own name for it (its descriptor's entry in /proc); where nothing is
// there, the links read one by one. The system's reason when it cannot be resolved. The one way
// PACK's links are followed.
struct ResolvedTarget {
  std::optional<std::string> path;
  std::string reason;
};

ResolvedTarget ResolveTarget(const std::string& path) {
  const Descriptor found(::open(path.c_str(), O_PATH | O_CLOEXEC));
  if (!found.Valid()) {
    if (errno != ENOENT) return {std::nullopt, SystemReason(errno)};
    std::optional<std::string> followed = FollowLinks(path);
    return followed ? ResolvedTarget{std::move(followed), {}}
                    : ResolvedTarget{std::nullopt, SystemReason(ELOOP)};
  }
  std::array<char, PATH_MAX> text{};
  const std::string self = "/proc/self/fd/" + std::to_string(found.Get());
  const ssize_t n = ::readlink(self.c_str(), text.data(), text.size());
  struct stat st {};
  struct stat named {};
  if (n > 0 && text.front() == '/' && static_cast<std::size_t>(n) < text.size() &&
      ::fstat(found.Get(), &st) == 0) {
    std::string resolved(text.data(), static_cast<std::size_t>(n));
    // The name the system gives is checked: a file with no name any more has none.
    if (::lstat(resolved.c_str(), &named) == 0 && named.st_dev == st.st_dev &&
        named.st_ino == st.st_ino) {
      return {std::move(resolved), {}};
    }
  }
  // Without /proc, or a name that moved: the links as they stand.
  std::optional<std::string> followed = FollowLinks(path);
  return followed ? ResolvedTarget{std::move(followed), {}}
                  : ResolvedTarget{std::nullopt, SystemReason(ELOOP)};
}

// The earlier file, which `earlier` describes, opened in `folder` for reading its attributes:
// the file examined itself, never a FIFO that took its name; invalid when it cannot be read.
Descriptor OpenEarlier(int folder, const std::string& name, const struct stat& earlier) {
  constexpr int FLAGS = O_RDONLY | O_NONBLOCK | O_NOCTTY;
  const Descriptor found(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!found.Valid() || ::fstat(found.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_dev != earlier.st_dev || st.st_ino != earlier.st_ino) {
    return Descriptor();
  }
  const Reopened reopened = ReopenExamined(found, FLAGS);
  if (!reopened.noProc) return Descriptor(reopened.fd);
  Descriptor named(::openat(folder, name.c_str(), FLAGS | O_NOFOLLOW | O_CLOEXEC));
  struct stat now {};
  if (named.Valid() &&
      (::fstat(named.Get(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino)) {
    return Descriptor();
  }
  return named;
}

// The input at `path`, opened for reading: looked at through a descriptor that opens nothing, and
// opened again through that descriptor, so that a FIFO put in the file's place is never opened
// and what is opened is the file looked at. Where /proc is not mounted the name is opened again,
// without waiting (a FIFO put there is opened at once), and kept only if it is still the file
// examined, made blocking again. Invalid, with errno set, ESTALE when it is not the file examined.
Descriptor OpenExamined(const Reopener& reopener, const std::string& path,
                        const FileFacts& examined) {
  const Descriptor found(::open(path.c_str(), O_PATH | O_CLOEXEC));
  if (!found.Valid()) return Descriptor();
  if (!IsExamined(found.Get(), examined)) {
    errno = ESTALE;
    return Descriptor();
  }
  const Reopened reopened = reopener.Reopen(found, O_RDONLY | O_NOCTTY);
  if (reopened.fd >= 0 || !reopened.noProc) {
    errno = reopened.error;
    return Descriptor(reopened.fd);
  }
  Descriptor named(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!named.Valid()) return named;
  if (!IsExamined(named.Get(), examined)) {
    errno = ESTALE;
    return Descriptor();
  }
  const int flags = ::fcntl(named.Get(), F_GETFL);
  if (flags == -1 || ::fcntl(named.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return Descriptor();
  return named;
}

class PosixReplacingFile final : public ReplacingFile {
 public:
  // Opened, or with Failure() saying why not; the signals are held back from the start, so that a
  // named temporary file made here is gone before one takes effect.
  PosixReplacingFile(const std::string& path, TemporaryFile temporary)
      : random_(std::random_device{}()) {
    const ResolvedTarget resolved = ResolveTarget(path);
    if (!resolved.path) {
      failure_ = resolved.reason;
      return;
    }
    const std::optional<std::string>& target = resolved.path;
    const std::size_t slash = target->rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target->substr(0, slash + 1);
    name_ = target->substr(slash + 1);
    if (name_.empty() || name_ == "." || name_ == "..") {
      failure_ = SystemReason(EISDIR);
      return;
    }
    // The rest is done beneath the folder: the temporary file and the target are in it whatever
    // becomes of its name, and a path of any length leads to it once.
    folder_.Reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder_.Valid()) {
      failure_ = SystemReason(errno);
      return;
    }
    struct stat earlier {};
    const bool replacing = ::fstatat(folder_.Get(), name_.c_str(), &earlier, 0) == 0;
    // Only a target that is not there is a new one: another failure would leave a pack that is
    // there without its mode and group, opened to everyone.
    if (!replacing && errno != ENOENT) {
      failure_ = SystemReason(errno);
      return;
    }
    // Only the owner may read it until it has the earlier file's bits.
    const mode_t mode = replacing ? 0600 : 0666;
    Descriptor fd;
    if (temporary == TemporaryFile::UNNAMED_WHERE_POSSIBLE) {
      fd.Reset(::openat(folder_.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    }
    // Whatever the reason there is no unnamed file (a file system without them answers
    // EOPNOTSUPP, an older system EISDIR), a named one may still be had.
    if (!fd.Valid()) fd = OpenNamed(mode);
    if (!fd.Valid()) {
      failure_ = SystemReason(errno);
      return;
    }
    unnamed_ = temporary_.empty();
    if (replacing) {
      // A named file is removed as the object goes.
      const Descriptor from = OpenEarlier(folder_.Get(), name_, earlier);
      if (const int error = KeepOwnerAndAttributes(from, fd.Get(), earlier); error != 0) {
        failure_ = SystemReason(error);
        return;
      }
    }
    fd_ = fd.Get();
    output_ =
        std::make_unique<PosixOutputFile>(std::move(fd), PosixOutputFile::BufferSize{WRITE_BYTES});
  }
  ~PosixReplacingFile() override {
    output_.reset();
    if (!replaced_ && !temporary_.empty()) ::unlinkat(folder_.Get(), temporary_.c_str(), 0);
    // signals_ goes last: a signal held back takes effect now, with nothing left behind.
  }
  PosixReplacingFile(const PosixReplacingFile&) = delete;
  PosixReplacingFile& operator=(const PosixReplacingFile&) = delete;

  // Why it could not be opened; empty when it was.
  const std::string& Failure() const { return failure_; }

  // A file of the POSIX layer, so that a pack file's CopyTo writes into it from its own buffer.
  OutputStream& Output() override { return *output_; }

  AppendResult AppendFile(const std::string& path, const FileFacts& examined,
                          const std::function<void(std::int64_t)>& copied) override {
    if (signals_.Pending()) return {Appended::INTERRUPTED};
    const Descriptor input = OpenExamined(reopener_, path, examined);
    if (!input.Valid()) {
      if (errno == ESTALE) return {Appended::CHANGED};
      return {Appended::NOT_OPENED, SystemReason(errno)};
    }
    for (std::int64_t remaining = examined.size; remaining > 0;) {
      if (signals_.Pending()) return {Appended::INTERRUPTED};
      const ssize_t got = output_->MoveFrom(
          input.Get(),
          static_cast<std::size_t>(std::min(remaining, static_cast<std::int64_t>(WRITE_BYTES))));
      if (got < 0) throw ReadFailure(errno);
      if (got == 0) return {Appended::CHANGED};  // it ends early: cut while it was read
      remaining -= got;
      copied(got);
    }
    // Grown while it was read, the file is not what the pack's header says it is.
    return {IsExamined(input.Get(), examined) ? Appended::WHOLE : Appended::CHANGED};
  }

  bool Replace() override {
    output_->Flush();
    // An earlier file is replaced only by one that is on the disk: after a crash its name holds
    // the old bytes or the new, never a file whose data the system had not yet written.
    struct stat st {};
    const bool replacing = ::fstatat(folder_.Get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!replacing && errno != ENOENT) throw WriteFailure(errno);
    if (replacing && ::fsync(fd_) != 0) throw WriteFailure(errno);
    if (signals_.Pending()) return false;
    if (unnamed_) {
      // A new file takes its name at once; an earlier one can only be renamed over, so the new
      // file has a name of its own for the moment between the two calls.
      if (!replacing && LinkAs(name_)) {
        // A close that fails may have lost bytes the disk never got: the name goes again.
        try {
          output_->Close();
        } catch (const StreamError&) {
          ::unlinkat(folder_.Get(), name_.c_str(), 0);
          throw;
        }
        replaced_ = true;
        return true;
      }
      for (int attempt = 0; attempt < NAME_ATTEMPTS && temporary_.empty(); ++attempt) {
        const std::string name = TemporaryName(name_, static_cast<std::uint32_t>(random_()));
        if (LinkAs(name)) temporary_ = name;
      }
      if (temporary_.empty()) throw WriteFailure(EEXIST);
    }
    output_->Close();
    if (::renameat(folder_.Get(), temporary_.c_str(), folder_.Get(), name_.c_str()) != 0) {
      throw WriteFailure(errno);
    }
    replaced_ = true;
    return true;
  }

 private:
  // Invalid, with errno set, when no name can be had.
  Descriptor OpenNamed(mode_t mode) {
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
      std::string name = TemporaryName(name_, static_cast<std::uint32_t>(random_()));
      Descriptor fd(
          ::openat(folder_.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
      if (fd.Valid()) {
        temporary_ = std::move(name);
        return fd;
      }
      if (errno != EEXIST) break;
    }
    return Descriptor();
  }

  // Gives the unnamed file the name `name` in the folder; false when that name is taken.
  bool LinkAs(const std::string& name) const {
    // AT_EMPTY_PATH where the system allows it; else the file's entry in /proc, which it does.
    if (::linkat(fd_, "", folder_.Get(), name.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), folder_.Get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    if (errno == EEXIST) return false;
    throw WriteFailure(errno);
  }

  HeldStopSignals signals_;  // first: held back before the file exists, until it is gone
  Reopener reopener_;
  std::mt19937 random_;
  Descriptor folder_;
  std::string name_;       // the target's, in folder_
  std::string temporary_;  // the temporary file's name in folder_, while it has one
  bool unnamed_ = false;
  int fd_ = -1;  // Output()'s, which owns it
  std::unique_ptr<PosixOutputFile> output_;
  bool replaced_ = false;
  std::string failure_;
};

}  // namespace

OpenedReplacement OpenReplacingFile(const std::string& path, TemporaryFile temporary) {
  auto file = std::make_unique<PosixReplacingFile>(path, temporary);
  if (!file->Failure().empty()) return {nullptr, file->Failure()};
  return {std::move(file), ""};
}

}  // namespace unzrp
