#include "zrp/progress.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/process/command_line.h"

namespace unzrp::zrp {
namespace {

constexpr auto REDRAW_EVERY = std::chrono::milliseconds(250);
constexpr std::int64_t SLICE_BYTES = COPY_CHUNK_BYTES * 1024;  // 4 MiB

std::string Mebibytes(double bytes) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.1f MiB", bytes / (1 << 20));
  return text.data();
}

}  // namespace

Progress::Progress(std::int64_t total)
    : shown_(total > PROGRESS_FROM_BYTES && IsTerminal(stderr)), total_(total) {}

Progress::~Progress() { Clear(); }

void Progress::Add(std::int64_t bytes) {
  done_ += bytes;
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  if (now - drawn_ < REDRAW_EVERY) return;
  drawn_ = now;
  Draw();
}

void Progress::Draw() {
  const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  std::string line =
      Mebibytes(static_cast<double>(done_)) + " of " + Mebibytes(static_cast<double>(total_));
  if (seconds > 0) line += ", " + Mebibytes(static_cast<double>(done_) / seconds) + "/s";
  const std::size_t width = line.size();
  line.append(width_ - std::min(width_, width), ' ');  // over what a longer line left
  line.insert(line.begin(), '\r');
  WriteText(stderr, line);
  width_ = width;
}

void Progress::Clear() {
  if (width_ == 0) return;
  std::string blank(width_ + 2, ' ');
  blank.front() = blank.back() = '\r';
  WriteText(stderr, blank);
  width_ = 0;
  drawn_ = {};
}

void CopyCounted(InputStream& input, OutputStream& output, std::int64_t size, Progress& progress) {
  for (std::int64_t remaining = size; remaining > 0;) {
    const std::int64_t n = std::min(remaining, SLICE_BYTES);
    input.CopyTo(output, n);
    progress.Add(n);
    remaining -= n;
  }
}

std::size_t CountedInput::ReadSome(std::byte* buffer, std::size_t capacity) {
  const std::size_t got = inner_.ReadSome(buffer, capacity);
  progress_.Add(static_cast<std::int64_t>(got));
  return got;
}

void CountedInput::CopyTo(OutputStream& output, std::int64_t size) {
  CopyCounted(inner_, output, size, progress_);
}

}  // namespace unzrp::zrp
