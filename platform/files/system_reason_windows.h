// The system's words for an error code ("The system cannot find the file specified"), without
// the full stop and line end they end with, for the reason a failed call returns with its result.
#pragma once

#include <windows.h>

#include <string>

namespace unzrp {

std::string SystemReason(DWORD error);

}  // namespace unzrp
