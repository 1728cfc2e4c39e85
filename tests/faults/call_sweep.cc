#include "tests/faults/call_sweep.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;

// One run's folder: the world the program sees, and beside it the trace.
struct Case {
  Case() { fs::create_directory(world); }
  std::unique_ptr<TempFolder> folder = std::make_unique<TempFolder>();
  fs::path world = folder->Path() / "world";
  std::string log = *folder / "trace";
};

std::string Listed(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& problem : problems) text += "\n  - " + problem;
  return text;
}

}  // namespace

std::map<std::string, int> Sweep(const CallSweep& sweep) {
  std::map<std::string, int> cases;
  const Case cleanCase;
  sweep.makeWorld(cleanCase.world);
  const std::map<std::string, std::string> start = TreeIn(cleanCase.world);
  const TracedRun clean =
      RunTraced(sweep.options(cleanCase.world), sweep.calls, sweep.always, cleanCase.log);
  const std::map<std::string, std::string> end = TreeIn(cleanCase.world);
  const std::vector<std::string> cleanProblems =
      sweep.check({nullptr, clean, cleanCase.world, start, end});
  if (!cleanProblems.empty()) {
    ADD_FAILURE() << "the run with no failing call:" << Listed(cleanProblems)
                  << "\nRepeat it: " << clean.command;
    return cases;
  }

  for (const std::string& name : sweep.calls) {
    cases[name] = 0;
    const std::vector<TracedCall> made = CallsNamed(clean.calls, name);
    for (std::size_t at = 1; at <= made.size(); ++at) {
      if (!Touches(made[at - 1], cleanCase.world.string())) continue;
      ++cases[name];
      Case failing;
      sweep.makeWorld(failing.world);
      std::vector<Injection> injections = sweep.always;
      injections.push_back({name, std::to_string(at), sweep.effect});
      const TracedRun run =
          RunTraced(sweep.options(failing.world), {name}, injections, failing.log);
      const std::vector<TracedCall> calls = CallsNamed(run.calls, name);
      std::vector<std::string> problems;
      const TracedCall* failed = at <= calls.size() ? &calls[at - 1] : nullptr;
      if (failed == nullptr || !Touches(*failed, failing.world.string()) ||
          (sweep.effect.rfind("error=", 0) == 0 && !failed->injected)) {
        problems.push_back("the call made to fail is not the clean run's " + made[at - 1].line);
      } else {
        problems = sweep.check({failed, run, failing.world, start, end});
      }
      if (run.result.status == 124) problems.insert(problems.begin(), "it hung, and was stopped");
      const std::string what = name + " #" + std::to_string(at) + ", " +
                               (failed != nullptr ? failed->line : made[at - 1].line);
      if (sweep.knownToFail(name)) {
        if (problems.empty()) {
          ADD_FAILURE() << what << "\npasses now: take " << name << " off the known failures";
        } else {
          std::cout << "known failure: " << what << Listed(problems) << "\n";
        }
        continue;
      }
      if (problems.empty()) continue;
      fs::remove_all(failing.world);
      fs::create_directory(failing.world);
      sweep.makeWorld(failing.world);
      failing.folder->Keep();
      ADD_FAILURE() << what << Listed(problems) << "\nRepeat it (" << failing.folder->Path()
                    << " is kept as it was before the run): " << run.command;
    }
  }
  std::cout << "cases:";
  for (const auto& [name, count] : cases) std::cout << " " << name << " " << count;
  std::cout << "\n";
  return cases;
}

}  // namespace unzrp::testing
