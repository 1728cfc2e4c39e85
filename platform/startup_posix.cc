/*
 * Moves the process to the program's own folder and returns the folder it started in, read before
 * the move.
 */
#include <filesystem>

#include "platform/startup.h"

namespace unzrp {
namespace fs = std::filesystem;

std::string StartUp() {
  std::error_code error;
  const fs::path started = fs::current_path(error);
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) fs::current_path(program.parent_path(), error);
  return started.string();
}

}  // namespace unzrp
