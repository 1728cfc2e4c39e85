// What a path leads to, links followed: which file it is, what kind, how large. For the
// command-line tool, which must tell a pack's size without reading it, and refuse inputs that
// are not plain files or folders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files/file_stream.h"

namespace unzrp {

enum class FileKind { REGULAR, FOLDER, OTHER };  // OTHER: a FIFO, a device, a socket

struct FileFacts {
  FileId id;
  FileKind kind = FileKind::OTHER;
  std::int64_t size = 0;  // of a regular file
};

struct Examined {
  std::optional<FileFacts> facts;  // none when the path cannot be examined
  std::string reason;              // then the system's words for why ("No such file or directory")
};

Examined ExamineFile(const std::string& path);

}  // namespace unzrp
