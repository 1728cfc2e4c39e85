/*
 * Builds a test case from a seed in two stages that share one random engine and one listing. The
 * first lays out folders, files, links and the pack's place; the second takes the names now
 * beneath the output folder as its vocabulary and writes a pack whose entries repeat, extend or
 * miss them, then damages some packs. The pack's bytes enter the listing last, since they depend
 * on what was laid out before. A draw added, removed or moved shifts all later ones, so it changes
 * the cases that existing seeds give.
 */
#include "tests/model/case_generator.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <limits>
#include <random>
#include <string_view>

#include "tests/pack_builder.h"

namespace unzrp::testing::model {
namespace {

// The packs are written with the program's own layout; only the model reads them apart from it.
constexpr std::size_t HEADER = HEADER_BYTES;
constexpr std::size_t NAMES_AT = 2 + 4 * SIZE_SLOTS;
constexpr std::int32_t CHUNK = 4096;
// Twelve entries of at most 20000 bytes hold 240000 at most, and packs with more entries take
// sizes of 64 at most, so entry data stays under these 409600 bytes.
constexpr std::int64_t MOST_DATA =
    std::int64_t{400} * 1024;  // below what a FIFO's reader holds unread
constexpr const char* OUT = "out";
constexpr const char* PACK_NAME = "P.ZRP";

// The engine's sequence is fixed by the standard; distributions are not, so none is used.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // Gives 0 to n - 1 and needs n above zero, as a remainder by zero is undefined; Pick therefore
  // needs a container with at least one item. Chance(100) holds for every draw and Chance(0) for
  // none.
  std::uint64_t Below(std::uint64_t n) { return engine_() % n; }
  bool Chance(unsigned percent) { return Below(100) < percent; }
  std::uint32_t Bits() { return static_cast<std::uint32_t>(engine_()); }
  template <class Items>
  const auto& Pick(const Items& items) {
    return items[Below(items.size())];
  }

