// A real binary run under strace, with chosen system calls made to fail (or to bring a signal)
// by strace's fault injection: the Nth call of a name gets an error instead of the kernel's
// answer. The trace tells every call the run made of the names traced, each with the paths it
// touched, so that a sweep can tell the program's own calls on its files from those the dynamic
// loader and libc make on theirs (the libraries opened before main), and make only its own fail.
//
// Each run is bounded by a timeout: one that hangs ends with status 124.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tests/program_runner.h"

namespace unzrp::testing {

struct Injection {
  std::string call;                  // a system call's name, as strace knows it
  std::string at;                    // which of its calls, counted from 1: "3", or "1+" for all
  std::string effect = "error=EIO";  // or "signal=SIGINT", any of strace's tampering
};

struct TracedCall {
  std::string name;
  std::vector<std::string> paths;  // what it touched: each descriptor's file, each path argument
  bool injected = false;           // strace made it fail
  std::string line;                // as strace wrote it
};

struct TracedRun {
  RunResult result;
  std::vector<TracedCall> calls;  // of the traced names, in the order they were made
  std::string command;            // the shell command that repeats the run
};

// Why strace cannot inject faults here (not installed, or no ptrace), or "" when it can.
std::string StraceUnavailable();

// True in CI (CI=true), where a sweep that cannot run fails rather than being skipped, so that it
// never goes quiet.
bool NeverSkipped();

// For a test's SetUp: skips the test where strace cannot inject faults, or fails it in CI.
void RequireStrace();

// Runs options' program (unzrp when it names none) under strace, tracing `traced` and making
// the injections; the trace is written to `log`.
TracedRun RunTraced(const RunOptions& options, const std::vector<std::string>& traced,
                    const std::vector<Injection>& injections, const std::string& log);

// The calls named `name`, in order: the Nth of them is the one an injection at "N" hits.
std::vector<TracedCall> CallsNamed(const std::vector<TracedCall>& calls, const std::string& name);

// Whether the call touched `folder` or anything beneath it.
bool Touches(const TracedCall& call, const std::string& folder);

}  // namespace unzrp::testing
