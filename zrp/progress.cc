/*
 * Keeps a running byte count and redraws one terminal line from it, at most once per interval.
 * Draw and Clear share width_, the length of the text now on the line, so that each can blank what
 * the last one left.
 */
#include "zrp/progress.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/process/command_line.h"

namespace unzrp::zrp {
namespace {

constexpr auto REDRAW_EVERY = std::chrono::milliseconds(250);

std::string Mebibytes(double bytes) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.1f MiB", bytes / (1 << 20));
  return text.data();
}

}  // namespace

Progress::Progress(std::int64_t total)
    : shown_(total > PROGRESS_FROM_BYTES && IsTerminal(stderr)), total_(total) {}

Progress::~Progress() { Clear(); }

void Progress::Count(std::int64_t bytes) {
  done_ += bytes;
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  // Clear resets drawn_ to the clock's epoch, so that the next Count normally redraws at once.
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
  // From 40 characters down to 37 this adds 3 spaces; the min keeps the unsigned difference from
  // wrapping when the line grows.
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

}  // namespace unzrp::zrp