 private:
  std::mt19937_64 engine_;
};

struct Fixture {
  const char* path;  // beneath the root, UTF-8
  Kind kind;
  unsigned mode;
  std::size_t size;    // a file's
  const char* target;  // a link's target; for a file, the path it is another name of
  unsigned percent;    // how often it is there
  std::uint64_t device = 0;
};

// What the folders may hold. A path already taken, or whose folder is not there, is left out;
// so is a link's other name when that is not a file.
std::vector<Fixture> Fixtures(bool root) {
  // AddFixtures walks this list once, so a folder stands before its content and a file before its
  // other names. Where a path is listed twice, the second entry gets its turn only if the first
  // was left out: out/d1 is a folder in 75 percent of cases and a file in 40 percent of the other
  // 25, which is 10 percent.
  std::vector<Fixture> fixtures = {
      {"sentinel", Kind::FOLDER, 0755, 0, "", 100},
      {"sentinel/file", Kind::FILE, 0644, 100, "", 100},
      {"sentinel/linked", Kind::FILE, 0644, 50, "", 100},
      {"sentinel/sub", Kind::FOLDER, 0755, 0, "", 100},
      {"sentinel/sub/inner", Kind::FILE, 0600, 20, "", 100},
      {"out", Kind::FOLDER, 0755, 0, "", 100},
      {"out/d1", Kind::FOLDER, 0755, 0, "", 75},
      {"out/d1", Kind::FILE, 0644, 30, "", 40},
      {"out/d2", Kind::FOLDER, 0700, 0, "", 60},
      {"out/d2/d3", Kind::FOLDER, 0755, 0, "", 70},
      {"out/\xC3\x89", Kind::FOLDER, 0755, 0, "", 30},
      {"out/f1", Kind::FILE, 0644, 10, "", 70},
      {"out/big", Kind::FILE, 0640, 5000, "", 40},
      {"out/empty", Kind::FILE, 0644, 0, "", 30},
      {"out/d1/f2", Kind::FILE, 0644, 4097, "", 60},
      {"out/d2/d3/f3", Kind::FILE, 0600, 3, "", 60},
      {"out/\xC3\x89.TXT", Kind::FILE, 0644, 7, "", 40},
      {"out/\xC3\x89/f4", Kind::FILE, 0644, 7, "", 50},
      {"out/ro", Kind::FILE, 0444, 12, "", 50},
      {"out/d1/ro2", Kind::FILE, 0400, 4096, "", 40},
      {"out/ro3", Kind::FILE, 0555, 9, "", 30},
      {"out/gw", Kind::FILE, 0464, 5, "", 30},
      {"out/su", Kind::FILE, 04755, 30, "", 50},
      {"out/sg", Kind::FILE, 02755, 8, "", 40},
      {"out/sug", Kind::FILE, 06775, 4097, "", 30},
      {"out/sur", Kind::FILE, 04555, 11, "", 30},
      {"out/d1/sg2", Kind::FILE, 02644, 5, "", 30},
      {"out/fifo", Kind::FIFO, 0644, 0, "", 50},
      {"out/d1/fifo2", Kind::FIFO, 0600, 0, "", 30},
      {"out/sock", Kind::SOCKET, 0755, 0, "", 30},
      {"out/hl", Kind::FILE, 0, 0, "sentinel/linked", 50},
      {"out/hp1", Kind::FILE, 0644, 6, "", 30},
      {"out/d1/hp2", Kind::FILE, 0, 0, "out/hp1", 100},
      {"out/lin", Kind::LINK, 0, 0, "d1", 50},
      {"out/lself", Kind::LINK, 0, 0, ".", 30},
      {"out/lfile", Kind::LINK, 0, 0, "f1", 40},
      {"out/ldang", Kind::LINK, 0, 0, "nf", 40},
      {"out/ldangd", Kind::LINK, 0, 0, "nd/x", 25},
      {"out/ldotdot", Kind::LINK, 0, 0, "d1/../f1", 25},
      {"out/lout", Kind::LINK, 0, 0, "../sentinel", 50},
      {"out/lfout", Kind::LINK, 0, 0, "../sentinel/file", 40},
      {"out/ldout", Kind::LINK, 0, 0, "../sentinel/new", 40},
      {"out/labs", Kind::LINK, 0, 0, "$ROOT/sentinel", 40},
      {"out/labsf", Kind::LINK, 0, 0, "$ROOT/sentinel/file", 30},
      {"out/lback", Kind::LINK, 0, 0, "../out/d1", 40},
      {"out/lloop", Kind::LINK, 0, 0, "lloop", 25},
      {"out/d1/lup", Kind::LINK, 0, 0, "..", 40},
      {"out/d1/lup2", Kind::LINK, 0, 0, "../..", 40},
      {"out/d1/lsib", Kind::LINK, 0, 0, "../d2/d3", 40},
      {"out/d2/lupf", Kind::LINK, 0, 0, "../f1", 30},
      {"out/lchain", Kind::LINK, 0, 0, "lin", 30},
      {"out/lro", Kind::LINK, 0, 0, "ro", 30},
      {"out/lfifo", Kind::LINK, 0, 0, "fifo", 30},
      {"out/lhl", Kind::LINK, 0, 0, "hl", 30},
      {"out/lsu", Kind::LINK, 0, 0, "su", 30},
      {"out/lpack", Kind::LINK, 0, 0, PACK_NAME, 30},
      {"out/lpackout", Kind::LINK, 0, 0, "../P.ZRP", 20},
  };
  // Making a device node takes privilege. These two entries also take two more draws in
  // AddFixtures, so a seed run as root goes on with different random numbers from there than the
  // same seed run without.
  if (root) {
    fixtures.push_back({"out/null", Kind::DEVICE, 0666, 0, "", 30, makedev(1, 3)});
    fixtures.push_back({"out/full", Kind::DEVICE, 0666, 0, "", 20, makedev(1, 7)});
  }
  return fixtures;
}

std::string Parent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

bool IsFolder(const Listing& listing, const std::string& path) {
  const auto found = listing.find(path);
  return found != listing.end() && found->second.kind == Kind::FOLDER;
}

// Stored names are ISO 8859-1; the fixtures' paths are UTF-8 with nothing above U+00FF.
std::string Latin1(std::string_view utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80 || i + 1 == utf8.size()) {
      bytes += utf8[i];
    } else {
      // Joins the two bytes of one character: C3 89 gives 3 shifted left by six, C0, combined with
      // 09, which is the single byte C9.
      bytes += static_cast<char>(((byte & 0x1FU) << 6U) |
                                 (static_cast<unsigned char>(utf8[++i]) & 0x3FU));
    }
  }
  return bytes;
}

