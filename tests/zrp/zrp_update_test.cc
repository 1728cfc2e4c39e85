// zrp update and zrp remove: a pack rewritten in place, each kept entry where it was with its
// bytes, read back here from the file's own bytes rather than through pack/.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/pack_builder.h"
#include "tests/temp_folder.h"
#include "tests/zrp/zrp_run.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;

// A pack as its bytes say, table by table: the count, 128 sizes, 130 name fields of 64 bytes,
// 161 offsets, then the data.
struct PackBytes {
  std::uint16_t count = 0;
  std::vector<std::int32_t> sizes;
  std::vector<std::string> nameFields;
  std::vector<std::int32_t> offsets;
  std::string data;

  explicit PackBytes(const std::string& bytes) {
    std::size_t at = 0;
    const auto little = [&bytes, &at](std::size_t n) {
      std::uint32_t value = 0;
      for (std::size_t i = 0; i < n; ++i) {
        value |= std::uint32_t{static_cast<unsigned char>(bytes.at(at + i))} << (8 * i);
      }
      at += n;
      return value;
    };
    count = static_cast<std::uint16_t>(little(2));
    for (int i = 0; i < 128; ++i) sizes.push_back(static_cast<std::int32_t>(little(4)));
    for (int i = 0; i < 130; ++i, at += 64) nameFields.push_back(bytes.substr(at, 64));
    for (int i = 0; i < 161; ++i) offsets.push_back(static_cast<std::int32_t>(little(4)));
    data = bytes.substr(at);
  }

  std::string Name(std::size_t i) const {
    return nameFields.at(i).substr(0, nameFields[i].find('\0'));
  }

  // The data of entry i, where the entries before it end.
  std::string Data(std::size_t i) const {
    std::size_t start = 0;
    for (std::size_t k = 0; k < i; ++k) start += static_cast<std::size_t>(std::max(sizes[k], 0));
    return data.substr(start, static_cast<std::size_t>(std::max(sizes.at(i), 0)));
  }
};

struct Entry {
  std::string name;  // as stored, ISO 8859-1
  std::string data;
};

// What a rewrite writes for these entries in this order over a pack that ZrpUpdate::WritePack
// wrote: offsets chained from that pack's 9478, the slot after the last entry where the data ends,
// the rubbish in the last slots of each table kept, moved up a slot for each entry removed, and no
// byte after the data.
void ExpectRewritten(const std::string& bytes, const std::vector<Entry>& entries,
                     std::size_t removed = 0) {
  const PackBytes pack(bytes);
  ASSERT_EQ(pack.count, entries.size());
  std::int64_t offset = 9478;
  std::string data;
  for (std::size_t i = 0; i < 130; ++i) {
    const bool used = i < entries.size();
    const std::string unused = i == 129 - removed ? "UNUSED" : "";
    const std::string name = used ? entries[i].name : unused;
    EXPECT_EQ(pack.nameFields[i], name + std::string(64 - name.size(), '\0')) << i;
    if (i < 128) {
      EXPECT_EQ(pack.sizes[i], used ? static_cast<std::int32_t>(entries[i].data.size())
                               : i == 127 - removed ? 7
                                                    : 0)
          << i;
    }
    if (used) {
      EXPECT_EQ(pack.Data(i), entries[i].data) << i;
      data += entries[i].data;
    }
  }
  for (std::size_t i = 0; i < 161; ++i) {
    EXPECT_EQ(pack.offsets[i], i <= entries.size() ? offset : i == 160 - removed ? 12345 : 0) << i;
    if (i < entries.size()) offset += static_cast<std::int64_t>(entries[i].data.size());
  }
  EXPECT_EQ(pack.data, data);
}

class ZrpUpdate : public ::testing::Test {
 protected:
  ZrpUpdate() { fs::create_directories(work_ / "SND"); }

  // Writes the pack with rubbish in its unused slots, which a rewrite keeps, and after its data,
  // which it drops.
  void WritePack(PackBuilder pack, const std::string& after = "") {
    pack.sizes[127] = 7;
    pack.offsets[160] = 12345;
    pack.nameFields[129] = "UNUSED";
    WriteFile(packPath_, pack.Bytes() + after);
  }

  TempFolder root_;
  fs::path work_ = root_.Path() / "work";
  std::string packPath_ = root_ / "QUARN1.ZRP";
};

