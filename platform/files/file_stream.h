// The pack on the platform's file system, opened for reading. Paths are UTF-8 text. Files are
// written through an OutputFolder (platform/files/output_folder.h).
//
// Opening never throws: a file that cannot be opened gives nullptr and the system's reason, which
// the run treats as an ordinary condition. Reading throws a read StreamError.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include "pack/stream.h"

namespace unzrp {

// Which file an open stream is on, so that the run never truncates the pack it is reading,
// whatever name (or hard link) leads to it. On Windows the file's id on its volume is 128 bits
// wide (ReFS needs them all): inode holds its low half and inodeHigh its high half.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t inodeHigh = 0;
  bool operator==(const FileId&) const = default;
  bool operator<(const FileId& other) const {  // an order for maps of files
    return std::tie(device, inode, inodeHigh) <
           std::tie(other.device, other.inode, other.inodeHigh);
  }
};

class InputFile : public InputStream {
 public:
  virtual FileId Id() const = 0;
  // On Windows, the mark of the zone the file came from, for what is written from it
  // (platform/files/zone_mark_windows.h): its stream read when it was opened, else the zone of
  // its path; empty when it has none, and on other systems.
  virtual std::string ZoneMark() const { return {}; }
};

struct OpenedInput {
  std::unique_ptr<InputFile> file;  // nullptr when it cannot be opened
  std::string reason;               // then the system's words for why
};

// Mode "rb": the existing file, read only.
OpenedInput OpenForReading(const std::string& path);

// The process's standard input, read through a copy of its own as it comes: a file, a pipe or a
// terminal, strictly forward; nullptr and the system's words when the process has none.
OpenedInput OpenStandardInput();

}  // namespace unzrp
