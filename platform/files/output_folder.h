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
#include "platform/files/write_refusal.h"

namespace unzrp {

struct WriteRules {
  std::optional<FileId> keep;  // never this file (the pack being read), whatever leads to it
  bool makeFolders = false;    // create the missing folders of the path, beneath the folder only
  bool keepExisting = false;   // never open what is already there: it is kept as it is
  std::string zoneMark = {};   // on Windows, the zone every file opened is marked with (the pack's)
};

// A file opened for writing, or why it could not be: the kind of refusal, and its words: the
// system's own ("Permission denied") or those of the rule that refused it ("leads out of the
// folder", RefusalWords).
struct OpenedFile {
  std::unique_ptr<OutputStream> file;
  std::string reason;
  WriteRefusal refusal = WriteRefusal::NONE;
};

// Not opened, for a refusal of a fixed kind.
inline OpenedFile Refused(WriteRefusal refusal) {
  return {nullptr, std::string(RefusalWords(refusal)), refusal};
}

// Not opened, in the system's words: a folder on the way missing, or any other failure.
inline OpenedFile Unopened(std::string reason, bool folderMissing) {
  return {nullptr, std::move(reason),
          folderMissing ? WriteRefusal::FOLDER_MISSING : WriteRefusal::SYSTEM};
}

// What OpenForWriting would do with a path, told without creating or changing anything.
struct ExaminedFile {
  bool exists = false;   // something is there, which would be cut and written if not refused
  bool regular = false;  // and it is a regular file, whose bytes can be read
  std::string reason;    // why it would not be written, in OpenedFile's words; empty when it would
  WriteRefusal refusal = WriteRefusal::NONE;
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

struct OpenedFolder {
  std::unique_ptr<OutputFolder> folder;  // nullptr when it cannot be opened as a folder
  std::string reason;                    // then the system's words for why
};

// The folder at `path`, following its own links (the user chose it).
OpenedFolder OpenOutputFolder(const std::string& path);

}  // namespace unzrp
