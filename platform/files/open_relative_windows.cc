#include "platform/files/open_relative_windows.h"

#include <winternl.h>

namespace unzrp {
namespace {

// NtCreateFile's create options and answers, under names of our own.
constexpr ULONG NT_DIRECTORY_FILE = 0x00000001;
constexpr ULONG NT_SYNCHRONOUS_IO_NONALERT = 0x00000020;
constexpr ULONG NT_NON_DIRECTORY_FILE = 0x00000040;
constexpr ULONG NT_OPEN_REPARSE_POINT = 0x00200000;
constexpr ULONG NT_OBJ_CASE_INSENSITIVE = 0x00000040;
constexpr ULONG_PTR NT_FILE_CREATED = 2;

}  // namespace

RelativeOpen OpenRelative(HANDLE parent, std::wstring_view name, ACCESS_MASK access, ULONG sharing,
                          Disposition disposition, Kind kind, bool follow) {
  UNICODE_STRING text{};
  text.Buffer = const_cast<wchar_t*>(name.data());
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  SECURITY_QUALITY_OF_SERVICE quality{};
  quality.Length = sizeof quality;
  quality.ImpersonationLevel = SecurityIdentification;
  quality.ContextTrackingMode = SECURITY_STATIC_TRACKING;
  quality.EffectiveOnly = FALSE;
  OBJECT_ATTRIBUTES attributes{};
  attributes.Length = sizeof attributes;
  attributes.RootDirectory = parent;
  attributes.ObjectName = &text;
  // Names are compared ignoring case, as CreateFileW compares them.
  attributes.Attributes = NT_OBJ_CASE_INSENSITIVE;
  attributes.SecurityQualityOfService = &quality;
  ULONG options = NT_SYNCHRONOUS_IO_NONALERT;
  if (kind == Kind::FOLDER) options |= NT_DIRECTORY_FILE;
  if (kind == Kind::FILE) options |= NT_NON_DIRECTORY_FILE;
  if (!follow) options |= NT_OPEN_REPARSE_POINT;
  IO_STATUS_BLOCK status{};
  HANDLE handle = nullptr;
  const NTSTATUS result = ::NtCreateFile(
      &handle, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &status, nullptr,
      FILE_ATTRIBUTE_NORMAL, sharing, static_cast<ULONG>(disposition), options, nullptr, 0);
  if (result < 0) return {nullptr, ::RtlNtStatusToDosError(result), false};
  return {Handle(handle), 0, status.Information == NT_FILE_CREATED};
}

bool IsReparsePoint(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  return ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) != 0 &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace unzrp
