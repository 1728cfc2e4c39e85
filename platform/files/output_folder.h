// The folder entries are written into, opened once. Every file is then opened beneath it: no
// component of an entry's path, a link or not, may lead out of the folder, so nothing outside it
// is ever created or changed. A link that stays inside the folder may be followed.
//
// A file already there is examined before anything is opened for writing or cut, and only a
// regular file of one name that may be written is: a FIFO, a socket, a device or a folder is never
// opened for writing, a file with other names (hard links, which may lead out of the folder) and
// a read-only file are left as they are.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pack/stream.h"
#include "platform/files/file_stream.h"

namespace unzrp {

struct WriteRules {
  std::optional<FileId> keep;  // never this file (the pack being read), whatever leads to it
  bool makeFolders = false;    // create the missing folders of the path, beneath the folder only
  bool keepExisting = false;   // never open a file already there: it is kept as it is
  std::string zoneMark = {};   // on Windows, the zone every file opened is marked with (the pack's)
};

// A file opened for writing, or why it could not be: `reason` is the system's own words
// ("Permission denied") or the rule that refused it ("leads out of the folder").
struct OpenedFile {
  std::unique_ptr<OutputStream> file;
  std::string reason;
  bool folderMissing = false;  // a folder on the path does not exist; the caller names it
};

// The reason a file already there is not opened when it is to be kept.
inline constexpr const char* KEPT_EXISTING = "is there already, and is kept as it is";

// What OpenForWriting would do with a path, told without creating or changing anything.
struct ExaminedFile {
  bool exists = false;         // something is there, which would be cut and written if not refused
  bool regular = false;        // and it is a regular file, whose bytes can be read
  std::string reason;          // why it would not be written; empty when it would
  bool folderMissing = false;  // a folder on the path does not exist; the caller names it
};

class OutputFolder {
 public:
  virtual ~OutputFolder() = default;

  // Mode "wb" beneath the folder: the file at `path` ("/" between components; empty and "."
  // components before the last count for nothing) is created, or cut to zero length if it
  // exists; a path whose last component is empty or "." names a folder and is never opened. A
  // file that is cut loses its set-user-ID and set-group-ID bits first. Never throws: a file that
  // cannot be opened gives a null `file` and its reason.
  virtual OpenedFile OpenForWriting(std::string_view path, const WriteRules& rules) = 0;

  // What OpenForWriting would answer for `path` under `rules`, by the same rules, found by looking
  // alone: nothing is opened for writing, created or cut. A folder that `makeFolders` would make
  // is taken as made.
  virtual ExaminedFile Examine(std::string_view path, const WriteRules& rules) = 0;
};

// The folder at `path`, following its own links (the user chose it). nullptr when it cannot be
// opened as a folder.
std::unique_ptr<OutputFolder> OpenOutputFolder(const std::string& path);

}  // namespace unzrp
