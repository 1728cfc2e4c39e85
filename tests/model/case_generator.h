// Random cases for the model test, each made from its seed alone: a folder's starting content
// beside a sentinel folder, and a pack whose names come from a grammar that reaches every name
// rule: separators at either end and doubled, "." and ".." components, ISO 8859-1 bytes above
// 0x7F, empty names, 64-byte names, repeated names and other spellings of them, names through
// folders, files, FIFOs and links that lead out of the folder or stay in it. The folder holds
// FIFOs (some with a reader), a socket, devices (root only), hard links to a file in the
// sentinel, read-only and set-user-ID files and files to overwrite. Sizes around the 4096-byte
// chunk; some packs are damaged: cut short, inconsistent, counting too many entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/model/listing.h"
#include "tests/model/outcome_model.h"

namespace unzrp::testing::model {

struct Case {
  Listing start;     // the root: "out", the folder extracted into; "sentinel" beside it; the pack
  Placement where;   // "out", and where the pack is
  std::string pack;  // the pack's bytes
  std::vector<std::string> readFifos;  // FIFOs that have a reader while the program runs
  std::string damage;                  // what was done to the pack, for a failure's message
};

// Devices are made only for root.
Case GenerateCase(std::uint64_t seed, bool root);

}  // namespace unzrp::testing::model
