// What the real programs must do with a pack and a folder, worked out without their code: the
// tree left behind, unzrp's message and exit status (through its console dialogs), zrp extract's
// status with and without --mkdirs, and what zrp check reports.
//
// The entries are taken in stored order. A name, with "\" read as "/", is never written when it
// is empty, has a ".." component, or names a folder (it ends in "/", or its last component is
// "."). Otherwise it is resolved beneath the folder: empty and "." components count for nothing;
// every folder on the way must exist (zrp extract --mkdirs makes a missing one of the name's
// own, 0777 less the umask, never one a link names); a link is followed only while its
// resolution stays beneath the folder at every step, and an absolute link never is. The last
// component is created as a file (0666 less the umask) when it is missing; an existing regular
// file is cut and written, its set-user-ID and set-group-ID bits cleared, unless it has other
// names (hard links), no write permission bit at all, or is the pack being read; a folder, a
// FIFO, a socket or a device is never written. An entry not written has its bytes passed over.
// A pack that ends inside an entry's data ends the run ("Error reading from stream", 255; zrp
// 2): the file being written keeps the whole 4096-byte chunks before the end.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/model/listing.h"
#include "tests/model/pack_reading.h"

namespace unzrp::testing::model {

enum class Program { UNZRP, ZRP_EXTRACT, ZRP_EXTRACT_MKDIRS };

struct Caller {
  bool root = true;  // a user other than root may not write a file without its owner's bit
  unsigned umask = 022;
};

// Where the chosen folder and the pack are in a listing.
struct Placement {
  std::string folder;
  std::string pack;
};

struct Outcome {
  Listing tree;
  int status = 0;
  std::string err;                    // unzrp's standard error; zrp's wording is its own
  std::vector<std::string> verdicts;  // for each entry reached: where it went, or why not
};

Outcome PredictExtraction(const ModelPack& pack, const Listing& start, const Placement& where,
                          Program program, const Caller& caller);

struct CheckOutcome {
  int status = 0;
  std::set<std::size_t> neverWritten;  // entries whose names are never written
  std::set<std::size_t> cutShort;      // entries whose data the pack does not hold whole
};

// zrp check: what the extraction into an empty folder would be told by the names, the pack's
// own earlier entries and the pack's length alone; 2 when it is no pack, 1 when an entry is never
// written or cut short.
CheckOutcome PredictCheck(const ModelPack& pack);

// Why a name is never written wherever it is extracted; empty when it may be.
std::string NameRefusal(std::string_view name);

}  // namespace unzrp::testing::model
