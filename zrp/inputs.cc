#include "zrp/inputs.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <numeric>
#include <string_view>

#include "extract/entry_verdict.h"
#include "pack/pack_header.h"
#include "platform/files/file_facts.h"
#include "platform/files/folder_names.h"
#include "platform/files/name_rules.h"
#include "zrp/messages.h"
#include "zrp/name_composition.h"

namespace unzrp::zrp {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.generic_u8string();
  return {text.begin(), text.end()};
}

fs::path PathFromUtf8(const std::string& text) { return std::u8string(text.begin(), text.end()); }

// What separates a path's components: "/", and the system's own separator where it has another
// ("\" on Windows).
constexpr std::array<char, 2> SEPARATOR_BYTES{'/',
                                              static_cast<char>(fs::path::preferred_separator)};
constexpr std::string_view SEPARATORS_UTF8(SEPARATOR_BYTES.data(), 2);

// Why the extraction would never write a file of this stored name, as the extraction itself
// judges it; empty when it would.
std::string RefusalOf(const std::string& name) {
  const EntryVerdict verdict = JudgeEntry(name);
  if (verdict.kind == WriteRefusal::NONE) return {};
  if (verdict.culprit.empty()) return "it " + verdict.refusal;
  return "the component " + Quoted(verdict.culprit) + " " + verdict.refusal;
}

class Gathering {
 public:
  // `base` is DIR's absolute path.
  Gathering(std::string folder, const fs::path& base, std::optional<FileId> pack)
      : folder_(std::move(folder)),
        base_(base.lexically_normal()),
        basePath_(Utf8(base_)),
        pack_(pack) {}

  void AddArgument(const std::string& argument) {
    if (Full()) return;
    if (argument.empty()) {
      Refuse(Quoted(argument), "an empty PATH names no file");
      return;
    }
    std::vector<std::string> components;
    if (!SimpleComponents(argument, components)) {
      const fs::path given = PathFromUtf8(argument);
      const fs::path full = (given.is_absolute() ? given : base_ / given).lexically_normal();
      const fs::path relative = full.lexically_relative(base_);
      if (relative.empty() || *relative.begin() == "..") {
        Refuse(argument,
               "is outside " + (folder_.empty() ? std::string("the current folder") : folder_));
        return;
      }
      components.clear();
      for (const fs::path& part : relative) {
        if (!part.empty() && part != ".") components.push_back(Utf8(part));
      }
    }
    Node node = std::accumulate(
        components.begin(), components.end(), Node{basePath_, {}, folder_},
        [](const Node& parent, const std::string& name) { return Child(parent, name); });
    node.named = true;
    // A component the system would read as another name is refused before it is asked.
    for (const std::string& component : components) {
      if (const std::string refusal = ReopeningRefusal(component); !refusal.empty()) {
        Refuse(node.display, "the component " + Quoted(component) + " " + refusal);
        return;
      }
    }
    // "A/" and "A/." name a folder, whatever the system makes of a file named so.
    const std::string_view last = std::string_view(argument).substr(
        std::min(argument.size(), argument.find_last_of(SEPARATORS_UTF8) + 1));
    node.folderAsked = last.size() < argument.size() && (last.empty() || last == ".");
    if (node.folderAsked) node.display = PathInFolder(folder_, argument);
    Add(node);
  }

  // A PATH as given: on Windows, where the shell leaves wildcards to the program, each path it
  // matches, as cmd's users expect of a program.
  void AddPattern(const std::string& argument) {
    const Expansion expansion = ExpandWildcards(basePath_, argument);
    if (!expansion.paths) {
      Refuse(argument, expansion.reason);
      return;
    }
    if (expansion.paths->empty()) Refuse(argument, "matches no file");
    for (const std::string& path : *expansion.paths) AddArgument(path);
  }

  Gathered& Result() { return gathered_; }
  // One file more than a pack holds is enough to know it cannot be written: the walk stops.
  bool Full() const { return gathered_.inputs.size() > SIZE_SLOTS; }

 private:
  // The components of a relative path that names no "..", no root and no drive, as most do:
  // those need no resolution against DIR. False for any other path.
  static bool SimpleComponents(const std::string& path, std::vector<std::string>& components) {
    if (path.empty() || fs::path(PathFromUtf8(path)).has_root_name() ||
        path.find_first_of(SEPARATORS_UTF8) == 0) {
      return false;
    }
    std::string_view rest = path;
    for (;;) {
      const std::size_t separator = rest.find_first_of(SEPARATORS_UTF8);
      const std::string_view component = rest.substr(0, separator);
      if (component == "..") return false;
      if (!component.empty() && component != ".") components.emplace_back(component);
      if (separator == std::string_view::npos) return true;
      rest.remove_prefix(separator + 1);
    }
  }

  // A file or folder beneath the base folder.
  struct Node {
    std::string path;                     // UTF-8
    std::vector<std::string> components;  // of its path relative to the base folder
    std::string display;                  // as messages name it: DIR/relative path
    bool named = false;                   // by a PATH, rather than found in a folder
    bool folderAsked = false;             // by a PATH that ends in a separator
  };