void AddPack(Random& random, Case& made) {
  made.where.folder = OUT;
  made.where.pack = PACK_NAME;
  // 20 percent of packs lie in the output folder and 70 percent beside it. The last 10 percent go
  // into out/d1, but stay beside the folder when d1 is absent or is a file.
  const auto place = static_cast<unsigned>(random.Below(100));
  if (place < 20) made.where.pack = std::string(OUT) + "/" + PACK_NAME;
  if (place >= 90 && IsFolder(made.start, "out/d1")) made.where.pack = "out/d1/P.ZRP";
  made.start[made.where.pack] = ItemOf(Kind::FILE, 0644);  // its bytes come later
  if (random.Chance(10)) {
    // A second name for the pack inside the output folder, so an entry called hpack aims at the
    // very file being read. AddFixtures later replaces mode 0 with the pack's own mode.
    Item other = ItemOf(Kind::FILE, 0);
    other.sameFileAs = made.where.pack;
    made.start["out/hpack"] = other;
  }
}

void AddFixtures(Random& random, bool root, Case& made) {
  unsigned n = 0;
  for (const Fixture& fixture : Fixtures(root)) {
    const std::string path = fixture.path;
    // The draw comes first and is made for each fixture, even one whose path is taken, so a taken
    // path does not by itself shift the draws that follow.
    if (!random.Chance(fixture.percent) || made.start.contains(path)) continue;
    // The root has no entry in the listing, so Parent's empty result would fail the folder test;
    // the two top folders are let through by name.
    if (path != "sentinel" && path != OUT && !IsFolder(made.start, Parent(path))) continue;
    Item item = ItemOf(fixture.kind, fixture.mode);
    item.device = fixture.device;
    if (fixture.kind == Kind::LINK) {
      item.content = fixture.target;
    } else if (fixture.kind == Kind::FILE && *fixture.target != '\0') {
      const auto other = made.start.find(fixture.target);
      if (other == made.start.end() || other->second.kind != Kind::FILE) continue;
      item.sameFileAs = fixture.target;
    } else if (fixture.kind == Kind::FILE) {
      item.content = Content(fixture.size, 7000 + n++);
    }
    made.start[path] = item;
    if (fixture.kind == Kind::FIFO && random.Chance(50)) made.readFifos.push_back(path);
  }
  AddPack(random, made);
  // Every name of a file has the file's content, mode and count of names.
  for (auto& [path, item] : made.start) {
    if (item.sameFileAs.empty()) continue;
    Item& first = made.start.at(item.sameFileAs);
    // Two is right as long as no file has more than one other name, which holds for the fixtures
    // and for the pack; a third name would need a real count.
    first.links = 2;
    item.mode = first.mode;
    item.content = first.content;
    item.links = 2;
  }
}

// The words names are made of, stored as ISO 8859-1.
struct Vocabulary {
  std::vector<std::string> existing;  // the names of what the folder holds, at any depth
  std::vector<std::string> paths;     // the paths of what it holds, from the folder
  std::vector<std::string> fresh = {"n1", "n2", "NEW", "nf", "nd", "x", "sentinel", "file"};
};

Vocabulary WordsOf(const Listing& start) {
  Vocabulary words;
  const std::string prefix = std::string(OUT) + "/";
  for (const auto& [path, item] : start) {
    if (!path.starts_with(prefix)) continue;
    const std::string inside = Latin1(path.substr(prefix.size()));
    words.paths.push_back(inside);
    const std::string last = inside.substr(inside.rfind('/') + 1);
    if (std::find(words.existing.begin(), words.existing.end(), last) == words.existing.end()) {
      words.existing.push_back(last);
    }
  }
  // Added without the check for duplicates: a pack beside the folder lacks the prefix and would be
  // missed, and one inside gets two places and so twice the chance to be picked.
  words.existing.emplace_back(PACK_NAME);
  return words;
}

std::string Separator(Random& random) {
  static constexpr std::array<const char*, 8> SEPARATORS = {"/",  "/",  "/",    "\\",
                                                            "\\", "//", "\\\\", "/\\"};
  return SEPARATORS[random.Below(SEPARATORS.size())];
}

