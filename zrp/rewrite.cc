#include "zrp/rewrite.h"

#include <filesystem>

#include "zrp/commands.h"
#include "zrp/messages.h"

namespace unzrp::zrp {
namespace {

namespace fs = std::filesystem;

// Where the new pack goes: a link is left in place, and the pack it leads to rewritten.
std::string FinalTarget(const std::string& path) {
  const fs::path given = std::u8string(path.begin(), path.end());
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(given, error))) return path;
  const fs::path target = fs::canonical(given, error);
  if (error) return path;  // the pack was opened through it: it cannot be gone but by a race
  const std::u8string text = target.u8string();
  return {text.begin(), text.end()};
}

}  // namespace

std::optional<LockedPack> LockToRewrite(const std::string& path) {
  LockedPack locked = LockPackToRewrite(
      path, [&] { Complain(path, "another zrp is rewriting it: waiting until it is done"); });
  switch (locked.look) {
    case PackLook::LOCKED:
      // As extraction leaves such a file, a rewrite leaves such a pack.
      if (locked.readOnly) {
        Complain(path, "is read-only");
        return std::nullopt;
      }
      if (locked.otherNames) {
        Complain(path, "has other names; writing it would change them too");
        return std::nullopt;
      }
      return locked;
    case PackLook::ABSENT:
      return locked;
    case PackLook::FOLDER:
      Complain(path, "is a folder");
      return std::nullopt;
    case PackLook::NOT_REGULAR:
      Complain(path, "is not a regular file");
      return std::nullopt;
    case PackLook::FAILED:
      break;
  }
  Complain(path, locked.reason);
  return std::nullopt;
}

std::optional<PackInput> OpenPackToRewrite(const std::string& path, const LockedPack& lock) {
  std::optional<PackInput> pack = OpenPack(path);
  if (!pack) return std::nullopt;
  // Only another program than zrp, which takes no lock, renames a file there meanwhile.
  if (lock.look != PackLook::LOCKED || !pack->fileSize || pack->file->Id() != lock.id) {
    Complain(path, "was replaced while it was opened");
    return std::nullopt;
  }
  const PackHeader& header = pack->header;
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    if (DataStart(header, j) + DataSize(header, j) > *pack->fileSize) {
      Complain(path, EndsInsideEntry(*pack, j));
      return std::nullopt;
    }
  }
  return pack;
}

OutputEntry KeptEntry(const PackHeader& header, std::size_t j) {
  return {header.names.at(j), header.sizes.at(j), nullptr, DataStart(header, j)};
}

int RewritePack(const std::string& path, PackInput pack, const std::vector<OutputEntry>& entries) {
  const std::int64_t dropped = *pack.fileSize - DataStart(pack.header, pack.header.entryCount);
  if (!WritePack(FinalTarget(path), entries, std::move(pack))) return EXIT_FAILED;
  if (dropped > 0) {
    Complain(path, "the " + std::to_string(dropped) + (dropped == 1 ? " byte" : " bytes") +
                       " after the last entry are dropped");
  }
  return EXIT_DONE;
}

}  // namespace unzrp::zrp
