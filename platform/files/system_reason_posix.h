// The system's words for an error number ("No such file or directory"), for the reason a failed
// call returns with its result or a stream failure carries.
#pragma once

#include <string>
#include <system_error>

#include "pack/stream.h"

namespace unzrp {

inline std::string SystemReason(int error) { return std::generic_category().message(error); }

inline StreamError ReadFailure(int error) {
  return StreamError(StreamFailure::READ, SystemReason(error));
}

inline StreamError WriteFailure(int error) {
  return StreamError(StreamFailure::WRITE, SystemReason(error));
}

}  // namespace unzrp
