// Binary files on the platform's file system: the pack opened for reading, one entry's file
// created for writing. Paths are UTF-8 text.
//
// Opening never throws: a file that cannot be opened gives nullptr, which the run treats as an
// ordinary condition. Reading and writing throw StreamError with the fixed messages.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pack/stream.h"

namespace unzrp {

// Which file an open stream is on, so that the run never truncates the pack it is reading,
// whatever name (or hard link) leads to it.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

class InputFile : public InputStream {
 public:
  virtual FileId Id() const = 0;
};

class OutputFile {
 public:
  // Destroying a file that was not closed still hands its buffered bytes to the system, so a
  // run that ends on a failure keeps what was copied before it; errors are ignored then.
  virtual ~OutputFile() = default;

  // Takes exactly n bytes or throws StreamError(WRITE_ERROR_MESSAGE); n <= 0 writes nothing.
  virtual void WriteBytes(const std::byte* buffer, std::int64_t n) = 0;

  // Flushes and closes. A failure to do either is a write failure: a full disk must not leave
  // a cut file behind a run that reports success.
  virtual void Close() = 0;
};

// Mode "rb": the existing file, read only. nullptr when it cannot be opened.
std::unique_ptr<InputFile> OpenForReading(const std::string& path);

// Mode "wb": the file is created, or cut to zero length if it exists. nullptr when that is
// impossible, or when the path leads to the file `keep` (which is then left untouched).
std::unique_ptr<OutputFile> OpenForWriting(const std::string& path, std::optional<FileId> keep);

}  // namespace unzrp
