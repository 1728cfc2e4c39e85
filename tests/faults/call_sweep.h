// A run swept over its own system calls: run once under strace as it is (the clean run), then
// once for each of its calls of the swept names that touches the run's world folder, with that
// one call made to fail. Calls on anything else (the libraries the loader opens before main,
// standard input and error) are never made to fail: the program could not even start. Those
// calls come first, and strace counts them too, so a case aims at its call as the Nth past
// them; where their number varies (a sanitized build's runtime reads a varying amount at start),
// a run that had another number is made again.
//
// Each run starts from a world made afresh. The check tells what is wrong with a run's outcome;
// an unexpected problem fails the test with the shell command that repeats the case, and keeps
// its folder as it was before the run, so that the command can be run by hand.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/faults/traced_run.h"

namespace unzrp::testing {

struct SweptRun {
  const TracedCall* failed;  // the call made to fail; nullptr in the clean run
  const TracedRun& run;
  std::filesystem::path world;
  const std::map<std::string, std::string>& before;  // the world before the run, by TreeIn
  const std::map<std::string, std::string>& clean;   // and after the clean run
  const TracedRun& cleanRun;                         // the clean run itself
  const std::filesystem::path& cleanWorld;           // and its world, as it left it
};

struct CallSweep {
  std::function<void(const std::filesystem::path& world)> makeWorld;
  std::function<RunOptions(const std::filesystem::path& world)> options;
  std::vector<std::string> calls;  // the names swept, each call of them in turn
  std::vector<Injection> always;   // made in every run, the clean one too
  // Made in every run too, each `at` a number ("N", or "N..M") counted from the first of its
  // name's calls that touches the world: the program's own Nth call, however many the runtime
  // made before it. A name here is not among those swept: strace makes one injection a name.
  std::vector<Injection> alwaysOwn;
  // Names whose calls touch no file (pipe2): each of their calls is swept, neither the loader
  // nor libc making any before main.
  std::vector<std::string> pathless;
  std::string effect = "error=EIO";
  // The problems of a run; none when it is as it must be.
  std::function<std::vector<std::string>(const SweptRun&)> check;
  // Whether the cases of a call name are known to fail today: they must, or the test fails.
  std::function<bool(const std::string& call)> knownToFail = [](const std::string&) {
    return false;
  };
};

// Runs the sweep; answers how many cases each name had (the names that had none included), and
// prints it.
std::map<std::string, int> Sweep(const CallSweep& sweep);

}  // namespace unzrp::testing
