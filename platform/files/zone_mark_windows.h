// The zone a file came from, on Windows: its Zone.Identifier stream ("[ZoneTransfer]
// ZoneId=3", for a file from the internet), which the system and other programs read to warn
// before a downloaded file is run. A file extracted from a marked pack is marked as the pack is,
// as the system's own extraction marks it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace unzrp {

// The pack's stream at `longPath` (the \\?\ form of its path), read whole up to ZONE_MARK_BYTES;
// empty when it has none or a longer one.
std::string ReadZoneMark(const std::wstring& longPath);

// Gives the open file `file` the stream `mark`, through the file's handle. False when the file
// system keeps no streams (FAT), or the stream cannot be written: the file stays as it is.
bool MarkZone(HANDLE file, std::string_view mark);

constexpr DWORD ZONE_MARK_BYTES = 1 << 16;

}  // namespace unzrp
