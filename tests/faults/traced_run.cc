#include "tests/faults/traced_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

// Far above any run of these sweeps, which take milliseconds.
constexpr const char* TIMEOUT_SECONDS = "60";

// The executable `name` on PATH, or "".
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::string candidate = folder;
    candidate += '/';
    candidate += name;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Text as strace writes it, up to a closing quote: with its escapes undone.
std::string Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    if (next >= '0' && next <= '7') {  // up to three octal digits
      int value = 0;
      for (int digits = 0; digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7';
           ++digits, ++i) {
        value = value * 8 + (text[i] - '0');
      }
      --i;
      out += static_cast<char>(value);
    } else if (next == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
  }
  return out;
}

// The arguments of a call, split at the commas between them; `open` is its opening parenthesis.
// A descriptor's path (`3</tmp/a (deleted)>`) and a string are taken whole.
std::vector<std::string> Arguments(std::string_view line, std::size_t open) {
  std::vector<std::string> arguments;
  std::string current;
  int depth = 0;
  for (std::size_t i = open + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"' || c == '<') {
      const char end = c == '"' ? '"' : '>';
      current += c;
      for (++i; i < line.size() && line[i] != end; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) current += line[i++];
        current += line[i];
      }
      if (i < line.size()) current += line[i];
      continue;
    }
    if (c == '(' || c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') --depth;
    if (c == ')' && depth-- == 0) break;
    if (c == ',' && depth == 0) {
      arguments.push_back(current);
      current.clear();
      continue;
    }
    if (c != ' ' || !current.empty()) current += c;
  }
  arguments.push_back(current);
  return arguments;
}

// A descriptor argument's path, as -y shows it: "3</tmp/a>" gives "/tmp/a". A file with no name
// (an unnamed temporary file, or one removed while open) is shown as "3</tmp/#123>(deleted)"
// or "3</tmp/#123 (deleted)>": its folder's path and the name the system gives it.
std::optional<std::string> DescriptorPath(const std::string& argument) {
  constexpr std::string_view DELETED = "(deleted)";
  std::string_view shown = argument;
  if (shown.ends_with(DELETED)) shown.remove_suffix(DELETED.size());
  const std::size_t open = shown.find('<');
  if (open == std::string::npos || open == 0 || !shown.ends_with('>')) return std::nullopt;
  const std::string_view number = shown.substr(0, open);
  if (number != "AT_FDCWD" && number.find_first_not_of("-0123456789") != std::string::npos) {
    return std::nullopt;
  }
  std::string path = Unescaped(shown.substr(open + 1, shown.size() - open - 2));
  constexpr std::string_view SPACED = " (deleted)";
  if (path.ends_with(SPACED)) path.resize(path.size() - SPACED.size());
  return path;
}

// What a call touched: a descriptor followed by a path names the path beneath the descriptor's
// folder (its own file when the path is empty), a descriptor alone its file, a path alone itself.
// The data of a read or a write is no path.
std::vector<std::string> PathsOf(const std::string& name, const std::vector<std::string>& args) {
  static const std::set<std::string> dataCalls = {"read",     "write", "pread64",
                                                  "pwrite64", "readv", "writev"};
  std::vector<std::string> paths;
  const std::size_t considered = dataCalls.contains(name) ? 1 : args.size();
  for (std::size_t i = 0; i < considered; ++i) {
    const bool isString = !args[i].empty() && args[i].front() == '"';
    if (const std::optional<std::string> folder = DescriptorPath(args[i])) {
      const bool named = i + 1 < considered && !args[i + 1].empty() && args[i + 1].front() == '"';
      if (!named) {
        if (args[i].rfind("AT_FDCWD", 0) != 0) paths.push_back(*folder);
        continue;
      }
      const std::string relative = Unescaped(std::string_view(args[++i]).substr(1));
      if (relative.empty()) {
        paths.push_back(*folder);
      } else {
        paths.push_back(relative.front() == '/' ? relative : *folder + "/" + relative);
      }
    } else if (isString) {
      paths.push_back(Unescaped(std::string_view(args[i]).substr(1)));
    }
  }
  return paths;
}

std::vector<TracedCall> ParseTrace(const std::string& text, const std::vector<std::string>& names) {
  const std::set<std::string> traced(names.begin(), names.end());
  std::vector<TracedCall> calls;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Every line starts with the process id (-f); signals and exits are "--- " and "+++ ".
    const std::size_t start = line.find_first_not_of(' ', line.find(' '));
    const std::size_t open = line.find('(', start);
    if (start == std::string::npos || open == std::string::npos) continue;
    const std::string name = line.substr(start, open - start);
    if (!traced.contains(name)) continue;
    TracedCall call;
    call.name = name;
    call.paths = PathsOf(name, Arguments(line, open));
    call.injected = line.find("(INJECTED)") != std::string::npos;
    call.line = line.substr(start);
    calls.push_back(std::move(call));
  }
  return calls;
}

