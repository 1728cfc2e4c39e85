// Standard output as a stream of raw bytes, for entry data a command writes there: nothing is
// translated (no line ends, no code page, on Windows no console text), and a write fails as a
// write to a file does.
#pragma once

#include <memory>

#include "pack/stream.h"

namespace unzrp {

// A stream over its own copy of standard output, which Close() closes. nullptr, with
// LastErrorText() (platform/files/file_facts.h) saying why, when the process has none.
std::unique_ptr<OutputStream> OpenStandardOutput();

}  // namespace unzrp
