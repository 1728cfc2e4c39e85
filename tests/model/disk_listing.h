// Listings made into real folders and real folders read back into listings (POSIX): what the
// model test builds before a run and compares after it.
#pragma once

#include <filesystem>

#include "tests/model/listing.h"

namespace unzrp::testing::model {

// Makes every item of `listing` beneath `root`, an existing empty folder, with exactly the modes
// it names (whatever the umask). Throws std::runtime_error naming what could not be made.
void MakeListing(const std::filesystem::path& root, const Listing& listing);

// Everything beneath `root`, links not followed; FIFOs and devices are never opened.
Listing ReadListing(const std::filesystem::path& root);

}  // namespace unzrp::testing::model
