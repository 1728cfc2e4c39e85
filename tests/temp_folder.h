// A fresh folder under the system's temporary folder, removed with everything in it at the end
// of the test, unless kept (to repeat a failing case by hand).
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace unzrp::testing {

class TempFolder {
 public:
  // Portable stand-in for mkdtemp: create_directory fails on a name that is taken.
  TempFolder() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = std::filesystem::temp_directory_path() / ("unzrp-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) return;
    }
    throw std::runtime_error("cannot make a temporary folder");
  }
  ~TempFolder() {
    if (kept_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  void Keep() { kept_ = true; }

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A path as UTF-8 text with "/" between its parts, on every platform.
inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return {text.begin(), text.end()};
}

inline std::filesystem::path PathFromUtf8(const std::string& text) {
  return std::u8string(text.begin(), text.end());
}

// What is in a folder, files and all, by name (as Utf8 gives it), sorted: no temporary file may be
// left beside a pack.
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::transform(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator(),
                 std::back_inserter(names), [](const std::filesystem::directory_entry& item) {
                   return Utf8(item.path().filename());
                 });
  std::sort(names.begin(), names.end());
  return names;
}

// Every regular file below `folder`, by path relative to it (as Utf8 gives it), with its bytes.
inline std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) {
      files[Utf8(std::filesystem::relative(item.path(), folder))] = ReadFile(item.path());
    }
  }
  return files;
}

// Everything below `folder`, by relative path: a file's bytes, "folder" or "link to TARGET"; so
// that two snapshots differ when anything was added, removed or changed.
inline std::map<std::string, std::string> TreeIn(const std::filesystem::path& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = Utf8(std::filesystem::relative(item.path(), folder));
    if (item.is_symlink()) {
      tree[name] = "link to " + Utf8(std::filesystem::read_symlink(item.path()));
    } else if (item.is_directory()) {
      tree[name] = "folder";
    } else {
      tree[name] = "file: " + ReadFile(item.path());
    }
  }
  return tree;
}

}  // namespace unzrp::testing
