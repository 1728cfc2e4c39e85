#include "tests/pack_builder.h"

#include <fstream>
#include <stdexcept>

namespace unzrp::testing {
namespace {

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
}

}  // namespace

PackBuilder& PackBuilder::Add(const std::string& name, const std::string& bytes) {
  const std::size_t i = count;
  nameFields.at(i) = name;
  sizes.at(i) = static_cast<std::int32_t>(bytes.size());
  offsets.at(i) = i == 0 ? 9478 : offsets[i - 1] + sizes[i - 1];
  data += bytes;
  ++count;
  return *this;
}

std::string PackBuilder::Bytes() const {
  std::string out;
  PutLittleEndian(out, count, 2);
  for (const std::int32_t size : sizes) PutLittleEndian(out, static_cast<std::uint32_t>(size), 4);
  for (const std::string& field : nameFields) out += (field + std::string(64, '\0')).substr(0, 64);
  for (const std::int32_t offset : offsets)
    PutLittleEndian(out, static_cast<std::uint32_t>(offset), 4);
  return out + data;
}

void PackBuilder::WriteTo(const std::string& path) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  const std::string bytes = Bytes();
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file.flush()) throw std::runtime_error("cannot write test pack " + path);
}

std::string Content(std::size_t n, unsigned seed) {
  std::string out(n, '\0');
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
