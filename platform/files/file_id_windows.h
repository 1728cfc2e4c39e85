// Which file a Windows handle is on: the volume and the file's index on it name one file,
// whatever name or hard link leads to it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "platform/files/file_stream.h"

namespace unzrp {

// None for a handle that cannot tell (a console, say).
inline std::optional<FileId> IdOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(file, &info) == 0) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                (std::uint64_t{info.nFileIndexHigh} << 32U) | info.nFileIndexLow};
}

}  // namespace unzrp
