// The composition of names against the Unicode Character Database (Debian's unicode-data): every
// character that has a canonical decomposition, alone and after each ASCII letter, and every
// combining mark after each ASCII letter, composes as NFC composes it wherever NFC gives
// ISO 8859-1 text, and stays outside ISO 8859-1 wherever NFC does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

#include "pack/pack_header.h"
#include "zrp/name_composition.h"

namespace unzrp::testing {
namespace {

constexpr const char* UNICODE_DATA = "/usr/share/unicode/UnicodeData.txt";

using Text = std::vector<char32_t>;

std::string Utf8(const Text& text) {
  std::string bytes;
  for (const char32_t c : text) {
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      bytes += static_cast<char>(0xC0 | (c >> 6));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      bytes += static_cast<char>(0xE0 | (c >> 12));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes += static_cast<char>(0xF0 | (c >> 18));
      bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return bytes;
}

// The canonical decompositions of the database: field 5, where it names no <tag>.
std::map<char32_t, Text> ReadDecompositions() {
  std::map<char32_t, Text> decompositions;
  std::ifstream file(UNICODE_DATA);
  for (std::string line; std::getline(file, line);) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, ';');) fields.push_back(field);
    if (fields.size() < 6 || fields[5].empty() || fields[5][0] == '<') continue;
    Text parts;
    std::stringstream decomposition(fields[5]);
    for (std::string part; decomposition >> part;)
      parts.push_back(static_cast<char32_t>(std::stoul(part, nullptr, 16)));
    decompositions[static_cast<char32_t>(std::stoul(fields[0], nullptr, 16))] = parts;
  }
  return decompositions;
}

class Decomposer {
 public:
  explicit Decomposer(std::map<char32_t, Text> table) : table_(std::move(table)) {
    for (char32_t c = 0; c < 0x100; ++c) latin1_[Full({c})] = c;
  }
  bool Empty() const { return table_.empty(); }
  const std::map<char32_t, Text>& Table() const { return table_; }

  Text Full(const Text& text) const {
    Text result;
    for (const char32_t c : text) {
      const auto found = table_.find(c);
      if (found == table_.end()) {
        result.push_back(c);
      } else {
        const Text parts = Full(found->second);
        result.insert(result.end(), parts.begin(), parts.end());
      }
    }
    return result;
  }

  // What NFC makes of the text where that is ISO 8859-1: the full decomposition cut into the
  // decompositions of ISO 8859-1 characters. None where it cannot be cut so.
  std::optional<Text> ComposedToLatin1(const Text& text) const {
    const Text full = Full(text);
    Text composed;
    for (std::size_t i = 0; i < full.size();) {
      const auto pair = i + 1 < full.size() ? latin1_.find({full[i], full[i + 1]}) : latin1_.end();
      const auto single = latin1_.find({full[i]});
      if (pair != latin1_.end()) {
        composed.push_back(pair->second);
        i += 2;
      } else if (single != latin1_.end()) {
        composed.push_back(single->second);
        i += 1;
      } else {
        return std::nullopt;
      }
    }
    return composed;
  }

 private:
  std::map<char32_t, Text> table_;
  std::map<Text, char32_t> latin1_;  // the full decomposition of each ISO 8859-1 character
};

TEST(NameComposition, AgreesWithTheUnicodeCharacterDatabase) {
  if (!std::filesystem::exists(UNICODE_DATA)) GTEST_SKIP() << UNICODE_DATA << " (unicode-data)";
  const Decomposer database(ReadDecompositions());
  ASSERT_FALSE(database.Empty());
  std::vector<Text> cases;
  Text letters;
  for (char32_t c = 'A'; c <= 'Z'; ++c) letters.insert(letters.end(), {c, c + ('a' - 'A')});
  std::vector<char32_t> tails;
  for (const auto& [c, parts] : database.Table()) tails.push_back(c);
  for (char32_t mark = 0x300; mark < 0x370; ++mark) tails.push_back(mark);
  for (const char32_t tail : tails) {
    cases.push_back({tail});
    std::transform(letters.begin(), letters.end(), std::back_inserter(cases),
                   [tail](char32_t letter) {
                     return Text{letter, tail};
                   });
  }
  int composedToLatin1 = 0;
  for (const Text& text : cases) {
    const std::optional<std::string> composed = zrp::ComposedName(Utf8(text));
    ASSERT_TRUE(composed) << Utf8(text);
    if (const std::optional<Text> expected = database.ComposedToLatin1(text)) {
      EXPECT_EQ(*composed, Utf8(*expected)) << Utf8(text);
      ++composedToLatin1;
    } else {
      EXPECT_FALSE(EncodeName(*composed)) << Utf8(text) << " gives " << *composed;
    }
  }
  EXPECT_GT(composedToLatin1, 53);  // the letters U+00C0 to U+00FF that decompose, and more
}

TEST(NameComposition, RefusesWhatIsNotUtf8) {
  for (const char* bytes : {"\x80", "A\xC3", "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xED\xA0\x80",
                            "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF"}) {
    EXPECT_FALSE(zrp::ComposedName(bytes)) << bytes;
  }
  for (const char* text : {"", "plain", "\xC2\x80", "\xEF\xBF\xBF", "\xF0\x9F\x98\x80",
                           "\xF4\x8F\xBF\xBF", "CAF\xC3\x89"}) {
    EXPECT_EQ(zrp::ComposedName(text), text);
  }
}

}  // namespace
}  // namespace unzrp::testing
