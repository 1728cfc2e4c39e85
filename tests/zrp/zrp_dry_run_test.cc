// zrp extract --dry-run: it touches nothing in the folder, and tells what the run that follows
// then does, entry by entry, with the same status; zrp diff afterwards finds the folder agreeing
// with every entry the run wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "tests/pack_builder.h"
#include "tests/temp_folder.h"
#include "tests/zrp/zrp_run.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;

// Everything below the folder: each file's bytes, each link's target, and when each thing last
// changed, its modes and its inode.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> snapshot;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    std::string& what = snapshot[Utf8(fs::relative(item.path(), folder))];
    if (item.is_symlink()) {
      what = "link to " + Utf8(fs::read_symlink(item.path()));
    } else if (item.is_regular_file()) {
      what = "file: " + ReadFile(item.path());
    }
    struct stat st {};
    ::lstat(item.path().c_str(), &st);
    std::ostringstream times;
    times << " mode " << st.st_mode << " inode " << st.st_ino << " modified " << st.st_mtim.tv_sec
          << "." << st.st_mtim.tv_nsec << " changed " << st.st_ctim.tv_sec << "."
          << st.st_ctim.tv_nsec;
    what += times.str();
  }
  struct stat st {};
  ::stat(folder.c_str(), &st);
  snapshot["."] = std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ctim.tv_nsec);
  return snapshot;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(ZrpDryRun, TouchesNothingAndTellsWhatTheRunDoes) {
  // A folder that holds something of every kind the run meets.
  const auto makeFolder = [](const fs::path& out) {
    fs::create_directories(out / "DIR");
    WriteFile(out / "OLD.TXT", "old");
    WriteFile(out / "READONLY", "kept");
    fs::permissions(out / "READONLY", fs::perms::owner_read);
    fs::create_directory(out / "A FOLDER");
    fs::create_symlink("/tmp", out / "OUTSIDE");
    fs::create_symlink("DIR", out / "INSIDE");
    ASSERT_EQ(::mkfifo((out / "FIFO").c_str(), 0644), 0);
  };
  TempFolder root;
  PackBuilder pack;
  pack.Add("NEW.TXT", "new")
      .Add("OLD.TXT", "replaced")
      .Add("READONLY", "x")
      .Add("A FOLDER", "x")
      .Add("OUTSIDE\\F", "x")
      .Add("INSIDE\\F", "through a link inside")
      .Add("FIFO", "x")
      .Add("MISSING\\F", "x")
      .Add("..\\UP", "x")
      .Add("NEW.TXT", "twice")
      .Add("DIR\\", "x")
      // What the pack's own earlier entries leave: a file where a later one needs a folder, and,
      // where folders are made, a folder where a later one goes.
      .Add("X", "a file")
      .Add("X\\Y", "beneath the file")
      .Add("Z\\W", "makes Z a folder")
      .Add("Z", "where the folder is");
  const std::string packPath = root / "p.zrp";
  pack.WriteTo(packPath);

  for (const std::vector<std::string>& flags :
       {std::vector<std::string>{}, {"-k"}, {"--mkdirs"}, {"-k", "--mkdirs"}}) {
    TempFolder copy;
    const fs::path folder = copy.Path() / "out";
    makeFolder(folder);
    const std::string shown = flags.empty() ? "none" : flags.front() + " ...";
    std::vector<std::string> arguments = {"extract", "-C", folder.string()};
    arguments.insert(arguments.end(), flags.begin(), flags.end());
    arguments.push_back(packPath);

    const auto before = Snapshot(folder);
    std::vector<std::string> dry = arguments;
    dry.insert(dry.begin() + 1, "-n");
    const RunResult told = Zrp(dry);
    EXPECT_EQ(told.err, "") << shown;
    EXPECT_EQ(Snapshot(folder), before) << shown;

    std::vector<std::string> real = arguments;
    real.insert(real.begin() + 1, "-v");
    const RunResult run = Zrp(real);
    EXPECT_EQ(run.status, told.status) << shown;
    // What the dry run says, in the words of the run: the paths written, and the skips.
    std::string written;
    std::string skipped;
    for (const std::string& line : Lines(told.out)) {
      for (const char* verb : {": write (new)", ": overwrite"}) {
        if (line.ends_with(verb)) written += line.substr(0, line.size() - strlen(verb)) + "\n";
      }
      if (const std::size_t skip = line.find(": skip: "); skip != std::string::npos) {
        skipped += "zrp: " + line.substr(0, skip) + ": " + line.substr(skip + 8) + "\n";
      }
    }
    EXPECT_EQ(run.out, written) << shown;
    EXPECT_EQ(run.err, skipped) << shown;
    EXPECT_EQ(Lines(told.out).size(), 15U) << shown;

    // What the run wrote, diff finds as the pack has it: every difference it tells is a skip.
    const RunResult compared = Zrp({"diff", "-C", folder.string(), packPath});
    EXPECT_EQ(compared.status, 1) << shown;
    for (const std::string& line : Lines(compared.out)) {
      const std::string path = line.substr(0, line.find(": "));
      EXPECT_NE(skipped.find("zrp: " + path + ": "), std::string::npos) << shown << ": " << line;
    }
  }
}

}  // namespace
}  // namespace unzrp::testing
