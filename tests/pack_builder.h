// Builds pack files for tests, on the pack writer (pack/pack_writer.h): the four header tables
// and the data behind them.
//
// Add() appends an entry as the writer does; every table slot and the data stay open to direct
// edits afterwards, so a test can make exactly the damage it is about.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pack/pack_header.h"

namespace unzrp::testing {

struct PackBuilder {
  std::uint16_t count = 0;
  std::array<std::int32_t, 128> sizes{};
  std::array<std::string, 130> nameFields;  // raw bytes, zero-padded (or cut) to 64
  std::array<std::int32_t, 161> offsets{};
  std::string data;  // everything after the header

  // `name` is raw ISO 8859-1 bytes; `bytes` the entry's data.
  PackBuilder& Add(const std::string& name, const std::string& bytes);

  PackHeader Header() const;
  std::string Bytes() const;
  void WriteTo(const std::string& path) const;
};

// Deterministic, non-repeating-looking content of n bytes; `seed` tells entries apart.
std::string Content(std::size_t n, unsigned seed);

}  // namespace unzrp::testing
