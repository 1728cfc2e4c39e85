// The pack on the platform's file system, opened for reading. Paths are UTF-8 text. Files are
// written through an OutputFolder (platform/files/output_folder.h).
//
// Opening never throws: a file that cannot be opened gives nullptr, which the run treats as an
// ordinary condition. Reading throws StreamError with the fixed message.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <string>

#include "pack/stream.h"

namespace unzrp {

// Which file an open stream is on, so that the run never truncates the pack it is reading,
// whatever name (or hard link) leads to it. On Windows the file's id on its volume is 128 bits
// wide (ReFS needs them all): inode holds its low half and inodeHigh its high half.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t inodeHigh = 0;
  auto operator<=>(const FileId&) const = default;
};

class InputFile : public InputStream {
 public:
  virtual FileId Id() const = 0;
};

// Mode "rb": the existing file, read only. nullptr when it cannot be opened.
std::unique_ptr<InputFile> OpenForReading(const std::string& path);

}  // namespace unzrp
