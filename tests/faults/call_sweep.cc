#include "tests/faults/call_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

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

bool IsPathless(const CallSweep& sweep, const std::string& name) {
  return std::find(sweep.pathless.begin(), sweep.pathless.end(), name) != sweep.pathless.end();
}

// How many calls come before the first that touches the world: those of the runtime at start,
// which the sanitizers' make a number of that varies from run to run. Nothing when no call
// touches it.
std::optional<std::size_t> Lead(const std::vector<TracedCall>& calls, const fs::path& world,
                                bool pathless = false) {
  if (pathless) return 0;
  const auto first = std::find_if(calls.begin(), calls.end(), [&world](const TracedCall& call) {
    return Touches(call, world.string());
  });
  if (first == calls.end()) return std::nullopt;
  return static_cast<std::size_t>(first - calls.begin());
}

// A run failing the call made `after` calls past the run's lead: the same call of the program's
// own in every run, whatever its lead. The run is made again when its lead was not the one
// aimed at, aiming at the lead it had.
struct FailingRun {
  FailingRun(const CallSweep& sweep, const std::vector<Injection>& always, const std::string& name,
             std::size_t cleanLead, std::size_t after) {
    const bool pathless = IsPathless(sweep, name);
    std::size_t lead = cleanLead;
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (attempt > 0) failing = std::make_unique<Case>();
      sweep.makeWorld(failing->world);
      std::vector<Injection> injections = always;
      injections.push_back({name, std::to_string(lead + after), sweep.effect});
      run = RunTraced(sweep.options(failing->world), {name}, injections, failing->log);
      calls = CallsNamed(run.calls, name);
      const std::optional<std::size_t> runLead = Lead(calls, failing->world, pathless);
      if (runLead == lead && lead + after <= calls.size()) {
        failed = &calls[lead + after - 1];
        // A signal leaves the call as it was; an error is marked in the trace.
        if ((pathless || Touches(*failed, failing->world.string())) &&
            (failed->injected || sweep.effect.rfind("error=", 0) != 0)) {
          return;
        }
        failed = nullptr;
      }
      lead = runLead.value_or(cleanLead);
    }
  }

  std::unique_ptr<Case> failing = std::make_unique<Case>();
  TracedRun run;
  std::vector<TracedCall> calls;
  const TracedCall* failed = nullptr;  // nothing when no run failed the call aimed at
};

// The sweep's alwaysOwn injections aimed at the calls they count, found in a run made with the
// sweep's other injections alone; nothing when one aims past the calls of its name.
std::optional<std::vector<Injection>> Aimed(const CallSweep& sweep) {
  std::vector<Injection> aimed = sweep.always;
  if (sweep.alwaysOwn.empty()) return aimed;
  const Case probe;
  sweep.makeWorld(probe.world);
  std::vector<std::string> names(sweep.alwaysOwn.size());
  std::transform(sweep.alwaysOwn.begin(), sweep.alwaysOwn.end(), names.begin(),
                 [](const Injection& own) { return own.call; });
  const TracedRun run = RunTraced(sweep.options(probe.world), names, sweep.always, probe.log);
  for (Injection own : sweep.alwaysOwn) {
    const std::vector<TracedCall> made = CallsNamed(run.calls, own.call);
    // "N", or "N..M" for the calls from the Nth to the Mth.
    const std::size_t lead = Lead(made, probe.world).value_or(made.size());
    const std::size_t range = own.at.find("..");
    const std::size_t first = lead + std::stoul(own.at);
    const std::size_t last =
        range == std::string::npos ? first : lead + std::stoul(own.at.substr(range + 2));
    if (last > made.size() || !Touches(made[first - 1], probe.world.string()) ||
        !Touches(made[last - 1], probe.world.string())) {
      return std::nullopt;
    }
    own.at = std::to_string(first) + (first == last ? "" : ".." + std::to_string(last));
    aimed.push_back(own);
  }
  return aimed;
}

}  // namespace

std::map<std::string, int> Sweep(const CallSweep& sweep) {
  std::map<std::string, int> cases;
  const std::optional<std::vector<Injection>> always = Aimed(sweep);
  if (!always) {
    ADD_FAILURE() << "a run makes fewer calls than the injections made in every run aim at";
    return cases;
  }
  const Case cleanCase;
  sweep.makeWorld(cleanCase.world);
  const std::map<std::string, std::string> start = TreeIn(cleanCase.world);
  const TracedRun clean =
      RunTraced(sweep.options(cleanCase.world), sweep.calls, *always, cleanCase.log);
  const std::map<std::string, std::string> end = TreeIn(cleanCase.world);
  const std::vector<std::string> cleanProblems =
      sweep.check({nullptr, clean, cleanCase.world, start, end, clean, cleanCase.world});
  if (!cleanProblems.empty()) {
    ADD_FAILURE() << "the run with no failing call:" << Listed(cleanProblems)
                  << "\nRepeat it: " << clean.command;
    return cases;
  }

  for (const std::string& name : sweep.calls) {
    cases[name] = 0;
    const std::vector<TracedCall> made = CallsNamed(clean.calls, name);
    const bool pathless = IsPathless(sweep, name);
    const std::size_t lead = Lead(made, cleanCase.world, pathless).value_or(made.size());
    for (std::size_t at = lead + 1; at <= made.size(); ++at) {
      if (!pathless && !Touches(made[at - 1], cleanCase.world.string())) continue;
      ++cases[name];
      const FailingRun failing(sweep, *always, name, lead, at - lead);
      std::vector<std::string> problems;
      if (failing.failed == nullptr) {
        problems.push_back("no run failed the clean run's " + made[at - 1].line);
      } else {
        problems = sweep.check({failing.failed, failing.run, failing.failing->world, start, end,
                                clean, cleanCase.world});
      }
      if (failing.run.result.status == 124) {
        problems.insert(problems.begin(), "it hung, and was stopped");
      }
      const std::string what = name + " #" + std::to_string(at) + ", " +
                               (failing.failed != nullptr ? failing.failed : &made[at - 1])->line;
      if (sweep.knownToFail(name)) {
        if (problems.empty()) {
          ADD_FAILURE() << what << "\npasses now: take " << name << " off the known failures";
        } else {
          std::cout << "known failure: " << what << Listed(problems) << "\n";
        }
        continue;
      }
      if (problems.empty()) continue;
      const fs::path& world = failing.failing->world;
      fs::remove_all(world);
      fs::create_directory(world);
      sweep.makeWorld(world);
      failing.failing->folder->Keep();
      ADD_FAILURE() << what << Listed(problems) << "\nRepeat it ("
                    << failing.failing->folder->Path()
                    << " is kept as it was before the run): " << failing.run.command;
    }
  }
  std::cout << "cases:";
  for (const auto& [name, count] : cases) std::cout << " " << name << " " << count;
  std::cout << "\n";
  return cases;
}

}  // namespace unzrp::testing
