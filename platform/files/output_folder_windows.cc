// Files beneath the chosen folder, on Windows. The names in an entry's path are read as Windows
// reads a short path (platform/path_rules_windows.h), and the names it would refuse or rewrite
// are refused or rewritten first. Then every folder on the way is opened by its name in the
// folder before it, through that folder's handle, and held until the file is open, so nothing
// done to the paths meanwhile changes where the file goes: a link or junction is opened itself,
// and entered only when it resolves beneath the chosen folder; missing folders are made in the
// held one; and the file is opened in the last folder, never created through a link.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_id_windows.h"
#include "platform/files/name_rules.h"
#include "platform/files/open_relative_windows.h"
#include "platform/files/output_file_windows.h"
#include "platform/files/output_folder.h"
#include "platform/files/path_rules_windows.h"
#include "platform/files/system_reason_windows.h"
#include "platform/files/zone_mark_windows.h"
#include "platform/text/wide_text_windows.h"

namespace unzrp {
namespace {

constexpr DWORD PATH_CHARACTERS = 32768;

// Others may read and write what is open here, as with _wfopen, but not move or delete it.
constexpr DWORD FOLDER_SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE;
// The file being written may be deleted while it is open: by this program, should it turn out
// to be outside the folder after all.
constexpr DWORD FILE_SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The chosen folder, its own links followed (the user chose it); FILE_FLAG_BACKUP_SEMANTICS
// opens folders.
Handle OpenChosenFolder(const std::wstring& path) {
  return OwnHandle(::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FOLDER_SHARING, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
}

bool IsFolder(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileInformationByHandle(handle, &info) != 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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

bool SameName(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The folder itself or anything beneath it, by the folder's identity, never by a name compared
// ignoring case: where names differ only in case (a case-sensitive folder, a share), a link may
// lead to a sibling spelled like the folder in another case. A resolved name that begins with
// the folder's, exactly, is beneath it: the folder is held open, so neither it nor a folder above
// it can be renamed meanwhile. One that begins with it in another case is beneath it only when
// the folder at that place is the held one, as on a file system that ignores case.
bool ResolvesWithin(HANDLE handle, const std::wstring& folder, const FileId& folderId) {
  const std::wstring name = ResolvedName(handle);
  if (name.empty() || name.size() < folder.size()) return false;
  if (name.starts_with(folder)) return true;
  if (!SameName(std::wstring_view(name).substr(0, folder.size()), folder)) return false;
  // Without its "\" at the end, as a folder is opened. (A volume's root, which needs it, is never
  // spelled in another case: its name is the system's, not a path's.)
  const std::wstring_view place = std::wstring_view(name).substr(0, folder.size() - 1);
  const RelativeOpen there = OpenRelative(nullptr, place, 0, FOLDER_SHARING | FILE_SHARE_DELETE,
                                          Disposition::OPEN, Kind::FOLDER, false);
  const std::optional<FileId> id = there.handle ? IdOf(there.handle.get()) : std::nullopt;
  return id && *id == folderId;
}

// Whether a reparse point is a link, a symbolic link or a junction, which leads to another
// place; any other kind (an app execution alias, a link of the Linux subsystem, a cloud file)
// is what the system makes of it when it is opened.
bool IsLink(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  return ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) != 0 &&
         (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

// The long name of the file at `path` (the \\?\ form) when its last component `name` is not that
// name but the file's 8.3 short name (LONGFI~1.TXT for longfilename.txt); empty otherwise. The
// folder's listing tells, by the folder's path: the file is still written, if at all, through
// its handle.
std::wstring LongNameBehindShortName(const std::wstring& path, std::wstring_view name) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(path.c_str(), FindExInfoStandard, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return {};
  ::FindClose(search);
  if (SameName(found.cFileName, name) || !SameName(found.cAlternateFileName, name)) return {};
  return found.cFileName;
}

// Deletes a file this program has just created, through its handle, which may delete it.
void Remove(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

class WindowsOutputFolder final : public OutputFolder {
 public:
  WindowsOutputFolder(std::wstring path, Handle folder, std::wstring resolvedName, FileId id)
      : path_(std::move(path)),
        folder_(std::move(folder)),
        resolved_(std::move(resolvedName)),
        id_(id) {}

  OpenedFile OpenForWriting(std::string_view path, const WriteRules& rules) override {
    Reached reached = Reach(path, rules.makeFolders);
    if (reached.refused.refusal != WriteRefusal::NONE) return std::move(reached.refused);
    return OpenFile(reached.parent, reached.full, reached.start, rules);
  }

  ExaminedFile Examine(std::string_view path, const WriteRules& rules) override {
    const Reached reached = Reach(path, false);
    if (reached.refused.refusal == WriteRefusal::FOLDER_MISSING && rules.makeFolders) return {};
    if (reached.refused.refusal != WriteRefusal::NONE) {
      return {false, false, reached.refused.reason, reached.refused.refusal};
    }
    const std::wstring_view name = std::wstring_view(reached.full).substr(reached.start);
    RelativeOpen file = OpenRelative(reached.parent, name, FILE_READ_ATTRIBUTES, FILE_SHARING,
                                     Disposition::OPEN, Kind::EITHER, false);
    if (!file.handle) {
      if (IsMissing(file.error)) return {};
      return {false, false, SystemReason(file.error), WriteRefusal::SYSTEM};
    }
    if (rules.keepExisting) return Examined(Refused(WriteRefusal::KEPT_EXISTING), false);
    bool followed = false;
    if (IsReparsePoint(file.handle.get())) {
      const bool link = IsLink(file.handle.get());
      file = OpenRelative(reached.parent, name, FILE_READ_ATTRIBUTES, FILE_SHARING,
                          Disposition::OPEN, Kind::EITHER, true);
      if (!file.handle) {
        return Examined(Refused(link ? WriteRefusal::LEADS_OUT : WriteRefusal::NOT_REGULAR), false);
      }
      followed = link;
    }
    // A folder cannot be opened as a file: the run is told that access is denied.
    if (IsFolder(file.handle.get())) {
      return Examined(Unopened(SystemReason(ERROR_ACCESS_DENIED), false), false);
    }
    const std::wstring longName =
        followed ? std::wstring() : LongNameBehindShortName(reached.full, name);
    return Examined(Judge(file.handle.get(), rules, longName),
                    ::GetFileType(file.handle.get()) == FILE_TYPE_DISK);
  }

 private:
  // The folder that holds the last component of a path, reached folder by folder and held, with
  // the \\?\ form of the path and where that component's name starts in it; or why it cannot be
  // reached.
  struct Reached {
    std::vector<Handle> held;
    HANDLE parent = nullptr;
    std::wstring full;
    std::size_t start = 0;
    OpenedFile refused;
  };

  static ExaminedFile Examined(const OpenedFile& judged, bool regular) {
    return {true, regular, judged.reason, judged.refusal};
  }

  Reached Reach(std::string_view path, bool makeFolders) const {
    Reached reached;
    std::wstring relative;
    std::string_view last;
    for (std::size_t start = 0; start <= path.size();) {
      const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
      last = path.substr(start, end - start);
      // Never handed to the system: names it would read as another file's, or a device's.
      if (std::string reason = ComponentRefusal(last); !reason.empty()) {
        reached.refused = {nullptr, std::move(reason), WriteRefusal::NAME_RULE};
        return reached;
      }
      if (!last.empty()) relative.append(L"\\").append(WideFromUtf8(last));
      start = end + 1;
    }
    if (last.empty() || last == ".") {
      reached.refused = Refused(WriteRefusal::NAMES_A_FOLDER);
      return reached;
    }
    // The components as Windows reads them: the long form of the path, beneath the folder's.
    reached.full = LongPathForm(path_, relative);
    const std::wstring& full = reached.full;
    std::wstring base = LongPathForm(path_);
    if (base.back() != L'\\') base.push_back(L'\\');
    if (full.size() <= base.size() || !full.starts_with(base)) {
      reached.refused = Refused(WriteRefusal::NO_NAME);
      return reached;
    }

    // Folder by folder, each in the one before: opened, checked and held until the file is open.
    reached.parent = folder_.get();
    std::size_t start = base.size();
    for (std::size_t slash = full.find(L'\\', start); slash != std::wstring::npos;
         slash = full.find(L'\\', start)) {
      Handle entered;
      OpenedFile refused =
          EnterFolder(reached.parent, std::wstring_view(full).substr(start, slash - start),
                      makeFolders, entered);
      if (refused.refusal != WriteRefusal::NONE) {
        reached.refused = std::move(refused);
        return reached;
      }
      reached.parent = entered.get();
      reached.held.push_back(std::move(entered));
      start = slash + 1;
    }
    reached.start = start;
    return reached;
  }

  // Why the folder `name` in `parent` cannot be entered, or no reason and the folder in `entered`.
  OpenedFile EnterFolder(HANDLE parent, std::wstring_view name, bool make, Handle& entered) const {
    RelativeOpen folder =
        OpenRelative(parent, name, FILE_TRAVERSE, FOLDER_SHARING,
                     make ? Disposition::OPEN_IF : Disposition::OPEN, Kind::FOLDER, false);
    if (!folder.handle) {
      // A file of that name is no folder: the path is not found, as Windows says of it.
      const DWORD error = folder.error == ERROR_DIRECTORY ? ERROR_PATH_NOT_FOUND : folder.error;
      return Unopened(SystemReason(error), !make && IsMissing(folder.error));
    }
    // A link or junction may lead anywhere; it is followed, never made through, and must lead
    // beneath the chosen folder. Where the system follows links made outside it before telling
    // (Wine), the name the handle resolved to tells: every folder held lies beneath.
    if (IsReparsePoint(folder.handle.get())) {
      const bool link = IsLink(folder.handle.get());
      folder = OpenRelative(parent, name, FILE_TRAVERSE, FOLDER_SHARING, Disposition::OPEN,
                            Kind::FOLDER, true);
      if (!folder.handle)
        return Refused(link ? WriteRefusal::LEADS_OUT : WriteRefusal::NOT_REGULAR);
    }
    if (!ResolvesWithin(folder.handle.get(), resolved_, id_)) {
      return Refused(WriteRefusal::LEADS_OUT);
    }
    entered = std::move(folder.handle);
    return {};
  }

  // The file `full` (the \\?\ form of its path; its name from `start` on) in the held folder
  // `parent`, examined before it is cut.
  OpenedFile OpenFile(HANDLE parent, const std::wstring& full, std::size_t start,
                      const WriteRules& rules) const {
    const std::wstring_view name = std::wstring_view(full).substr(start);
    // What is there is opened as it is, a link itself; only a name that holds nothing is made,
    // and then as a file of its own, never through a link (one to nothing included). Another
    // program that makes the name in between is the one case of a second look. A file that is
    // to be kept is never opened: only made.
    if (rules.keepExisting) {
      RelativeOpen made = OpenRelative(parent, name, GENERIC_WRITE | DELETE, FILE_SHARING,
                                       Disposition::CREATE, Kind::FILE, false);
      if (!made.handle && (made.error == ERROR_FILE_EXISTS || made.error == ERROR_ALREADY_EXISTS)) {
        return Refused(WriteRefusal::KEPT_EXISTING);
      }
      if (!made.handle) return NotOpened(parent, name, made.error);
      return Examine(std::move(made), rules, std::wstring());
    }
    RelativeOpen file = OpenRelative(parent, name, GENERIC_WRITE, FILE_SHARING, Disposition::OPEN,
                                     Kind::FILE, false);
    if (!file.handle && IsMissing(file.error)) {
      file = OpenRelative(parent, name, GENERIC_WRITE | DELETE, FILE_SHARING, Disposition::CREATE,
                          Kind::FILE, false);
      if (!file.handle && (file.error == ERROR_FILE_EXISTS || file.error == ERROR_ALREADY_EXISTS)) {
        file = OpenRelative(parent, name, GENERIC_WRITE, FILE_SHARING, Disposition::OPEN,
                            Kind::FILE, false);
        // Still nothing to open, yet a name that is there: a link that leads nowhere.
        if (!file.handle && IsMissing(file.error)) return Refused(WriteRefusal::LEADS_OUT);
      }
    }
    bool followed = false;
    if (file.handle && !file.created && IsReparsePoint(file.handle.get())) {
      // A link in the last place may lead anywhere: to a file that exists beneath the folder.
      const bool link = IsLink(file.handle.get());
      file = OpenRelative(parent, name, GENERIC_WRITE, FILE_SHARING, Disposition::OPEN, Kind::FILE,
                          true);
      if (!file.handle && (IsMissing(file.error) || file.error == ERROR_CANT_ACCESS_FILE)) {
        return Refused(link ? WriteRefusal::LEADS_OUT : WriteRefusal::NOT_REGULAR);
      }
      followed = link;
    }
    if (!file.handle) return NotOpened(parent, name, file.error);
    // A name that is another file's 8.3 short name would write over that file, under a name the
    // pack does not hold; a link's own name is not its target's.
    const std::wstring longName =
        file.created || followed ? std::wstring() : LongNameBehindShortName(full, name);
    return Examine(std::move(file), rules, longName);
  }

  // Why a file could not be opened: a read-only file cannot be opened for writing.
  static OpenedFile NotOpened(HANDLE parent, std::wstring_view name, DWORD error) {
    if (error == ERROR_ACCESS_DENIED) {
      const RelativeOpen looked =
          OpenRelative(parent, name, 0, FILE_SHARING, Disposition::OPEN, Kind::EITHER, false);
      BY_HANDLE_FILE_INFORMATION info{};
      if (looked.handle && ::GetFileInformationByHandle(looked.handle.get(), &info) != 0 &&
          (info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
              FILE_ATTRIBUTE_READONLY) {
        return Refused(WriteRefusal::READ_ONLY);
      }
    }
    if (error == ERROR_DIRECTORY) error = ERROR_ACCESS_DENIED;  // a folder, as CreateFileW says
    return Unopened(SystemReason(error), error == ERROR_PATH_NOT_FOUND);
  }

  // The file is cut only once it is known, through the handle that is then written, to be a disk
  // file of one name beneath the folder and not the pack; what the handle is on cannot change.
  OpenedFile Examine(RelativeOpen opened, const WriteRules& rules,
                     const std::wstring& longName) const {
    Handle file = std::move(opened.handle);
    OpenedFile judged = Judge(file.get(), rules, longName);
    if (judged.refusal == WriteRefusal::NONE && ::SetEndOfFile(file.get()) == 0) {
      judged = Unopened(SystemReason(::GetLastError()), false);
    }
    if (judged.refusal != WriteRefusal::NONE) {
      if (opened.created) Remove(file.get());
      return judged;
    }
    // As the system's own extraction does it: a file system without streams gets none.
    if (!rules.zoneMark.empty()) MarkZone(file.get(), rules.zoneMark);
    return {std::make_unique<WindowsOutputFile>(std::move(file)), {}};
  }

  // Whether the open file may be cut and written: a disk file of one name beneath the folder, not
  // the pack, not read-only, and not another file's short name (`longName`, that file's name).
  OpenedFile Judge(HANDLE file, const WriteRules& rules, const std::wstring& longName) const {
    if (::GetFileType(file) != FILE_TYPE_DISK) {
      ExistingFile other;
      other.regular = false;
      return Refused(JudgeExisting(other, rules.keep));
    }
    if (!ResolvesWithin(file, resolved_, id_)) return Refused(WriteRefusal::LEADS_OUT);
    ExistingFile existing;
    existing.id = IdOf(file);
    existing.regular = true;
    existing.shortNameOf = Utf8FromWide(longName);
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(file, &info) == 0) {
      const DWORD error = ::GetLastError();
      // Even what cannot be examined further may be known to be the pack.
      if (JudgeExisting(existing, rules.keep) == WriteRefusal::IS_THE_PACK) {
        return Refused(WriteRefusal::IS_THE_PACK);
      }
      return Unopened(SystemReason(error), false);
    }
    existing.links = info.nNumberOfLinks;
    // Windows refuses to open a read-only file for writing; Wine, run by root, opens it all the
    // same.
    existing.writable = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
    if (const WriteRefusal refusal = JudgeExisting(existing, rules.keep);
        refusal != WriteRefusal::NONE) {
      OpenedFile refused = Refused(refusal);
      // Named, so that the file it would have written over is told by its own name.
      if (refusal == WriteRefusal::SHORT_NAME) refused.reason += ": " + existing.shortNameOf;
      return refused;
    }
    return {};
  }

  std::wstring path_;      // the chosen folder, in the \\?\ form
  Handle folder_;          // held open, so that it cannot be moved or deleted during the run
  std::wstring resolved_;  // the name it resolves to, with a "\" at the end
  FileId id_;              // which folder it is
};

}  // namespace

OpenedFolder OpenOutputFolder(const std::string& path) {
  std::wstring longPath = LongPathOf(path);
  if (longPath.empty()) return {nullptr, SystemReason(::GetLastError())};
  Handle folder = OpenChosenFolder(longPath);
  if (!folder) return {nullptr, SystemReason(::GetLastError())};
  if (!IsFolder(folder.get())) return {nullptr, SystemReason(ERROR_DIRECTORY)};
  std::wstring resolvedName = ResolvedName(folder.get());
  if (resolvedName.empty()) return {nullptr, SystemReason(ERROR_CANT_RESOLVE_FILENAME)};
  const std::optional<FileId> id = IdOf(folder.get());
  if (!id) return {nullptr, SystemReason(::GetLastError())};
  return {std::make_unique<WindowsOutputFolder>(std::move(longPath), std::move(folder),
                                                std::move(resolvedName), *id),
          {}};
}

}  // namespace unzrp
