/*
 * Makes the files a listing describes below a real root folder, and reads such a tree back into a
 * listing of the same form. Making goes in passes, because a hard link needs its file first and a
 * folder's final mode could shut out what still has to go into it. Link targets under the root are
 * stored with ROOT_MARK in its place, so listings taken from different roots can be compared. A
 * step that fails throws and leaves what was made so far.
 */
#include "tests/model/disk_listing.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tests/temp_folder.h"

namespace unzrp::testing::model {
namespace {

namespace fs = std::filesystem;

// The message is built from errno, so the failed call must be the last one that set it.
void Require(bool done, const std::string& what, const fs::path& path) {
  if (!done) {
    throw std::runtime_error("cannot " + what + " " + path.string() + ": " + std::strerror(errno));
  }
}

std::string WithRoot(const std::string& target, const std::string& root) {
  if (target.starts_with(ROOT_MARK)) return root + target.substr(ROOT_MARK.size());
  return target;
}

std::string WithMark(const std::string& target, const std::string& root) {
  // The slash keeps out neighbours that only share the beginning: with root /tmp/t1 the target
  // /tmp/t10/x is left alone.
  if (target.starts_with(root + "/") || target == root) {
    return std::string(ROOT_MARK) + target.substr(root.size());
  }
  return target;
}

// A socket's file stays once the socket that made it is closed.
void MakeSocket(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof address.sun_path) {
    throw std::runtime_error("socket path too long: " + text);
  }
  text.copy(address.sun_path, sizeof address.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  Require(fd >= 0, "make a socket for", path);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  const int error = errno;
  ::close(fd);
  // close may change errno, so bind's value is put back for Require.
  errno = error;
  Require(bound, "bind a socket to", path);
}

void MakeItem(const fs::path& path, const Item& item, const fs::path& root) {
  const char* const name = path.c_str();
  switch (item.kind) {
    case Kind::FOLDER:
      // 0700 lets the owner fill the folder whatever its final mode is; MakeListing sets that mode
      // at the end.
      Require(::mkdir(name, 0700) == 0, "make the folder", path);
      return;
    case Kind::FILE:
      if (!item.sameFileAs.empty()) {
        const fs::path other = root / PathFromUtf8(item.sameFileAs);
        Require(::link(other.c_str(), name) == 0, "link", path);
        return;
      }
      WriteFile(path, item.content);
      break;
    case Kind::LINK:
      // chmod follows links, so going on to it would change the target's mode or fail on a
      // dangling link.
      Require(::symlink(WithRoot(item.content, root.string()).c_str(), name) == 0, "link", path);
      return;
    case Kind::FIFO:
      Require(::mkfifo(name, 0600) == 0, "make the FIFO", path);
      break;
    case Kind::SOCKET:
      MakeSocket(path);
      break;
    case Kind::DEVICE:
      Require(::mknod(name, S_IFCHR | 0600, static_cast<dev_t>(item.device)) == 0,
              "make the device", path);
      break;
  }
  // The umask does not limit chmod as it does creation, and a read-only file has to be written
  // before it gets its mode.
  Require(::chmod(name, item.mode) == 0, "set the mode of", path);
}

void ReadFolder(const fs::path& root, const fs::path& folder, Listing& listing) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const fs::path& path = entry.path();
    struct stat st {};
    // lstat describes a link itself, so a link to a folder is listed as a link and never entered;
    // one to its own folder cannot cause endless recursion.
    Require(::lstat(path.c_str(), &st) == 0, "examine", path);
    Item item;
    item.mode = st.st_mode & 07777U;
    if (S_ISDIR(st.st_mode)) {
      item.kind = Kind::FOLDER;
    } else if (S_ISREG(st.st_mode)) {
      item.kind = Kind::FILE;
      item.content = ReadFile(path);
      item.links = static_cast<unsigned>(st.st_nlink);
    } else if (S_ISLNK(st.st_mode)) {
      item.kind = Kind::LINK;
      item.mode = 0;
      item.content = WithMark(fs::read_symlink(path).string(), root.string());
    } else if (S_ISFIFO(st.st_mode)) {
      item.kind = Kind::FIFO;
    } else if (S_ISSOCK(st.st_mode)) {
      item.kind = Kind::SOCKET;
    } else {
      item.kind = Kind::DEVICE;
      item.device = st.st_rdev;
    }
    listing[Utf8(path.lexically_relative(root))] = item;
    if (item.kind == Kind::FOLDER) ReadFolder(root, path, listing);
  }
}

}  // namespace

void MakeListing(const fs::path& root, const Listing& listing) {
  // Other names of a file once every file has its first.
  for (const bool otherNames : {false, true}) {
    for (const auto& [relative, item] : listing) {
      if (item.sameFileAs.empty() != otherNames)
        MakeItem(root / PathFromUtf8(relative), item, root);
    }
  }
  // A folder's own mode last, once everything in it is made.
  std::for_each(listing.rbegin(), listing.rend(), [&root](const auto& entry) {
    if (entry.second.kind != Kind::FOLDER) return;
    const fs::path path = root / PathFromUtf8(entry.first);
    Require(::chmod(path.c_str(), entry.second.mode) == 0, "set the mode of", path);
  });
}

Listing ReadListing(const fs::path& root) {
  Listing listing;
  ReadFolder(root, root, listing);
  return listing;
}

}  // namespace unzrp::testing::model
