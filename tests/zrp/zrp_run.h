// Runs the real zrp binary with arguments, as tests/program_runner.h runs any program.
#pragma once

#include <string>
#include <vector>

#include "tests/program_runner.h"

namespace unzrp::testing {

inline RunResult Zrp(std::vector<std::string> arguments, RunOptions options = {}) {
  options.argv = {ZRP_BINARY};
  options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
  return RunProgram(options);
}

}  // namespace unzrp::testing
