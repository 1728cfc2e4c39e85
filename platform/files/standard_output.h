// Standard output as a stream of raw bytes, for entry data a command writes there: nothing is
// translated (no line ends, no code page, on Windows no console text), and a write fails as a
// write to a file does.
#pragma once

#include <memory>
#include <string>

#include "pack/stream.h"

namespace unzrp {

struct OpenedOutput {
  std::unique_ptr<OutputStream> stream;  // nullptr when the process has no standard output
  std::string reason;                    // then the system's words for why
};

// A stream over its own copy of standard output, which Close() closes.
OpenedOutput OpenStandardOutput();

}  // namespace unzrp