std::string HighBytes(Random& random) {
  std::string word;
  for (std::uint64_t n = 1 + random.Below(4); n > 0; --n) {
    word += random.Chance(70) ? static_cast<char>(0x80 + random.Below(0x80))
                              : static_cast<char>('a' + random.Below(26));
  }
  return word;
}

std::string Component(Random& random, const Vocabulary& words) {
  const auto r = static_cast<unsigned>(random.Below(100));
  if (r < 45) return random.Pick(words.existing);
  if (r < 62) return random.Pick(words.fresh);
  if (r < 67) return ".";
  if (r < 71) return "..";
  if (r < 74) return "";
  if (r < 86) return HighBytes(random);
  static constexpr std::array<const char*, 8> ODD = {" x",
                                                     "a:b",
                                                     "a*?",
                                                     "\x01"
                                                     "b",
                                                     "c\x7F",
                                                     "e.",
                                                     "...",
                                                     "-"};
  return random.Pick(ODD);
}

std::string FromGrammar(Random& random, const Vocabulary& words) {
  std::string name = random.Chance(15) ? Separator(random) : "";
  name += Component(random, words);
  for (std::uint64_t more = random.Below(4); more > 0; --more) {
    name += Separator(random) + Component(random, words);
  }
  if (random.Chance(12)) name += Separator(random) + (random.Chance(40) ? "." : "");
  return name;
}

// A path that is in the folder, written with any separators, sometimes leading on or away.
std::string FromFolder(Random& random, const Vocabulary& words) {
  std::string name;
  for (const char c : random.Pick(words.paths)) {
    name += c == '/' ? Separator(random) : std::string(1, c);
  }
  // 30 percent of names go one component deeper, which asks for a folder where the path may be a
  // file; 15 percent swap the last component for another; the other 55 percent keep the path as it
  // is.
  const auto r = static_cast<unsigned>(random.Below(100));
  if (r < 30) name += Separator(random) + Component(random, words);
  if (r >= 30 && r < 45) {
    // Keeps the text up to the last separator, so d1/f2 becomes d1/ before the new component. With
    // no separator npos + 1 is 0 and the whole name goes.
    name.erase(name.find_last_of("/\\") + 1);
    name += Component(random, words);
  }
  return name;
}

// The same name spelled another way: other separators, "." and empty components added.
std::string Respelled(Random& random, const std::string& name) {
  std::string spelled = random.Chance(25) ? (random.Chance(50) ? "./" : "/") : "";
  for (const char c : name) {
    // Separators are replaced one character at a time, so a doubled one can grow to four or more,
    // while the bytes between them are kept. d1/f2 may come out as d1\.\f2.
    spelled += c == '/' || c == '\\' ? Separator(random) + (random.Chance(15) ? ".\\" : "")
                                     : std::string(1, c);
  }
  return spelled;
}

std::string Name(Random& random, const Vocabulary& words, const std::vector<std::string>& earlier) {
  static constexpr std::array<const char*, 18> FOLDER_NAMES = {
      "A/",  "B\\",   "C\\.", "D/./", "E//",    ".",      "/",      "\\",      "./",
      "d1/", "d1\\.", "f1/",  "lin/", "lout\\", "n1/n2/", "d1//f9", "./d1/f8", "/d1/f7"};
  const auto r = static_cast<unsigned>(random.Below(100));
  std::string name;
  if (r < 4) return {};
  // For the first entry there is no earlier name, so this and the next three tests fail and r from
  // 4 to 20 ends at FOLDER_NAMES: 17 percent for the first entry, 3 percent later.
  if (r < 10 && !earlier.empty()) return random.Pick(earlier);
  if (r < 14 && !earlier.empty()) {
    name = Respelled(random, random.Pick(earlier));
  } else if (r < 16 && !earlier.empty()) {
    // Beneath an earlier name: a file of the pack's own where a folder is needed.
    name = random.Pick(earlier) + Separator(random) + Component(random, words);
  } else if (r < 18 && !earlier.empty()) {
    // An earlier name's folders (or the name itself): with --mkdirs, a folder of the pack's own
    // where a file goes.
    name = random.Pick(earlier);
    // A separator at index 0 is not cut at, since that would leave an empty name: SUB/A becomes
    // SUB, while /A stays whole.
    if (const std::size_t last = name.find_last_of("/\\"); last != std::string::npos && last > 0) {
      name.erase(last);
    }
  } else if (r < 21) {
    name = random.Pick(FOLDER_NAMES);
  } else if (r < 27) {
    // A name that fills its field: 64 bytes and no zero byte.
    name = random.Chance(50) ? FromFolder(random, words) : FromGrammar(random, words);
    const char fill = random.Chance(50) ? 'L' : '\xE9';
    name.resize(NAME_BYTES, fill);
  } else if (r < 58) {
    name = FromFolder(random, words);
  } else {
    name = FromGrammar(random, words);
  }
  return name.substr(0, NAME_BYTES);
}

