// A file that takes the place of another only once it is whole: the bytes go to a new temporary
// file in the target's folder, and Replace() hands them all to the system and renames that file
// over the target. Until then the target is left as it was; a ReplacingFile destroyed without a
// successful Replace removes its temporary file, so a failure leaves no partial file behind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pack/stream.h"

namespace unzrp {

class ReplacingFile {
 public:
  virtual ~ReplacingFile() = default;

  // Where the bytes are written: the temporary file. Failures throw StreamError as every output
  // does; LastErrorText() (platform/file_facts.h) then gives the system's reason.
  virtual OutputStream& Output() = 0;

  // Appends the first `size` bytes of the file at `path` to Output(), telling `copied` of each
  // part as it lands. The system copies them itself where it can, so that they need not pass
  // through this process. False, with LastErrorText() saying why, when the file cannot be
  // opened; StreamError(READ_ERROR_MESSAGE) when it ends before `size` bytes or a read fails;
  // a write failure throws as Output() does.
  virtual bool AppendFile(const std::string& path, std::int64_t size,
                          const std::function<void(std::int64_t)>& copied) = 0;

  // Closes Output() and renames the temporary file to the target; when a target is there to be
  // replaced, the bytes are on the disk first. Throws as Output() does.
  virtual void Replace() = 0;
};

struct OpenedReplacement {
  std::unique_ptr<ReplacingFile> file;
  std::string reason;  // why there is no file: the system's words
};

// `path` is the target, UTF-8; it need not exist. Never throws.
OpenedReplacement OpenReplacingFile(const std::string& path);

}  // namespace unzrp
