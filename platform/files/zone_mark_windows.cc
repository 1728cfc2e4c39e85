#include "platform/files/zone_mark_windows.h"

#include "platform/files/open_relative_windows.h"

namespace unzrp {
namespace {

constexpr std::wstring_view STREAM = L":Zone.Identifier";
constexpr DWORD SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE;

}  // namespace

std::string ReadZoneMark(const std::wstring& longPath) {
  const std::wstring path = longPath + std::wstring(STREAM);
  const Handle stream =
      OwnHandle(::CreateFileW(path.c_str(), GENERIC_READ, SHARING, nullptr, OPEN_EXISTING,
                              SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
  if (!stream) return {};
  std::string mark(ZONE_MARK_BYTES + 1, '\0');
  DWORD got = 0;
  DWORD total = 0;
  while (total < mark.size() &&
         ::ReadFile(stream.get(), mark.data() + total, static_cast<DWORD>(mark.size()) - total,
                    &got, nullptr) != 0 &&
         got != 0) {
    total += got;
  }
  if (total > ZONE_MARK_BYTES) return {};
  mark.resize(total);
  return mark;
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