std::string Joined(const std::vector<std::string>& parts, char separator) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += separator;
    joined += part;
  }
  return joined;
}

}  // namespace

std::string StraceUnavailable() {
  const std::string strace = OnPath("strace");
  const std::string timeout = OnPath("timeout");
  if (strace.empty()) return "strace is not installed (Debian: strace)";
  if (timeout.empty()) return "timeout is not installed (Debian: coreutils)";
  const TempFolder scratch;
  RunOptions probe;
  probe.argv = {timeout, "--version"};
  const TracedRun run = RunTraced(probe, {"openat"}, {{"openat", "1"}}, scratch / "trace");
  if (run.result.status != 0) return "strace cannot trace here: " + run.result.err;
  if (run.calls.empty() || !run.calls.front().injected) {
    return "strace traces but cannot inject a fault here";
  }
  return {};
}

void RequireStrace() {
  if (const std::string why = StraceUnavailable(); !why.empty()) {
    if (NeverSkipped()) FAIL() << why << " (the sweeps are never skipped in CI)";
    GTEST_SKIP() << why;
  }
}

bool NeverSkipped() {
  const char* const ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

TracedRun RunTraced(const RunOptions& options, const std::vector<std::string>& traced,
                    const std::vector<Injection>& injections, const std::string& log) {
  std::vector<std::string> names = traced;
  for (const Injection& injection : injections) {
    if (std::find(names.begin(), names.end(), injection.call) == names.end()) {
      names.push_back(injection.call);  // strace tampers only with the calls it traces
    }
  }
  // -f: any process it starts too; -qq: no word of strace's own on the program's standard error;
  // -y: each descriptor with the path of its file.
  std::vector<std::string> argv = {OnPath("timeout"), "-k", "5", TIMEOUT_SECONDS, OnPath("strace")};
  argv.insert(argv.end(), {"-f", "-qq", "-y", "-o", log, "-e", "trace=" + Joined(names, ',')});
#ifdef UNZRP_SANITIZED_BUILD
  // The leak checker stops the threads of the process it checks with ptrace, which strace holds:
  // under strace it can only fail. The address and behaviour checks stay on.
  const char* asan = std::getenv("ASAN_OPTIONS");
  argv.insert(argv.end(), {"-E", "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                                     ":detect_leaks=0"});
#endif
  for (const Injection& injection : injections) {
    argv.insert(argv.end(), {"-e", "inject=" + injection.call + ":" + injection.effect +
                                       ":when=" + injection.at});
  }
  if (options.argv.empty()) {
    argv.emplace_back(UNZRP_BINARY);
  } else {
    argv.insert(argv.end(), options.argv.begin(), options.argv.end());
  }

  TracedRun run;
  std::vector<std::string> quoted;
  std::transform(argv.begin(), argv.end(), std::back_inserter(quoted), ShellQuoted);
  // As the program runner starts it: no display, the input piped.
  run.command = "env -u DISPLAY -u WAYLAND_DISPLAY " + Joined(quoted, ' ');
  if (!options.input.empty()) {
    std::string lines;
    std::istringstream input(options.input);
    for (std::string line; std::getline(input, line);) {
      lines += ' ';  // not " " + ...: GCC 12 misreads it as overlapping copies
      lines += ShellQuoted(line);
    }
    run.command = "printf '%s\\n'" + lines + " | " + run.command;
  }
  if (!options.startFolder.empty()) {
    run.command = "cd " + ShellQuoted(options.startFolder) + " && " + run.command;
  }

  RunOptions tracedOptions = options;
  tracedOptions.argv = argv;
  run.result = RunProgram(tracedOptions);
  run.calls = ParseTrace(ReadFile(log), names);
  return run;
}

std::vector<TracedCall> CallsNamed(const std::vector<TracedCall>& calls, const std::string& name) {
  std::vector<TracedCall> named;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(named),
               [&name](const TracedCall& call) { return call.name == name; });
  return named;
}

bool Touches(const TracedCall& call, const std::string& folder) {
  return std::any_of(call.paths.begin(), call.paths.end(), [&folder](const std::string& path) {
    return path == folder || path.rfind(folder + "/", 0) == 0;
  });
}

}  // namespace unzrp::testing