std::int32_t SizeOf(Random& random, bool small) {
  const auto r = static_cast<unsigned>(random.Below(100));
  if (r < 15) return 0;
  if (r < 45 || small) return static_cast<std::int32_t>(1 + random.Below(64));
  if (r < 55) return CHUNK;
  if (r < 65) return CHUNK + 1;
  if (r < 70) return CHUNK - 1;
  if (r < 77) return static_cast<std::int32_t>(100 + random.Below(3000));
  if (r < 85) return random.Pick(std::vector<std::int32_t>{8192, 8193, 12289});
  if (r < 90) {
    return random.Pick(std::vector<std::int32_t>{-1, -4096,
                                                 std::numeric_limits<std::int32_t>::min(),
                                                 -static_cast<std::int32_t>(random.Below(10000))});
  }
  return static_cast<std::int32_t>(1 + random.Below(20000));
}

void AddDamage(std::string& damage, const std::string& what) {
  if (!damage.empty()) damage += "; ";
  damage += what;
}

// Random nonzero bytes.
std::string Garbage(Random& random, std::size_t n) {
  std::string bytes(n, '\0');
  std::generate(bytes.begin(), bytes.end(),
                [&random] { return static_cast<char>(1 + random.Below(255)); });
  return bytes;
}

void MakePack(Random& random, std::uint64_t seed, Case& made) {
  const Vocabulary words = WordsOf(made.start);
  // One draw decides the shape, so the special ones never overlap: 3 percent have no entries, 3
  // percent count more than they hold, 5 percent have 20 entries or more and the others 1 to 12.
  const auto shape = static_cast<unsigned>(random.Below(100));
  std::size_t n = 1 + random.Below(12);
  if (shape < 3) n = 0;
  // The largest draw is SIZE_SLOTS - 20, so n never passes SIZE_SLOTS and the at calls on sizes
  // stay in range.
  if (shape >= 6 && shape < 11) n = 20 + random.Below(SIZE_SLOTS - 19);
  PackBuilder pack;
  std::vector<std::string> names;
  std::int64_t total = 0;
  for (std::size_t j = 0; j < n; ++j) {
    names.push_back(Name(random, words, names));
    pack.nameFields.at(j) = names.back();
    pack.sizes.at(j) = SizeOf(random, n > 12 || total > MOST_DATA);
    const auto length = static_cast<std::size_t>(std::max(pack.sizes.at(j), 0));
    pack.data += Content(length, static_cast<unsigned>(seed * 131 + j));
    total += static_cast<std::int64_t>(length);
  }
  pack.count = static_cast<std::uint16_t>(n);
  if (shape >= 3 && shape < 6) {
    pack.count = random.Pick(std::vector<std::uint16_t>{129, 130, 1000, 65535});
    AddDamage(made.damage, "the header counts " + std::to_string(pack.count) + " entries");
  }
  // The offsets chain (32-bit sums wrap), from where the pack says the data starts.
  auto offset = static_cast<std::uint32_t>(HEADER);
  if (random.Chance(20)) {
    offset = random.Bits();
    AddDamage(made.damage,
              "the first offset is " + std::to_string(static_cast<std::int32_t>(offset)));
  }
  // Runs to n inclusive: the slot after the last entry's holds where its data ends.
  for (std::size_t j = 0; j <= n; ++j) {
    pack.offsets.at(j) = static_cast<std::int32_t>(offset);
    // Unsigned sums wrap where signed overflow would be undefined. A size of -100 becomes
    // 4294967196, so an offset of 10000 moves to 9900.
    if (j < n) offset += static_cast<std::uint32_t>(pack.sizes.at(j));
  }
  if (n >= 2 && random.Chance(6)) {
    // Picks from 1 to n - 1, so there is an entry before it whose offset and size no longer lead
    // to this one; the first offset is changed only by the draw above.
    const std::size_t broken = 1 + random.Below(n - 1);
    pack.offsets.at(broken) += static_cast<std::int32_t>(1 + random.Below(100));
    AddDamage(made.damage, "the header is inconsistent at entry " + std::to_string(broken));
  }
  if (random.Chance(20)) {
    for (std::size_t k = n; k < SIZE_SLOTS; ++k)
      pack.sizes.at(k) = static_cast<std::int32_t>(random.Bits());
    for (std::size_t k = n; k < NAME_SLOTS; ++k) {
      pack.nameFields.at(k) = Garbage(random, 1 + random.Below(NAME_BYTES));
    }
    // Starts at n, so the end offset stored above is overwritten too.
    for (std::size_t k = n; k < OFFSET_SLOTS; ++k)
      pack.offsets.at(k) = static_cast<std::int32_t>(random.Bits());
    AddDamage(made.damage, "the slots from the count on hold garbage");
  }
  made.pack = pack.Bytes();
  // Bytes after a name's zero byte are no part of it.
  for (std::size_t j = 0; j < n; ++j) {
    // With 63 or 64 bytes there is nothing behind a zero byte to fill. A name of 5 bytes keeps the
    // zero at index 5 and gets 58 random bytes from index 6 on.
    if (names[j].size() + 1 >= NAME_BYTES || !random.Chance(25)) continue;
    const std::size_t after = names[j].size() + 1;
    made.pack.replace(NAMES_AT + NAME_BYTES * j + after, NAME_BYTES - after,
                      Garbage(random, NAME_BYTES - after));
  }
  const std::size_t end = made.pack.size();
  if (random.Chance(20)) {
    made.pack += Content(1 + random.Below(200), static_cast<unsigned>(seed));
    AddDamage(made.damage, std::to_string(made.pack.size() - end) + " bytes after the last entry");
  }
  std::vector<std::size_t> withData;
  for (std::size_t j = 0; j < n; ++j) {
    if (pack.sizes.at(j) > 0) withData.push_back(j);
  }
  if (!withData.empty() && random.Chance(18)) {
    const std::size_t j = random.Pick(withData);
    // The cut is placed by adding sizes, as the stored offsets may be random by now. Negative
    // sizes count as 0, as they did when the data was made: sizes 100, -5 and 50 put the third
    // entry at HEADER + 100.
    std::size_t start = HEADER;
    for (std::size_t k = 0; k < j; ++k)
      start += static_cast<std::size_t>(std::max(pack.sizes.at(k), 0));
    const auto length = static_cast<std::size_t>(pack.sizes.at(j));
    // Favours the edges of an entry and of a chunk. The bound of length - 1 makes the entry lose
    // at least its last byte: for 300 bytes a draw of 4096 becomes 299.
    const std::size_t into = std::min<std::size_t>(
        length - 1, random.Pick(std::vector<std::size_t>{0, 1, CHUNK - 1, CHUNK, CHUNK + 1,
                                                         length - 1, random.Below(length)}));
    made.pack.resize(start + into);
    AddDamage(made.damage, "cut at " + std::to_string(made.pack.size()) + " bytes, " +
                               std::to_string(into) + " into entry " + std::to_string(j));
  } else if (random.Chance(2)) {
    // Leaves 0 to HEADER - 1 bytes, so the header is never whole.
    made.pack.resize(random.Below(HEADER));
    AddDamage(made.damage, "cut at " + std::to_string(made.pack.size()) + " bytes, in the header");
  }
}

}  // namespace

Case GenerateCase(std::uint64_t seed, bool root) {
  Random random(seed);
  Case made;
  AddFixtures(random, root, made);
  MakePack(random, seed, made);
  // The pack was still empty when AddFixtures copied content to its second name, so both names get
  // the finished bytes here.
  made.start[made.where.pack].content = made.pack;
  for (auto& [path, item] : made.start) {
    if (item.sameFileAs == made.where.pack) item.content = made.pack;
  }
  return made;
}

}  // namespace unzrp::testing::model
