/*
 * Assembles packs for tests from tables that stay open to edits. Nothing is serialized until
 * Bytes(), which has Header() decode the raw names and HeaderBytes encode them again, so edits
 * made after Add() show up in the result.
 */
#include "tests/pack_builder.h"

#include <fstream>
#include <span>
#include <stdexcept>

#include "pack/pack_writer.h"

namespace unzrp::testing {

PackBuilder& PackBuilder::Add(const std::string& name, const std::string& bytes) {
  PackHeader header = Header();
  // The name is left empty here because a PackHeader holds UTF-8, while `name` is raw bytes; those
  // go into the slot just taken.
  AppendEntry(header, "", static_cast<std::int32_t>(bytes.size()));
  count = header.entryCount;
  sizes = header.sizes;
  offsets = header.offsets;
  nameFields.at(count - 1) = name;
  data += bytes;
  return *this;
}

PackHeader PackBuilder::Header() const {
  PackHeader header;
  header.entryCount = count;
  header.sizes = sizes;
  header.offsets = offsets;
  for (std::size_t i = 0; i < nameFields.size(); ++i) {
    // Without this cut, HeaderBytes would throw for a longer name.
    const std::string field = nameFields[i].substr(0, NAME_BYTES);
    header.names[i] = DecodeName(std::as_bytes(std::span(field)));
  }
  return header;
}

std::string PackBuilder::Bytes() const {
  const auto header = HeaderBytes(Header());
  std::string out(reinterpret_cast<const char*>(header.data()), header.size());
  return out + data;
}

void PackBuilder::WriteTo(const std::string& path) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  const std::string bytes = Bytes();
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing first brings out errors that buffering would hide.
  if (!file.flush()) throw std::runtime_error("cannot write test pack " + path);
}

std::string Content(std::size_t n, unsigned seed) {
  std::string out(n, '\0');
  // The multiplier is odd, so different seeds give different starting states modulo 2^32.
  std::uint32_t state = 2463534242U ^ (seed * 2654435761U);
  for (char& c : out) {  // xorshift32
    state ^= state << 13U;
    state ^= state >> 17U;
    state ^= state << 5U;
    c = static_cast<char>(state & 0xFFU);
  }
  return out;
}

}  // namespace unzrp::testing
