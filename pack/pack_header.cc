/*
 * Turns a stream into a PackHeader and checks its offset chain. ReadPackHeader takes the fields
 * strictly in stored order and does not judge them, so a count too large for the tables gets
 * through until HeaderIsConsistent is asked. DecodeName and EncodeName convert names between
 * stored bytes and UTF-8.
 */
#include "pack/pack_header.h"

#include "pack/utf8.h"

namespace unzrp {

std::string DecodeName(std::span<const std::byte> field) {
  std::string text;
  for (const std::byte b : field) {
    const auto code = std::to_integer<unsigned char>(b);
    if (code == 0) break;
    AppendUtf8(text, code);  // each byte is its own code point, U+0000..U+00FF
  }
  return text;
}

std::optional<std::string> EncodeName(std::string_view text) {
  std::string bytes;
  while (!text.empty()) {
    const std::optional<Utf8Sequence> sequence = ReadUtf8(text);
    // Only U+0000..U+00FF fit a byte.
    if (!sequence || sequence->point > 0xFF) return std::nullopt;
    bytes.push_back(static_cast<char>(sequence->point));
    text.remove_prefix(sequence->length);
  }
  return bytes;
}

PackHeader ReadPackHeader(InputStream& pack) {
  PackHeader header;
  header.entryCount = pack.ReadShort();
  for (auto& size : header.sizes) size = pack.ReadInt();
  // One buffer serves all the names: ReadBytes fills all 64 bytes or throws, so nothing of the
  // previous name remains.
  std::array<std::byte, NAME_BYTES> field{};
  for (auto& name : header.names) {
    pack.ReadBytes(field.data(), field.size());
    name = DecodeName(field);
  }
  for (auto& offset : header.offsets) offset = pack.ReadInt();
  return header;
}

std::int32_t RecordedEnd(const PackHeader& header, std::size_t i) {
  // Modular conversion (C++20): the sum wraps as two's-complement arithmetic does.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(header.offsets.at(i)) +
                                   static_cast<std::uint32_t>(header.sizes.at(i)));
}

bool HeaderIsConsistent(const PackHeader& header) {
  // Checked first, as it also keeps the indexes below inside the tables. offsets[0] itself is
  // never tested, so a chain may start anywhere.
  if (header.entryCount > SIZE_SLOTS) return false;
  for (std::size_t i = 1; i < header.entryCount; ++i) {
    if (RecordedEnd(header, i - 1) != header.offsets[i]) return false;
  }
  return true;
}

}  // namespace unzrp
