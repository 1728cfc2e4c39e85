#include "platform/files/zone_mark_windows.h"

#include <urlmon.h>

#include "platform/files/open_relative_windows.h"

namespace unzrp {
namespace {

constexpr std::wstring_view STREAM = L":Zone.Identifier";
constexpr DWORD SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The errors of a stream that is not there, or of a file system that has none.
bool IsNoStream(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_INVALID_PARAMETER ||
         error == ERROR_NOT_SUPPORTED;
}

std::string MarkOfZone(DWORD zone) {
  return "[ZoneTransfer]\r\nZoneId=" + std::to_string(zone) + "\r\n";
}

// The path as the system's zones know it: without the \\?\ form.
std::wstring PlainPathOf(const std::wstring& longPath) {
  constexpr std::wstring_view LONG = L"\\\\?\\";
  constexpr std::wstring_view LONG_UNC = L"\\\\?\\UNC\\";
  if (longPath.starts_with(LONG_UNC)) return L"\\\\" + longPath.substr(LONG_UNC.size());
  if (longPath.starts_with(LONG)) return longPath.substr(LONG.size());
  return longPath;
}

FoundZoneMark NotOpened(DWORD error) {
  return {IsNoStream(error) ? FoundZoneMark::Found::NONE : FoundZoneMark::Found::UNREADABLE, {}};
}

FoundZoneMark ReadWhole(const Handle& stream) {
  std::string mark(ZONE_MARK_BYTES + 1, '\0');
  DWORD got = 0;
  DWORD total = 0;
  while (total < mark.size()) {
    if (::ReadFile(stream.get(), mark.data() + total, static_cast<DWORD>(mark.size()) - total, &got,
                   nullptr) == 0) {
      return {FoundZoneMark::Found::UNREADABLE, {}};
    }
    if (got == 0) break;
    total += got;
  }
  if (total > ZONE_MARK_BYTES) return {FoundZoneMark::Found::UNREADABLE, {}};
  mark.resize(total);
  return {FoundZoneMark::Found::WHOLE, std::move(mark)};
}

}  // namespace

FoundZoneMark FindZoneMark(const std::wstring& longPath) {
  const std::wstring path = longPath + std::wstring(STREAM);
  const Handle stream =
      OwnHandle(::CreateFileW(path.c_str(), GENERIC_READ, SHARING, nullptr, OPEN_EXISTING,
                              SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
  if (!stream) return NotOpened(::GetLastError());
  return ReadWhole(stream);
}

FoundZoneMark FindZoneMarkOf(HANDLE file) {
  const RelativeOpen stream =
      OpenRelative(file, STREAM, GENERIC_READ, SHARING, Disposition::OPEN, Kind::FILE, true);
  if (!stream.handle) return NotOpened(stream.error);
  return ReadWhole(stream.handle);
}

std::string ZoneMarkToGive(const FoundZoneMark& found, std::optional<DWORD> pathZone) {
  switch (found.found) {
    case FoundZoneMark::Found::WHOLE:
      return found.text;
    case FoundZoneMark::Found::UNREADABLE:
      return MarkOfZone(INTERNET_ZONE);
    case FoundZoneMark::Found::NONE:
      break;
  }
  if (pathZone == INTERNET_ZONE || pathZone == RESTRICTED_ZONE) return MarkOfZone(*pathZone);
  return {};
}

std::optional<DWORD> ZoneOfPath(const std::wstring& longPath) {
  // A path on a drive of this machine is in its own zone, whatever the zones say of the web:
  // only a share (UNC, or a drive mapped to one) is asked about, as the zones' library is slow
  // to load.
  const std::wstring plain = PlainPathOf(longPath);
  if (plain.size() >= 3 && plain[1] == L':' && plain[2] == L'\\' &&
      ::GetDriveTypeW(plain.substr(0, 3).c_str()) != DRIVE_REMOTE) {
    return LOCAL_MACHINE_ZONE;
  }
  // urlmon.dll is no DLL Windows always takes from System32: it is loaded from there by name.
  HMODULE urlmon = ::LoadLibraryExW(L"urlmon.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (urlmon == nullptr) return std::nullopt;
  using CreateManager = HRESULT(WINAPI*)(IServiceProvider*, IInternetSecurityManager**, DWORD);
  const auto create = reinterpret_cast<CreateManager>(
      reinterpret_cast<void*>(::GetProcAddress(urlmon, "CoInternetCreateSecurityManager")));
  std::optional<DWORD> zone;
  IInternetSecurityManager* manager = nullptr;
  if (create != nullptr && SUCCEEDED(create(nullptr, &manager, 0)) && manager != nullptr) {
    DWORD found = 0;
    if (SUCCEEDED(manager->MapUrlToZone(plain.c_str(), &found, MUTZ_ISFILE | MUTZ_DONT_UNESCAPE))) {
      zone = found;
    }
    manager->Release();
  }
  ::FreeLibrary(urlmon);
  return zone;
}

std::string ReadZoneMark(const std::wstring& longPath) {
  const FoundZoneMark found = FindZoneMark(longPath);
  return ZoneMarkToGive(
      found, found.found == FoundZoneMark::Found::NONE ? ZoneOfPath(longPath) : std::nullopt);
}

bool MarkZone(HANDLE file, std::string_view mark) {
  const RelativeOpen stream = OpenRelative(file, STREAM, GENERIC_WRITE, SHARING,
                                           Disposition::OVERWRITE_IF, Kind::FILE, true);
  if (!stream.handle) return false;
  DWORD put = 0;
  return ::WriteFile(stream.handle.get(), mark.data(), static_cast<DWORD>(mark.size()), &put,
                     nullptr) != 0 &&
         put == mark.size();
}

}  // namespace unzrp
