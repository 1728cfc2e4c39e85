// A file that takes the place of another only once it is whole: the bytes go to a new temporary
// file in the target's folder, and Close() hands them all to the system and renames that file
// over the target. Until then the target is left as it was; a ReplacingFile destroyed without a
// successful Close removes its temporary file, so a failure leaves no partial file behind.
//
// Failures throw StreamError carrying the system's reason ("No space left on device").
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pack/stream.h"

namespace unzrp {

class ReplacingFile {
 public:
  virtual ~ReplacingFile() = default;

  // Takes exactly n bytes; n <= 0 writes nothing.
  virtual void WriteBytes(const std::byte* buffer, std::int64_t n) = 0;

  // Writes out what is buffered, closes the temporary file and renames it to the target.
  virtual void Close() = 0;
};

struct OpenedReplacement {
  std::unique_ptr<ReplacingFile> file;
  std::string reason;  // why there is no file: the system's words
};

// `path` is the target, UTF-8; it need not exist. Never throws.
OpenedReplacement OpenReplacingFile(const std::string& path);

}  // namespace unzrp
