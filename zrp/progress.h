// The one-line display of a long extract or create: bytes done, the total and the rate, on
// standard error, only when that is a terminal and the run moves more than 64 MiB. It is redrawn
// a few times a second and erased at the end, and before any message is written.
#pragma once

#include <chrono>
#include <cstdint>

#include "pack/stream.h"

namespace unzrp::zrp {

inline constexpr std::int64_t PROGRESS_FROM_BYTES = std::int64_t{64} << 20;

class Progress {
 public:
  explicit Progress(std::int64_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  bool Shown() const { return shown_; }
  void Add(std::int64_t bytes);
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

// Copies from `input` in slices, telling `progress` after each; the chunks that reach the
// output are the same as without it, a multiple of COPY_CHUNK_BYTES per slice.
void CopyCounted(InputStream& input, OutputStream& output, std::int64_t size, Progress& progress);

// A pack stream that tells `progress` of every byte taken from `inner`.
class CountedInput final : public InputStream {
 public:
  CountedInput(InputStream& inner, Progress& progress) : inner_(inner), progress_(progress) {}
  std::size_t ReadSome(std::byte* buffer, std::size_t capacity) override;
  void CopyTo(OutputStream& output, std::int64_t size) override;

 private:
  InputStream& inner_;
  Progress& progress_;
};

}  // namespace unzrp::zrp
