#include "platform/files/path_rules_windows.h"

#include <windows.h>

#include <vector>

#include "platform/files/path_rules.h"
#include "platform/text/wide_text_windows.h"

namespace unzrp {
namespace {

constexpr std::wstring_view LONG_PREFIX = L"\\\\?\\";

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

bool EqualIgnoringCase(std::wstring_view text, std::wstring_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (AsciiUpper(text[i]) != upper[i]) return false;
  }
  return true;
}

std::wstring_view WithoutTrailing(std::wstring_view text, std::wstring_view characters) {
  const std::size_t last = text.find_last_not_of(characters);
  return last == std::wstring_view::npos ? std::wstring_view() : text.substr(0, last + 1);
}

std::vector<std::wstring_view> Components(std::wstring_view path) {
  std::vector<std::wstring_view> components;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (i > start) components.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return components;
}

// Reads components as Windows does, onto `kept`, never going back below `floor` of them.
void Take(const std::vector<std::wstring_view>& components, bool lastOfPath, std::size_t floor,
          std::vector<std::wstring_view>& kept) {
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::wstring_view component = components[i];
    if (component == L".") continue;
    if (component == L"..") {
      if (kept.size() > floor) kept.pop_back();
      continue;
    }
    std::wstring_view read = component;
    if (lastOfPath && i + 1 == components.size()) {
      read = WithoutTrailing(read, L". ");
    } else if (read.back() == L'.') {
      read.remove_suffix(1);
    }
    // What is left of "..." or ". ." names nothing beneath the folder: it counts for nothing.
    if (read.find_first_not_of(L'.') != std::wstring_view::npos) kept.push_back(read);
  }
}

}  // namespace

bool NamesDevice(std::wstring_view component) {
  const std::wstring_view base = WithoutTrailing(component.substr(0, component.find(L'.')), L" ");
  for (const std::wstring_view device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
    if (EqualIgnoringCase(base, device)) return true;
  }
  if (base.size() != 4) return false;
  if (!EqualIgnoringCase(base.substr(0, 3), L"COM") &&
      !EqualIgnoringCase(base.substr(0, 3), L"LPT"))
    return false;
  const wchar_t digit = base[3];
  return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
         digit == L'\u00B3';
}

bool HoldsReservedCharacter(std::wstring_view component) {
  for (const wchar_t c : component) {
    if (c < 0x20 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos) {
      return true;
    }
  }
  return false;
}

std::wstring LongPathForm(std::wstring_view folder, std::wstring_view relative) {
  const std::vector<std::wstring_view> below = Components(relative);
  std::wstring root;
  std::vector<std::wstring_view> kept;
  if (folder.starts_with(LONG_PREFIX)) {
    root = folder;
    while (root.size() > LONG_PREFIX.size() && root.back() == L'\\') root.pop_back();
  } else if (folder.size() >= 2 && IsSeparator(folder[0]) && IsSeparator(folder[1])) {
    // \\.\C:\x is the volume's own name for C:\x; \\server\share\x is on a share.
    const std::vector<std::wstring_view> parts = Components(folder);
    if (parts.size() < 2) return {};
    const bool device =
        folder.size() >= 4 && (folder[2] == L'.' || folder[2] == L'?') && IsSeparator(folder[3]);
    root = std::wstring(LONG_PREFIX);
    if (device) {
      root.append(parts[1]);
    } else {
      root.append(L"UNC\\").append(parts[0]).append(L"\\").append(parts[1]);
    }
    Take({parts.begin() + 2, parts.end()}, below.empty(), 0, kept);
  } else if (folder.size() >= 3 && IsAsciiLetter(folder[0]) && folder[1] == L':' &&
             IsSeparator(folder[2])) {
    root = std::wstring(LONG_PREFIX).append(folder.substr(0, 2));
    Take(Components(folder.substr(3)), below.empty(), 0, kept);
  } else {
    return {};
  }
  Take(below, true, kept.size(), kept);
  std::wstring path = root;
  for (const std::wstring_view component : kept) path.append(L"\\").append(component);
  // A drive's root is "C:\", never "C:", which is the drive's working folder.
  if (kept.empty() && path.back() == L':') path.append(L"\\");
  return path;
}

std::wstring LongPathOf(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  std::wstring form = LongPathForm(wide);
  if (!form.empty() || wide.empty()) return form;
  std::wstring full(::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
  const DWORD n =
      ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (n == 0 || n >= full.size()) return {};
  full.resize(n);
  return LongPathForm(full);
}

// Windows drops the dots and spaces at the end of a component, so "..", ".. " and "..." all
// reach the parent folder; only "." is harmless. A colon names a stream of another file ("a:b")
// or a drive ("C:x"), never a file of its own. A device name leads to the device, in no folder.
bool ComponentLeavesFolder(std::string_view component) {
  if (component.find(':') != std::string_view::npos) return true;
  if (NamesDevice(WideFromUtf8(component))) return true;
  if (component.empty() || component == ".") return false;
  return component.find_first_not_of(". ") == std::string_view::npos;
}

}  // namespace unzrp
