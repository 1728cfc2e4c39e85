// Why a file is not opened for writing beneath the output folder, as a kind, and the one table of
// words for each kind. The rules for a file already there are judged here, once for every
// system, from the facts the platform reports about what stands at the path; the platform only
// gathers those facts, through the descriptor or handle it then writes, and says where a path
// leads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/file_stream.h"

namespace unzrp {

enum class WriteRefusal {
  NONE,               // written
  SYSTEM,             // the system refused: its own words say why
  FOLDER_MISSING,     // a folder on the path does not exist: the caller names it
  NAME_RULE,          // a component the system would read as another name (name_rules.h)
  NO_NAME,            // the path names nothing beneath the folder
  NAMES_A_FOLDER,     // its last component is empty or "."
  LEADS_OUT,          // a component, a link or not, leads out of the folder
  THROUGH_LINK,       // a link stands where the path goes, and links are not followed
  IS_THE_PACK,        // the file is the pack being read, whatever name leads to it
  NOT_REGULAR,        // a FIFO, a socket, a device, a folder
  OTHER_NAMES,        // hard links, which may lead out of the folder
  SHORT_NAME,         // the path's last name is another file's 8.3 short name (Windows)
  READ_ONLY,          // no write permission at all
  REPLACED,           // another file took the name between the look and the open
  KERNEL_FILE,        // on one of the kernel's own file systems (procfs, sysfs and the like)
  UNOPENABLE_FOLDER,  // the chosen folder itself could not be opened
  KEPT_EXISTING,      // something is already there, and nothing there is to be written over
};

// The words for a refusal of a fixed kind; empty for NONE, SYSTEM, FOLDER_MISSING and NAME_RULE,
// whose words come with them.
std::string_view RefusalWords(WriteRefusal refusal);

// What stands at a path that is to be written, as the platform found it.
struct ExistingFile {
  std::optional<FileId> id;      // none when the system would not tell
  bool link = false;             // a link itself, not followed
  bool regular = false;          // a regular file (on Windows a disk file)
  std::uint64_t links = 1;       // its names
  bool writable = true;          // it has a write permission bit (on Windows: not read-only)
  std::string shortNameOf = {};  // on Windows, the file's long name, when the path's last name is
                                 // not that but the file's 8.3 short name
  bool kernel = false;           // on one of the kernel's own file systems, whose files are
                                 // settings
};

// NONE when the file may be cut and written. `keep` is the pack's file: one whose id the system
// would not tell may be it, unless it is not even a regular file, which no pack opened is.
WriteRefusal JudgeExisting(const ExistingFile& file, const std::optional<FileId>& keep);

}  // namespace unzrp
