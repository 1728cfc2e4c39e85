// The pack both fault sweeps cut and starve, with its layout spelled out, so that a sweep can
// tell from the layout alone what every run must leave behind.
//
// Sizes sit around the 4096-byte copy chunk, one entry is skipped (its subfolder does not
// exist) and one is empty. Each written entry is larger than every one before it, so that a
// cap on the size of every file stops the run inside the entry that first exceeds it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tests/pack_builder.h"

namespace unzrp::testing {

struct SampleEntry {
  std::string name;  // as stored, and as the file is called when it is written
  std::string bytes;
  bool written = true;  // false: the run passes its bytes over
};

inline std::vector<SampleEntry> SampleEntries() {
  return {{"A.BIN", Content(4095, 1)},
          {"B.BIN", Content(4096, 2)},
          {"NOSUCH\\SKIPPED.BIN", Content(4097, 3), false},
          {"EMPTY", ""},
          {"C.BIN", Content(4097, 4)},
          {"D.BIN", Content(8193, 5)}};
}

inline std::string SamplePack() {
  PackBuilder pack;
  for (const SampleEntry& entry : SampleEntries()) pack.Add(entry.name, entry.bytes);
  return pack.Bytes();
}

}  // namespace unzrp::testing
