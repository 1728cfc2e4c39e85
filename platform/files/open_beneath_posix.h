// Opening a path beneath an open folder so that no component of it, a link or not, leads out of
// the folder. The system resolves the path itself where it can (openat2 with RESOLVE_BENEATH,
// Linux 5.6 and later), and then follows links that stay inside; elsewhere the path is walked one
// component at a time and no link is followed at all. Which of the two is chosen once, for the
// folder, so that what one path meets never changes how the next is resolved.
#pragma once

#include <sys/types.h>

#include <string_view>

namespace unzrp {

enum class Resolution { SYSTEM, WALK };

class Beneath {
 public:
  // `folder` stays the caller's. The system's resolution where it resolves the folder itself,
  // the walk where it has none (an older kernel, or a sandbox that refuses calls it does not
  // know).
  explicit Beneath(int folder);
  Beneath(int folder, Resolution resolution) : folder_(folder), resolution_(resolution) {}

  // `path` has "/" between components; empty and "." components before the last count for
  // nothing, and ".." is never taken. Returns a descriptor, or -1 with errno set: EXDEV where the
  // path would lead out of the folder, ELOOP where a walk meets a link, EISDIR for a path whose
  // last component is empty or "." (it names a folder).
  int Open(std::string_view path, int flags, mode_t mode) const;

  // Makes, exclusively (O_CREAT | O_EXCL added to `flags`), the file that the dangling link at
  // `path` leads to, beneath the folder. The link is read rather than followed, so that whatever
  // takes its name meanwhile (a FIFO, a device) is never opened; a link to a link is read in
  // turn. Only where the system resolves paths: the walk follows no link (ELOOP). Returns a
  // descriptor, or -1 with errno set as Open does, and EEXIST where the link's target is no
  // longer missing.
  int CreateLinkTarget(std::string_view path, int flags, mode_t mode) const;

  // Creates the missing folders that lead to the last component of `path`, beneath the folder
  // only. Returns 0, or -1 with errno set as Open does.
  int MakeParents(std::string_view path) const;

 private:
  int OpenBySystem(const char* path, int flags, mode_t mode) const;
  int OpenByWalk(const char* path, int flags, mode_t mode) const;

  int folder_;
  Resolution resolution_;
};

}  // namespace unzrp
