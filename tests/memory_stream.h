// A pack stream over bytes in memory that hands out at most `chunk` bytes per read, to prove
// that the exact reads accept any split of the data.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "pack/stream.h"

namespace unzrp::testing {

class MemoryStream final : public InputStream {
 public:
  explicit MemoryStream(std::string bytes, std::size_t chunk = SIZE_MAX)
      : bytes_(std::move(bytes)), chunk_(chunk) {}

  std::size_t ReadSome(std::byte* buffer, std::size_t capacity) override {
    const std::size_t n = std::min({capacity, chunk_, bytes_.size() - position_});
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
  }

  std::size_t Position() const { return position_; }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t position_ = 0;
};

}  // namespace unzrp::testing