TEST_F(ZrpUpdate, ReplacesInPlaceAndAppendsTheRest) {
  PackBuilder pack;
  pack.Add("README.TXT", "read me\n")
      .Add("SND\\RAIN.RAW", Content(6000, 1))
      .Add("..\\KEPT AS IT IS", Content(4097, 2))
      .Add("CAF\xC9.TXT", "an ISO 8859-1 name\n");
  WritePack(pack, "bytes after the last entry");
  WriteFile(work_ / "SND" / "RAIN.RAW", Content(10000, 3));
  WriteFile(work_ / "NEW.TXT", "appended");
  WriteFile(work_ / "README.TXT", "not named, so not taken");

  const RunResult run = Zrp({"update", "-C", work_.string(), packPath_, "SND/RAIN.RAW", "NEW.TXT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "zrp: " + packPath_ + ": the 26 bytes after the last entry are dropped\n" +
                         "zrp: " + packPath_ +
                         ": appended \"NEW.TXT\": the pack holds no entry of that name\n");
  ExpectRewritten(ReadFile(packPath_), {{"README.TXT", "read me\n"},
                                        {"SND\\RAIN.RAW", Content(10000, 3)},
                                        {"..\\KEPT AS IT IS", Content(4097, 2)},
                                        {"CAF\xC9.TXT", "an ISO 8859-1 name\n"},
                                        {"NEW.TXT", "appended"}});
  EXPECT_EQ(NamesIn(root_.Path()), (std::vector<std::string>{"QUARN1.ZRP", "work"}));

  // The same again changes nothing: the pack is what it was, byte for byte.
  const std::string once = ReadFile(packPath_);
  const RunResult again =
      Zrp({"update", "-C", work_.string(), packPath_, "SND/RAIN.RAW", "NEW.TXT"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(ReadFile(packPath_), once);
}

// A pack based at 0, with bytes in every unused slot and after a name's zero byte: a rewrite
// changes only what it was asked to, and list --json shows both where the data lies and what the
// header says.
TEST_F(ZrpUpdate, ChangesOnlyWhatItWasAskedTo) {
  PackBuilder pack;
  pack.Add("A", "aaaa").Add("B", "bbbbbb").Add("C", "cc");
  for (std::size_t i = 0; i <= 3; ++i) pack.offsets[i] -= 9478;
  pack.nameFields[1] = std::string("B\0after the zero", 16);
  for (std::size_t i = 3; i < 128; ++i) pack.sizes[i] = static_cast<std::int32_t>(1000 + i);
  for (std::size_t i = 3; i < 130; ++i) pack.nameFields[i] = "UNUSED " + std::to_string(i);
  for (std::size_t i = 4; i < 161; ++i) pack.offsets[i] = -1 - static_cast<std::int32_t>(i);
  const std::string before = pack.Bytes();
  WriteFile(packPath_, before);

  const RunResult listed = Zrp({"list", "--json", packPath_});
  EXPECT_EQ(listed.status, 0);
  const auto json = nlohmann::json::parse(listed.out);
  EXPECT_EQ(json[1]["offset"], 9482);
  EXPECT_EQ(json[1]["stored_offset"], 4);

  // The same size: only the entry's data changes.
  WriteFile(work_ / "B", "BBBBBB");
  ASSERT_EQ(Zrp({"update", "-C", work_.string(), packPath_, "B"}).status, 0);
  std::string expected = before;
  expected.replace(9478 + 4, 6, "BBBBBB");
  EXPECT_EQ(ReadFile(packPath_), expected);

  // Another size: the offsets after it chain from the pack's own base.
  WriteFile(work_ / "B", "b");
  ASSERT_EQ(Zrp({"update", "-C", work_.string(), packPath_, "B"}).status, 0);
  const PackBytes original(before);
  PackBytes updated(ReadFile(packPath_));
  EXPECT_EQ(updated.sizes[1], 1);
  EXPECT_EQ(std::vector<std::int32_t>(updated.offsets.begin(), updated.offsets.begin() + 4),
            (std::vector<std::int32_t>{0, 4, 5, 7}));
  EXPECT_EQ(std::vector<std::int32_t>(updated.offsets.begin() + 4, updated.offsets.end()),
            std::vector<std::int32_t>(original.offsets.begin() + 4, original.offsets.end()));
  EXPECT_EQ(updated.nameFields, original.nameFields);

  // Removing entry 0: every table moves up a slot, and the last slot of each is zero.
  ASSERT_EQ(Zrp({"remove", packPath_, "A"}).status, 0);
  const PackBytes earlier = updated;
  const PackBytes removed(ReadFile(packPath_));
  EXPECT_EQ(removed.count, 2);
  EXPECT_EQ(removed.data, "bcc");
  for (std::size_t i = 0; i < 128; ++i) {
    EXPECT_EQ(removed.sizes[i], i < 127 ? earlier.sizes[i + 1] : 0) << i;
  }
  for (std::size_t i = 0; i < 130; ++i) {
    EXPECT_EQ(removed.nameFields[i], i < 129 ? earlier.nameFields[i + 1] : std::string(64, '\0'))
        << i;
  }
  for (std::size_t i = 0; i < 161; ++i) {
    const std::int32_t chained[] = {0, 1, 3};
    EXPECT_EQ(removed.offsets[i], i < 3 ? chained[i] : i < 160 ? earlier.offsets[i + 1] : 0) << i;
  }
}

// create records the base it is given, and 9478 without one.
TEST_F(ZrpUpdate, CreateTakesAnOffsetBase) {
  WriteFile(work_ / "A", "aaaa");
  WriteFile(work_ / "B", "bb");
  for (const auto& [arguments, first] :
       std::vector<std::pair<std::vector<std::string>, std::int32_t>>{
           {{}, 9478}, {{"--offset-base", "0"}, 0}, {{"--offset-base", "-5"}, -5}}) {
    std::vector<std::string> command = {"create", "-C", work_.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.insert(command.end(), {packPath_, "A", "B"});
    ASSERT_EQ(Zrp(command).status, 0) << first;
    const PackBytes created(ReadFile(packPath_));
    EXPECT_EQ(std::vector<std::int32_t>(created.offsets.begin(), created.offsets.begin() + 4),
              (std::vector<std::int32_t>{first, first + 4, first + 6, 0}));
  }
}

// Every entry of the name is replaced, whichever separator it was stored with, and keeps the
// spelling it was stored with; a folder walk finds the files as create finds them.
TEST_F(ZrpUpdate, ReplacesEveryEntryOfTheNameWithEitherSeparator) {
  PackBuilder pack;
  pack.Add("SND/RAIN.RAW", "first").Add("A", "a").Add("SND\\RAIN.RAW", "second");
  WritePack(pack);
  WriteFile(work_ / "SND" / "RAIN.RAW", "new rain");
  const RunResult run = Zrp({"update", "-C", work_.string(), packPath_, "."});
  EXPECT_EQ(run.status, 0) << run.err;
  ExpectRewritten(ReadFile(packPath_),
                  {{"SND/RAIN.RAW", "new rain"}, {"A", "a"}, {"SND\\RAIN.RAW", "new rain"}});
}

TEST_F(ZrpUpdate, RemoveKeepsTheOrderAndAMissingNameRemovesNothing) {
  PackBuilder pack;
  pack.Add("A", "a").Add("SND\\RAIN.RAW", Content(5000, 1)).Add("B", "b").Add("A", "again");
  WritePack(pack, "after");
  const std::string before = ReadFile(packPath_);

  const RunResult refused = Zrp({"remove", packPath_, "NOPE", "A", "ALSO/NOT"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "zrp: ALSO/NOT: is not in the pack\nzrp: NOPE: is not in the pack\n");
  EXPECT_EQ(ReadFile(packPath_), before);

  const RunResult run = Zrp({"remove", packPath_, "A", "SND/RAIN.RAW"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "zrp: " + packPath_ + ": the 5 bytes after the last entry are dropped\n");
  ExpectRewritten(ReadFile(packPath_), {{"B", "b"}}, 3);
  EXPECT_EQ(NamesIn(root_.Path()), (std::vector<std::string>{"QUARN1.ZRP", "work"}));
}

// A pack that is not whole is never repaired silently: it is left as it was.
TEST_F(ZrpUpdate, RefusesAPackThatIsNotWhole) {
  PackBuilder two;
  two.Add("A", "aaaaaaaaaa").Add("B", Content(5000, 1));
  PackBuilder gap = two;
  gap.offsets[1] += 1;
  PackBuilder tooMany;
  tooMany.count = 129;
  const struct {
    const char* what;
    std::string bytes;
    std::string err;  // after "zrp: PACK: "
  } cases[] = {
      {"inconsistent", gap.Bytes(),
       "not a pack: the header is inconsistent: entry 0 ends at offset 9488, but entry 1 starts "
       "at 9489"},
      {"more than 128", tooMany.Bytes(),
       "not a pack: the header counts 129 entries, and a pack holds at most 128"},
      {"cut in the header", two.Bytes().substr(0, 9000),
       "not a pack: it ends inside the 9478-byte header (the file has 9000 bytes)"},
      {"cut in an entry", two.Bytes().substr(0, 12000),
       "ends inside the data of entry 1 \"B\", which needs 5000 bytes from offset 9488; the pack "
       "ends at 12000"},
  };
  WriteFile(work_ / "B", "new");
  for (const auto& c : cases) {
    WriteFile(packPath_, c.bytes);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"update", "-C", work_.string(), packPath_, "B"},
          std::vector<std::string>{"remove", packPath_, "A"}}) {
      const RunResult run = Zrp(arguments);
      EXPECT_EQ(run.status, 2) << c.what << " " << arguments[0];
      EXPECT_EQ(run.err, "zrp: " + packPath_ + ": " + c.err + "\n")
          << c.what << " " << arguments[0];
      EXPECT_EQ(ReadFile(packPath_), c.bytes) << c.what;
    }
  }
  RunOptions piped;
  piped.input = two.Bytes();
  const RunResult pipe = Zrp({"remove", "/dev/stdin", "A"}, piped);
  EXPECT_EQ(pipe.status, 2);
  EXPECT_EQ(pipe.err, "zrp: /dev/stdin: is not a regular file\n");
  EXPECT_EQ(NamesIn(root_.Path()), (std::vector<std::string>{"QUARN1.ZRP", "work"}));
}

TEST_F(ZrpUpdate, KeepsCreatesRefusals) {
  PackBuilder full;
  for (int i = 0; i < 127; ++i) full.Add(std::to_string(i), "");
  WritePack(full);
  const std::string before = ReadFile(packPath_);
  WriteFile(work_ / "NEW1", "");
  WriteFile(work_ / "NEW2", "");
  WriteFile(work_ / std::string(65, 'N'), "");
  // A link, not another name: a pack with other names is refused before its inputs.
  fs::create_symlink(packPath_, work_ / "LINKED");
  const struct {
    std::vector<std::string> paths;
    std::string err;
  } cases[] = {
      {{"NEW1", "NEW2"},
       "zrp: " + packPath_ +
           ": it would hold 129 entries, more than the 128 a "
           "pack holds\n"},
      {{std::string(65, 'N')},
       "zrp: " + (work_ / std::string(65, 'N')).string() +
           ": its name takes 65 bytes, more than the 64 a pack stores\n"},
      {{"LINKED"}, "zrp: " + (work_ / "LINKED").string() + ": is the pack being written\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"update", "-C", work_.string(), packPath_};
    arguments.insert(arguments.end(), c.paths.begin(), c.paths.end());
    const RunResult run = Zrp(arguments);
    EXPECT_EQ(run.status, 2) << c.paths[0];
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(ReadFile(packPath_), before) << c.paths[0];
  }
}

// A link to the pack stays a link: the pack it leads to is rewritten.
TEST_F(ZrpUpdate, RewritesThePackALinkLeadsTo) {
  PackBuilder pack;
  pack.Add("A", "a").Add("B", "b");
  WritePack(pack);
  fs::create_symlink("QUARN1.ZRP", root_.Path() / "LINK.ZRP");
  const RunResult run = Zrp({"remove", root_ / "LINK.ZRP", "A"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(root_.Path() / "LINK.ZRP"));
  ExpectRewritten(ReadFile(packPath_), {{"B", "b"}}, 1);
}

// In a working folder that has been deleted, the inputs cannot be found: a message, not a crash.
TEST_F(ZrpUpdate, DeletedWorkingFolderIsAMessage) {
  PackBuilder pack;
  pack.Add("A", "a");
  WritePack(pack);
  const std::string before = ReadFile(packPath_);
  const fs::path gone = root_.Path() / "gone";
  for (const char* command : {"create", "update"}) {
    fs::create_directory(gone);
    RunOptions options;
    options.argv = {"/bin/sh", "-c",          R"(cd "$1" && rmdir "$1" && exec "$2" "$3" "$4" .)",
                    "sh",      gone.string(), ZRP_BINARY,
                    command,   packPath_};
    const RunResult run = RunProgram(options);
    EXPECT_EQ(run.status, 2) << command;
    EXPECT_EQ(run.err, "zrp: the current folder: No such file or directory\n") << command;
    EXPECT_EQ(ReadFile(packPath_), before) << command;
  }
}

}  // namespace
}  // namespace unzrp::testing
