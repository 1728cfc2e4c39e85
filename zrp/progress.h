// The one-line display of a long extract or create: bytes done, the total and the rate, on
// standard error, only when that is a terminal and the run moves more than 64 MiB. It is redrawn
// a few times a second and erased at the end, and before any message is written.
#pragma once

#include <chrono>
#include <cstdint>

#include "pack/counted_input.h"

namespace unzrp::zrp {

inline constexpr std::int64_t PROGRESS_FROM_BYTES = std::int64_t{64} << 20;

class Progress final : public ReadCounter {
 public:
  explicit Progress(std::int64_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  bool Shown() const { return shown_; }
  void Count(std::int64_t bytes) override;
  void Clear();  // until the next redraw

 private:
  using Clock = std::chrono::steady_clock;
  void Draw();

  bool shown_;
  std::int64_t total_;
  std::int64_t done_ = 0;
  Clock::time_point start_ = Clock::now();
  Clock::time_point drawn_{};
  std::size_t width_ = 0;  // of what is on the line now
};

}  // namespace unzrp::zrp
