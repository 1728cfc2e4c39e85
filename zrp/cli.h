// zrp's command line: one verb per job, each with its own --help. Usage errors are one line and a
// hint on standard error, and the status 2.
#pragma once

#include <string>
#include <vector>

namespace unzrp::zrp {

// `arguments` are UTF-8, the program's name first. Returns the exit status.
int RunCommandLine(const std::vector<std::string>& arguments);

}  // namespace unzrp::zrp
