#include "pack/pack_header.h"

namespace unzrp {

std::string DecodeName(std::span<const std::byte> field) {
  std::string text;
  for (const std::byte b : field) {
    const auto code = std::to_integer<unsigned char>(b);
    if (code == 0) break;
    if (code < 0x80) {
      text.push_back(static_cast<char>(code));
    } else {  // U+0080..U+00FF take two bytes in UTF-8
      text.push_back(static_cast<char>(0xC0U | (code >> 6U)));
      text.push_back(static_cast<char>(0x80U | (code & 0x3FU)));
    }
  }
  return text;
}

std::optional<std::string> EncodeName(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      bytes.push_back(static_cast<char>(lead));
      continue;
    }
    // Only U+0080..U+00FF fit a byte: in UTF-8 that is C2 or C3 and one continuation byte.
    if ((lead != 0xC2 && lead != 0xC3) || i + 1 == text.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(text[++i]);
    if ((next & 0xC0U) != 0x80) return std::nullopt;
    bytes.push_back(static_cast<char>(((lead & 0x03U) << 6U) | (next & 0x3FU)));
  }
  return bytes;
}

PackHeader ReadPackHeader(InputStream& pack) {
  PackHeader header;
  header.entryCount = pack.ReadShort();
  for (auto& size : header.sizes) size = pack.ReadInt();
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
  if (header.entryCount > SIZE_SLOTS) return false;
  for (std::size_t i = 1; i < header.entryCount; ++i) {
    if (RecordedEnd(header, i - 1) != header.offsets[i]) return false;
  }
  return true;
}

}  // namespace unzrp
