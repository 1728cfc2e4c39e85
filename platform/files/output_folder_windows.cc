// Files beneath the chosen folder, on Windows. Every path goes to the system in its \\?\ form, so
// that it works at any length; the names Windows would refuse or rewrite in a short path are
// refused or rewritten first (platform/path_rules_windows.h). Each folder on the way is opened
// and held, which keeps it from being moved or deleted, until the file is open; a link or
// junction among them must resolve beneath the chosen folder; and so must the file itself,
// whatever led to it.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_id_windows.h"
#include "platform/files/name_rules.h"
#include "platform/files/output_file_windows.h"
#include "platform/files/output_folder.h"
#include "platform/files/path_rules_windows.h"
#include "platform/text/wide_text_windows.h"

namespace unzrp {
namespace {

constexpr DWORD PATH_CHARACTERS = 32768;

// Others may read and write what is open here, as with _wfopen, but not move or delete it.
constexpr DWORD FOLDER_SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE;
// The file being written may be deleted while it is open: by this program, should it turn out
// to be outside the folder after all.
constexpr DWORD FILE_SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

constexpr const char* LEADS_OUT = "leads out of the folder";

struct HandleClose {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleClose>;

// FILE_FLAG_BACKUP_SEMANTICS opens folders too; links are followed.
Handle OpenExisting(const std::wstring& path) {
  const HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FOLDER_SHARING, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

bool IsFolder(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileInformationByHandle(handle, &info) != 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A symbolic link, a junction or another reparse point, asked of the path rather than of a handle:
// Wine shows the links made on Linux as such there, and only there.
bool IsLink(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The system's words for an error, without the full stop and line end they end with.
std::string SystemWords(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = n != 0 ? std::wstring(text, n) : L"error " + std::to_wstring(error);
  ::LocalFree(text);
  while (!words.empty() && std::wstring_view(L"\r\n. ").find(words.back()) != std::wstring::npos) {
    words.pop_back();
  }
  return Utf8FromWide(words);
}

// What NtQueryObject is asked for a name with, and answers, which the SDK's winternl.h does not
// declare (mingw-w64's does, under names of its own).
constexpr auto OBJECT_NAME_CLASS = static_cast<OBJECT_INFORMATION_CLASS>(1);
struct ObjectName {
  UNICODE_STRING name;
};
// A success or an informational status; a warning or an error is negative.
constexpr bool IsNtSuccess(NTSTATUS status) { return status >= 0; }

// The name the system resolved an open file or folder to, every link and junction followed,
// volume included ("\Device\HarddiskVolume2\Users\x\"), with a "\" at its end. It is what
// GetFinalPathNameByHandleW is made from, without the drive letter that function looks up; and
// Wine's GetFinalPathNameByHandleW fails from about 270 characters on, this at any length.
std::wstring ResolvedName(HANDLE handle) {
  // Most names fit the first buffer; a longer one is asked for again with the size it needs.
  std::vector<std::byte> buffer(sizeof(ObjectName) + 1024 * sizeof(wchar_t));
  for (int attempt = 0; attempt < 2; ++attempt) {
    ULONG size = 0;
    const NTSTATUS status = ::NtQueryObject(handle, OBJECT_NAME_CLASS, buffer.data(),
                                            static_cast<ULONG>(buffer.size()), &size);
    if (IsNtSuccess(status)) {
      ObjectName info{};
      std::memcpy(&info, buffer.data(), sizeof info);
      std::wstring name(info.name.Buffer, info.name.Length / sizeof(wchar_t));
      if (name.empty() || name.back() != L'\\') name.push_back(L'\\');
      return name;
    }
    buffer.resize(std::max<std::size_t>(
        size, sizeof(ObjectName) + std::size_t{2} * PATH_CHARACTERS * sizeof(wchar_t)));
  }
  return {};
}

// The folder itself or anything beneath it. Names on Windows are compared ignoring case.
bool ResolvesWithin(HANDLE handle, const std::wstring& folder) {
  const std::wstring name = ResolvedName(handle);
  return !name.empty() && name.size() >= folder.size() &&
         ::CompareStringOrdinal(name.data(), static_cast<int>(folder.size()), folder.data(),
                                static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

// Deletes a file this program has just created, through its handle.
void Remove(HANDLE file) {
  const HANDLE deletable = ::ReOpenFile(file, DELETE, FILE_SHARING, 0);
  if (deletable == INVALID_HANDLE_VALUE) return;
  FILE_DISPOSITION_INFO disposition{TRUE};
  ::SetFileInformationByHandle(deletable, FileDispositionInfo, &disposition, sizeof disposition);
  ::CloseHandle(deletable);
}

class WindowsOutputFolder final : public OutputFolder {
 public:
  WindowsOutputFolder(std::wstring path, Handle folder, std::wstring resolvedName)
      : path_(std::move(path)), folder_(std::move(folder)), resolved_(std::move(resolvedName)) {}

  OpenedFile OpenForWriting(std::string_view path, const WriteRules& rules) override {
    std::wstring relative;
    std::string_view last;
    for (std::size_t start = 0; start <= path.size();) {
      const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
      last = path.substr(start, end - start);
      // Never handed to the system: names it would read as another file's, or a device's.
      if (std::string reason = ComponentRefusal(last); !reason.empty()) {
        return {nullptr, std::move(reason)};
      }
      if (!last.empty()) relative.append(L"\\").append(WideFromUtf8(last));
      start = end + 1;
    }
    if (last.empty() || last == ".") return {nullptr, "names a folder, not a file"};
    const std::wstring full = LongPathForm(path_, relative);
    std::wstring base = LongPathForm(path_);
    if (base.back() != L'\\') base.push_back(L'\\');
    if (full.size() <= base.size() || !full.starts_with(base)) return {nullptr, "has no name"};

    // Folder by folder: each opened, checked and held until the file is open.
    std::vector<Handle> held;
    for (std::size_t slash = full.find(L'\\', base.size()); slash != std::wstring::npos;
         slash = full.find(L'\\', slash + 1)) {
      OpenedFile refused = EnterFolder(full.substr(0, slash), rules.makeFolders, held);
      if (!refused.reason.empty()) return refused;
    }
    return OpenFile(full, rules);
  }

 private:
  // Why the folder at `path` cannot be entered, or no reason.
  OpenedFile EnterFolder(const std::wstring& path, bool make, std::vector<Handle>& held) const {
    Handle folder = OpenExisting(path);
    if (!folder) {
      const DWORD error = ::GetLastError();
      const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
      if (!make || !missing) return {nullptr, SystemWords(error), missing};
      // Its parent is held and lies beneath the folder, so this one is made there.
      if (::CreateDirectoryW(path.c_str(), nullptr) == 0 &&
          ::GetLastError() != ERROR_ALREADY_EXISTS) {
        return {nullptr, SystemWords(::GetLastError())};
      }
      folder = OpenExisting(path);
      if (!folder) return {nullptr, SystemWords(::GetLastError())};
    }
    if (!IsFolder(folder.get())) return {nullptr, SystemWords(ERROR_PATH_NOT_FOUND)};
    // Held open, the folder cannot be moved, so its path still names it. A plain folder lies
    // where its path says, in a parent that has been checked; a link or junction may lead
    // anywhere, and must lead beneath the chosen folder.
    if (IsLink(path) && !ResolvesWithin(folder.get(), resolved_)) return {nullptr, LEADS_OUT};
    held.push_back(std::move(folder));
    return {};
  }

  OpenedFile OpenFile(const std::wstring& path, const WriteRules& rules) const {
    // A link in the last place may lead anywhere, to a file it would create there too.
    if (IsLink(path)) {
      const Handle target = OpenExisting(path);
      if (!target || !ResolvesWithin(target.get(), resolved_)) return {nullptr, LEADS_OUT};
    }
    // OPEN_ALWAYS, not CREATE_ALWAYS: the file is cut only once it is known, through the handle
    // that is then written, to be a disk file of one name beneath the folder and not the pack;
    // what the handle is on cannot change. A folder, a read-only file or a name the file system
    // refuses cannot be opened.
    const HANDLE opened = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARING, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      const DWORD attributes = ::GetFileAttributesW(path.c_str());
      if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
              FILE_ATTRIBUTE_READONLY) {
        return {nullptr, "is read-only"};
      }
      return {nullptr, SystemWords(error), error == ERROR_PATH_NOT_FOUND};
    }
    const bool created = ::GetLastError() != ERROR_ALREADY_EXISTS;
    Handle file(opened);
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) return {nullptr, "is not a regular file"};
    BY_HANDLE_FILE_INFORMATION info{};
    std::string reason;
    std::optional<FileId> id;
    if (!ResolvesWithin(file.get(), resolved_)) {
      reason = LEADS_OUT;
    } else if (rules.keep && (!(id = IdOf(file.get())) || *id == *rules.keep)) {
      reason = "is the pack being read";
    } else if (::GetFileInformationByHandle(file.get(), &info) == 0) {
      reason = SystemWords(::GetLastError());
    } else if (info.nNumberOfLinks > 1) {
      reason = "has other names; writing it would change them too";
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      // Windows refuses to open it for writing; Wine, run by root, opens it all the same.
      reason = "is read-only";
    } else if (::SetEndOfFile(file.get()) == 0) {
      reason = SystemWords(::GetLastError());
    }
    if (!reason.empty()) {
      if (created) Remove(file.get());
      return {nullptr, std::move(reason)};
    }
    return {std::make_unique<WindowsOutputFile>(file.release()), {}};
  }

  std::wstring path_;      // the chosen folder, in the \\?\ form
  Handle folder_;          // held open, so that it cannot be moved or deleted during the run
  std::wstring resolved_;  // the name it resolves to, with a "\" at the end
};

}  // namespace

std::unique_ptr<OutputFolder> OpenOutputFolder(const std::string& path) {
  std::wstring longPath = LongPathOf(path);
  if (longPath.empty()) return nullptr;
  Handle folder = OpenExisting(longPath);
  if (!folder || !IsFolder(folder.get())) return nullptr;
  std::wstring resolvedName = ResolvedName(folder.get());
  if (resolvedName.empty()) return nullptr;
  return std::make_unique<WindowsOutputFolder>(std::move(longPath), std::move(folder),
                                               std::move(resolvedName));
}

}  // namespace unzrp
