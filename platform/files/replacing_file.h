// A file that takes the place of another only once it is whole: the bytes go to a temporary file
// in the target's folder, and Replace() hands them all to the system and renames that file over
// the target. Until then the target is left as it was, and nothing else is left in its folder
// whatever ends the program:
// - On Linux the temporary file has no name (O_TMPFILE) until it is complete, so that not even
//   kill -9 leaves it behind while it is written. A new target takes its name at once; over an
//   earlier target the complete file is first given a temporary name and then renamed, since the
//   system has no call that does both, and kill -9 between those two calls leaves it, whole,
//   under that name. A file system without unnamed files gets a named one, which a failure,
//   SIGINT, SIGTERM or SIGHUP still remove.
// - On Windows the named temporary file is marked to be deleted when it is closed, by the system
//   if the process is ended; the mark is cleared just before the rename.
// A target that is a symbolic link stays one: the file it leads to is replaced; the path is
// resolved as the system resolves it, so that a link it would refuse to follow is refused. A
// replaced target keeps its permission bits and its group where the system allows it; on POSIX
// systems also its owner when root replaces it, and its access list and extended attributes
// (platform/files/kept_attributes_posix.h).
//
// On POSIX systems SIGINT, SIGTERM and SIGHUP (those not ignored) wait while a ReplacingFile is
// open: AppendFile and Replace see them and stop, and the signal takes effect, with its usual
// outcome, once the ReplacingFile is destroyed and its temporary file gone. A caller that shows
// something on the terminal clears it when told INTERRUPTED, before it lets the file go.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pack/stream.h"
#include "platform/files/file_facts.h"

namespace unzrp {

enum class Appended {
  WHOLE,
  NOT_OPENED,   // the file cannot be opened
  CHANGED,      // not the regular file examined (another file, another size), or its size
                // changed while it was read
  INTERRUPTED,  // a signal asks the program to stop: nothing more is to be written
};

struct AppendResult {
  Appended outcome;
  std::string reason = {};  // NOT_OPENED: the system's words for why
};

class ReplacingFile {
 public:
  virtual ~ReplacingFile() = default;

  // Where the bytes are written: the temporary file. Failures throw StreamError as every output
  // does, with the system's reason.
  virtual OutputStream& Output() = 0;

  // Appends the regular file at `path`, which must still be the one `examined` describes (the
  // same file, the same size), to Output(), telling `copied` of each part as it lands. It is
  // looked at before it is opened, and the file looked at is the one opened: a FIFO put in its
  // place is never opened (where /proc is not mounted it is opened without waiting, and refused).
  // A read failure throws a read StreamError with the system's reason; a write failure throws as
  // Output() does.
  virtual AppendResult AppendFile(const std::string& path, const FileFacts& examined,
                                  const std::function<void(std::int64_t)>& copied) = 0;

  // Closes Output() and puts the file in the target's place; when a target is there to be
  // replaced, the bytes are on the disk first. False, with the target untouched, when a signal
  // asks the program to stop first. Throws as Output() does.
  virtual bool Replace() = 0;
};

struct OpenedReplacement {
  std::unique_ptr<ReplacingFile> file;
  std::string reason;  // why there is no file: the system's words
};

enum class TemporaryFile {
  UNNAMED_WHERE_POSSIBLE,
  NAMED,  // as on a file system without unnamed files
};

// `path` is the target, UTF-8; it need not exist. Never throws.
OpenedReplacement OpenReplacingFile(
    const std::string& path, TemporaryFile temporary = TemporaryFile::UNNAMED_WHERE_POSSIBLE);

}  // namespace unzrp
