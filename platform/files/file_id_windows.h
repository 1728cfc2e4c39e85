// Which file a Windows handle is on: the volume's serial number and the file's id on it name one
// file, whatever name or hard link leads to it. The id is the 128-bit one, which every file
// system keeps unique (ReFS does not keep the old 64-bit file index so); where the call for it
// fails (a file system or a system that does not have it), the 64-bit index stands in. A file
// system either has the 128-bit id or not, so the ids of one file are always made the same way.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/files/file_stream.h"

namespace unzrp {

// None for a handle that cannot tell (a console, say).
inline std::optional<FileId> IdOf(HANDLE file) {
  FILE_ID_INFO wide{};
  if (::GetFileInformationByHandleEx(file, FileIdInfo, &wide, sizeof wide) != 0) {
    FileId id{wide.VolumeSerialNumber};
    static_assert(sizeof wide.FileId.Identifier == sizeof id.inode + sizeof id.inodeHigh);
    std::memcpy(&id.inode, &wide.FileId.Identifier[0], sizeof id.inode);
    std::memcpy(&id.inodeHigh, &wide.FileId.Identifier[sizeof id.inode], sizeof id.inodeHigh);
    return id;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(file, &info) == 0) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                (std::uint64_t{info.nFileIndexHigh} << 32U) | info.nFileIndexLow};
}

}  // namespace unzrp
