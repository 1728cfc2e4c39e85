/*
 * Turns the facts gathered about an existing file into one kind of refusal, and a kind into its
 * fixed words. The judging is a chain of tests in which the first match wins, so their order
 * decides which reason is given when several hold. Neither function touches the file system or
 * keeps state.
 */
#include "platform/files/write_refusal.h"

namespace unzrp {

std::string_view RefusalWords(WriteRefusal refusal) {
  switch (refusal) {
    case WriteRefusal::NO_NAME:
      return "has no name";
    case WriteRefusal::NAMES_A_FOLDER:
      return "names a folder, not a file";
    case WriteRefusal::LEADS_OUT:
      return "leads out of the folder";
    case WriteRefusal::THROUGH_LINK:
      return "goes through a link";
    case WriteRefusal::IS_THE_PACK:
      return "is the pack being read";
    case WriteRefusal::NOT_REGULAR:
      return "is not a regular file";
    case WriteRefusal::OTHER_NAMES:
      return "has other names; writing it would change them too";
    case WriteRefusal::SHORT_NAME:
      return "names another file through its short name";
    case WriteRefusal::READ_ONLY:
      return "is read-only";
    case WriteRefusal::REPLACED:
      return "was replaced while it was opened";
    case WriteRefusal::KERNEL_FILE:
      return "is on one of the kernel's own file systems (procfs, sysfs or the like), never "
             "written";
    case WriteRefusal::UNOPENABLE_FOLDER:
      return "the folder cannot be opened";
    case WriteRefusal::KEPT_EXISTING:
      return "is there already, and is kept as it is";
    // Listed rather than left to a default, so that a compiler's switch warning can point out a
    // new kind without words.
    case WriteRefusal::NONE:
    case WriteRefusal::SYSTEM:
    case WriteRefusal::FOLDER_MISSING:
    case WriteRefusal::NAME_RULE:
      break;
  }
  return {};
}

WriteRefusal JudgeExisting(const ExistingFile& file, const std::optional<FileId>& keep) {
  // Comes first: a read-only pack with two hard links is still reported as the pack.
  if (keep && (file.id ? *file.id == *keep : file.regular)) return WriteRefusal::IS_THE_PACK;
  if (file.link) return WriteRefusal::THROUGH_LINK;
  if (!file.regular) return WriteRefusal::NOT_REGULAR;
  // Procfs and sysfs files count as regular files of one name: what they are is told apart.
  if (file.kernel) return WriteRefusal::KERNEL_FILE;
  if (!file.shortNameOf.empty()) return WriteRefusal::SHORT_NAME;
  // A count of 0 passes as 1 does; only a second name refuses.
  if (file.links > 1) return WriteRefusal::OTHER_NAMES;
  // No write permission bit at all: read-only for root too, who could open it for writing.
  if (!file.writable) return WriteRefusal::READ_ONLY;
  return WriteRefusal::NONE;
}

}  // namespace unzrp