  static Node Child(const Node& parent, const std::string& name) {
    const bool rooted = !parent.path.empty() && parent.path.back() == '/';  // "/", "C:/"
    Node child{parent.path + (rooted ? "" : "/") + name, parent.components,
               PathInFolder(parent.display, name)};
    child.components.push_back(name);
    return child;
  }

  void Refuse(const std::string& display, const std::string& reason) {
    gathered_.complaints.push_back({display, reason});
    gathered_.refused = true;
  }

  // Refused because the system could not tell what is there.
  void Fail(const std::string& display, const std::string& reason) {
    Refuse(display, reason);
    gathered_.systemFailed = true;
  }

  void Add(const Node& node) {
    const std::string display = node.display.empty() ? "." : node.display;
    const Examined examined = ExamineFile(node.path);
    const std::optional<FileFacts>& facts = examined.facts;
    if (!facts) {
      Fail(display, examined.reason);
    } else if (facts->kind == FileKind::FOLDER) {
      AddFolder(node, display, facts->id);
    } else if (node.folderAsked) {
      Refuse(display, "is not a folder");
    } else if (facts->kind == FileKind::REGULAR) {
      AddFile(node, display, *facts);
    } else {
      Refuse(display, "is neither a regular file nor a folder");
    }
  }

  void AddFolder(const Node& node, const std::string& display, const FileId& id) {
    const auto [seen, isNew] = folders_.emplace(id, display);
    if (!isNew) {
      Refuse(display,
             "is a folder reached twice, through a link (it is also " + seen->second + ")");
      return;
    }
    Listing listing = ListFolderNames(node.path);
    std::optional<std::vector<ListedName>>& names = listing.names;
    if (!names) {
      Fail(display, listing.reason);
      return;
    }
    // Byte order, so the same inputs give the same pack.
    std::sort(names->begin(), names->end(),
              [](const ListedName& a, const ListedName& b) { return a.name < b.name; });
    for (const ListedName& listed : *names) {
      if (Full()) return;
      // Windows reads some names as another file's ("... " as the folder itself, "a." as "a"):
      // refused before the system is asked about them.
      if (const std::string refusal = ComponentRefusal(listed.name); !refusal.empty()) {
        Refuse(PathInFolder(node.display, listed.name),
               "its name would never be extracted: it " + refusal);
      } else if (!listed.refusal.empty()) {
        Refuse(PathInFolder(node.display, listed.name), "its name " + listed.refusal);
      } else {
        Add(Child(node, listed.name));
      }
    }
  }

  void AddFile(const Node& node, const std::string& display, const FileFacts& facts) {
    if (pack_ && facts.id == *pack_) {
      // Found in a folder, the pack is left out, as the one file a walk cannot mean; named, it
      // is a mistake to be told.
      if (node.named) {
        Refuse(display, "is the pack being written");
      } else {
        gathered_.complaints.push_back({display, "left out: it is the pack being written"});
      }
      return;
    }
    if (node.components.empty()) {
      Refuse(display, "is DIR itself, a file: its name would be empty");
      return;
    }
    std::string name;
    for (const std::string& component : node.components) {
      if (component.find('\\') != std::string::npos) {
        Refuse(display, "holds a backslash, which a pack reads as a folder separator");
        return;
      }
      std::optional<std::string> composed = ComposedName(component);
      if (!composed) {
        Refuse(display, "its name is not valid UTF-8");
        return;
      }
      if (!name.empty()) name += '\\';
      name += *composed;
    }
    const std::optional<std::string> encoded = EncodeName(name);
    if (!encoded) {
      Refuse(display, "its name holds a character outside ISO 8859-1");
    } else if (encoded->size() > NAME_BYTES) {
      Refuse(display, "its name takes " + std::to_string(encoded->size()) +
                          " bytes, more than the " + std::to_string(NAME_BYTES) + " a pack stores");
    } else if (const std::string refusal = RefusalOf(name); !refusal.empty()) {
      Refuse(display, "its name would never be extracted: " + refusal);
    } else if (facts.size > INT32_MAX) {
      Refuse(display,
             "is " + std::to_string(facts.size) + " bytes; a pack stores files of less than 2 GiB");
    } else if (const auto [first, isNew] = names_.emplace(name, display); !isNew) {
      Refuse(display, "is given twice (also as " + first->second + ")");
    } else {
      gathered_.inputs.push_back({name, node.path, display, facts});
    }
  }

  std::string folder_;
  fs::path base_;
  std::string basePath_;  // UTF-8
  std::optional<FileId> pack_;
  std::map<FileId, std::string> folders_;
  std::map<std::string, std::string> names_;
  Gathered gathered_;
};

}  // namespace

Gathered GatherInputs(const std::string& folder, const std::vector<std::string>& paths,
                      std::optional<FileId> pack) {
  std::error_code error;
  const fs::path base = fs::absolute(PathFromUtf8(folder.empty() ? "." : folder), error);
  if (error) return {{}, {{"the current folder", error.message()}}, true};
  Gathering gathering(folder, base, pack);
  for (const std::string& path : paths) gathering.AddPattern(path);
  Gathered gathered = std::move(gathering.Result());
  if (gathered.refused) gathered.inputs.clear();
  return gathered;
}

}  // namespace unzrp::zrp
