// Where an entry's file goes beneath the chosen folder, or why it is never written: one decision,
// taken from the stored name alone, for the run and for every command that tells what the run
// would do.
//
// Backslashes separate folders as "/" does. A name is refused when it is empty, when a component
// of it would lead out of the folder ("..", and on Windows the names the system reads as another
// file's or a device's: platform/files/name_rules.h), when a folder on the way has a name the
// system cannot keep (on Windows one ending in a dot or a space), and when its last component is
// empty or "." ("A/", "B\", "C\.", "D/./"): such a path names a folder, and a folder cannot be
// opened as a file.
// Empty and "." components before the last count for nothing: "d1//x", "./d1/x" and "/d1/x" are
// all "d1/x".
#pragma once

#include <string>
#include <string_view>

#include "platform/files/write_refusal.h"

namespace unzrp {

struct EntryVerdict {
  std::string refusal;  // why the entry is never written, whatever the folder holds; empty if not
  WriteRefusal kind = WriteRefusal::NONE;  // of the refusal
  std::string culprit;  // the component a name rule refuses (NAME_RULE); empty otherwise
  std::string path;     // beneath the folder, "/" between components; empty when refused
  std::string folder;   // the folders `path` needs, "/" between them; empty when it needs none
};

EntryVerdict JudgeEntry(std::string_view name);

// Why an entry that may be written is skipped all the same when the folders it needs do not
// exist in the folder ("the folder SND does not exist"): the one verdict that depends on what the
// folder holds before the run.
std::string MissingFolderReason(const EntryVerdict& verdict);

}  // namespace unzrp
