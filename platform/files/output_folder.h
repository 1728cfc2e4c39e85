// The folder entries are written into, opened once. Every file is then opened beneath it: no
// component of an entry's path, a link or not, may lead out of the folder, so nothing outside it
// is ever created or changed. A link that stays inside the folder may be followed.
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
};

// A file opened for writing, or why it could not be: `reason` is the system's own words
// ("No such file or directory") or the rule that refused it ("leads out of the folder").
struct OpenedFile {
  std::unique_ptr<OutputStream> file;
  std::string reason;
};

class OutputFolder {
 public:
  virtual ~OutputFolder() = default;

  // Mode "wb" beneath the folder: the file at `path` ("/" between components; empty components,
  // leading ones included, count for nothing) is created, or cut to zero length if it exists.
  // Never throws: a file that cannot be opened gives a null `file` and its reason.
  virtual OpenedFile OpenForWriting(std::string_view path, const WriteRules& rules) = 0;
};

// The folder at `path`, following its own links (the user chose it). nullptr when it cannot be
// opened as a folder.
std::unique_ptr<OutputFolder> OpenOutputFolder(const std::string& path);

}  // namespace unzrp
