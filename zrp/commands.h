// The commands of zrp. Each is a whole run: it prints what was asked for on standard output,
// every problem on standard error as "zrp: FILE: reason", and returns the exit status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace unzrp::zrp {

// Exit statuses shared by every command, so that a script can tell what happened; where several
// things happen (several packs), the highest tells.
inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_PROBLEMS =
    1;  // skipped, differing or problematic entries; a NAME not found
inline constexpr int EXIT_NO_PACK = 2;  // no pack, cut or inconsistent; inputs that make no pack
inline constexpr int EXIT_SYSTEM = 3;  // a read or a write failed: no space, no permission, no file
inline constexpr int EXIT_USAGE = 64;  // the command line is wrong (sysexits' EX_USAGE)

// list and check take several packs, each told in turn; the status is the worst of theirs.
struct ListOptions {
  std::vector<std::string> packs;
  std::vector<std::string> names;  // --name: only these entries; empty: every entry
  bool json = false;
};
int List(const ListOptions& options);

struct CheckOptions {
  std::vector<std::string> packs;
};
int Check(const CheckOptions& options);

struct ExtractOptions {
  std::string pack;
  std::string folder;  // empty: the current folder
  bool makeFolders = false;
  bool keepExisting = false;  // a file already there is kept, and its entry skipped
  bool dryRun = false;        // what the run would do, told; nothing created or written
  bool verbose = false;
  bool toStandardOutput = false;      // the entries' bytes on standard output, no file written
  std::vector<std::string> names;     // empty: every entry
  std::vector<std::string> excludes;  // patterns of entries left out
};
int Extract(const ExtractOptions& options);
int ExtractToStandardOutput(const ExtractOptions& options);

// diff: where the folder's files differ from what extract would write there.
struct DiffOptions {
  std::string pack;
  std::string folder;              // empty: the current folder
  std::vector<std::string> names;  // empty: every entry
};
int Diff(const DiffOptions& options);

struct CreateOptions {
  std::string pack;
  std::string folder;  // empty: the current folder
  std::vector<std::string> paths;
  std::string filesFrom;              // a list of more PATHs, after those given; empty: none
  bool nullEnded = false;             // the list's PATHs end in zero bytes, not line ends
  std::vector<std::string> excludes;  // patterns of names left out, as they would be stored
  std::int32_t offsetBase = 9478;     // where the offset table says entry 0's data starts
};
int Create(const CreateOptions& options);

// update: each input replaces the entries of its name in place, or is appended.
struct UpdateOptions {
  std::string pack;
  std::string folder;  // empty: the current folder
  std::vector<std::string> paths;
  std::string filesFrom;  // as for create
  bool nullEnded = false;
  bool verbose = false;  // each replaced entry told, as every appended one is
};
int Update(const UpdateOptions& options);

struct RemoveOptions {
  std::string pack;
  std::vector<std::string> names;
};
int Remove(const RemoveOptions& options);

}  // namespace unzrp::zrp
