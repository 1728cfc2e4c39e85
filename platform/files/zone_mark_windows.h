// The zone a file came from, on Windows: its Zone.Identifier stream ("[ZoneTransfer]
// ZoneId=3", for a file from the internet), which the system and other programs read to warn
// before a downloaded file is run. A file extracted from a marked pack is marked as the pack is,
// as the system's own extraction marks it, and so is a pack read from a place the system puts
// in the internet or the restricted zone (a WebDAV or UNC path) when it carries no mark; a pack
// that zrp rewrites keeps its mark.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace unzrp {

constexpr DWORD ZONE_MARK_BYTES = 1 << 16;
constexpr DWORD LOCAL_MACHINE_ZONE = 0;  // URLZONE_LOCAL_MACHINE
constexpr DWORD INTERNET_ZONE = 3;       // URLZONE_INTERNET
constexpr DWORD RESTRICTED_ZONE = 4;     // URLZONE_UNTRUSTED

// What a file's Zone.Identifier stream holds, as far as it can be read.
struct FoundZoneMark {
  enum class Found {
    NONE,        // no stream, or a file system without streams
    WHOLE,       // read whole, up to ZONE_MARK_BYTES: `text`
    UNREADABLE,  // there, but longer, or not to be opened or read
  };
  Found found = Found::NONE;
  std::string text;
};

// The stream of the file at `longPath` (the \\?\ form of its path).
FoundZoneMark FindZoneMark(const std::wstring& longPath);

// The stream of the open file `file`, opened through the file's handle.
FoundZoneMark FindZoneMarkOf(HANDLE file);

// The mark a file written from a file with the mark `found` is given; empty for none. A mark
// read whole is kept as it is. One that cannot be, still says that the file came from elsewhere:
// it becomes the internet zone's, the zone the system assumes of a download. Without a mark, a
// `pathZone` (the system's zone for the file's path) of the internet or the restricted zone
// gives that zone's mark.
std::string ZoneMarkToGive(const FoundZoneMark& found, std::optional<DWORD> pathZone);

// The system's zone (MapUrlToZone) for the file at `longPath`, which for a drive of this machine
// (not one mapped to a share) is the machine's own; none when it cannot tell.
std::optional<DWORD> ZoneOfPath(const std::wstring& longPath);

// The mark for what is extracted from the pack at `longPath`: ZoneMarkToGive of its stream and
// the zone of its path.
std::string ReadZoneMark(const std::wstring& longPath);

// Gives the open file `file` the stream `mark`, through the file's handle. False when the file
// system keeps no streams (FAT), or the stream cannot be written: the file stays as it is.
bool MarkZone(HANDLE file, std::string_view mark);

}  // namespace unzrp
