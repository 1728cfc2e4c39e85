#include "tests/program_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace unzrp::testing {
namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return text;  // end of file, or EIO once a pty's other side is gone
    }
  }
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // the program stopped reading; what it did read is the test
    done += static_cast<std::size_t>(put);
  }
}

void Pipe(int fds[2]) {
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
}

// A shell starts a program with every signal at its default disposition and none blocked. The
// test process may have been given other ones (a CI runner that ignores SIGPIPE, say), and exec
// keeps an ignored signal ignored and the mask as it is.
void ResetSignals() {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &defaults, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// `user`, when there is one, was looked up before the fork, and `program` opened then, so
// that the user needs no right to the folders on the way to the binary.
[[noreturn]] void StartChild(const RunOptions& options, const std::optional<User>& user,
                             int program, int outFd, int errFd) {
  ::dup2(outFd, STDOUT_FILENO);
  if (!options.errorsToTerminal) ::dup2(errFd, STDERR_FILENO);
  ResetSignals();
  if (user &&
      (::setgroups(0, nullptr) != 0 || ::setgid(user->gid) != 0 || ::setuid(user->uid) != 0)) {
    ::_exit(126);
  }
  if (!options.startFolder.empty() && ::chdir(options.startFolder.c_str()) != 0) ::_exit(127);
  if (options.fileSizeLimit) {
    const rlimit limit{static_cast<rlim_t>(*options.fileSizeLimit),
                       static_cast<rlim_t>(*options.fileSizeLimit)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.home) {
    ::setenv("HOME", options.home->c_str(), 1);
  } else if (user) {
    ::setenv("HOME", user->home.c_str(), 1);
  }
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  std::vector<char*> argv = {const_cast<char*>(UNZRP_BINARY), nullptr};
  if (!options.argv.empty()) {
    argv.assign(options.argv.size() + 1, nullptr);
    std::transform(options.argv.begin(), options.argv.end(), argv.begin(),
                   [](const std::string& argument) { return const_cast<char*>(argument.c_str()); });
  }
  if (user) {
    ::fexecve(program, argv.data(), environ);
  } else {
    ::execv(argv[0], argv.data());
  }
  ::_exit(127);
}

}  // namespace

User LookUpUser(const std::string& name) {
  passwd entry{};
  passwd* found = nullptr;
  std::string text(16384, '\0');
  if (::getpwnam_r(name.c_str(), &entry, text.data(), text.size(), &found) != 0 ||
      found == nullptr) {
    throw std::runtime_error("no user " + name);
  }
  return {entry.pw_uid, entry.pw_gid, entry.pw_dir};
}

std::string ProgramFolder() { return std::filesystem::path(UNZRP_BINARY).parent_path().string(); }

RunResult RunProgram(const RunOptions& options) {
  int out[2];
  int err[2];
  Pipe(out);
  Pipe(err);
  std::optional<User> user;
  int program = -1;
  if (options.user) {
    user = LookUpUser(*options.user);
    const std::string binary = options.argv.empty() ? UNZRP_BINARY : options.argv[0];
    program = ::open(binary.c_str(), O_RDONLY | O_CLOEXEC);
    if (program < 0) throw std::runtime_error("cannot open " + binary);
  }
  int in[2] = {-1, -1};
  int master = -1;
  pid_t pid = -1;
  if (options.terminal) {
    termios settings{};
    ::cfmakeraw(&settings);
    settings.c_lflag = ICANON;  // lines, no echo
    settings.c_iflag = ICRNL;
    settings.c_cc[VEOF] = 4;
    pid = ::forkpty(&master, nullptr, &settings, nullptr);
  } else {
    Pipe(in);
    pid = ::fork();
    if (pid == 0) ::dup2(in[0], STDIN_FILENO);
  }
  if (pid == 0) StartChild(options, user, program, out[1], err[1]);
  if (program >= 0) ::close(program);
  if (pid < 0) throw std::runtime_error("fork");

  ::close(out[1]);
  ::close(err[1]);
  if (in[0] >= 0) ::close(in[0]);
  // Kills a program that hangs, so that the test fails instead of hanging with it. It is asked
  // to stop before the program is reaped: until then its process id names no other process.
  std::mutex mutex;
  std::condition_variable_any never;
  std::jthread watchdog;
  if (options.timeoutSeconds) {
    watchdog = std::jthread([&, pid](const std::stop_token& stop) {
      std::unique_lock lock(mutex);
      never.wait_for(lock, stop, std::chrono::seconds(*options.timeoutSeconds),
                     [] { return false; });
      if (!stop.stop_requested()) ::kill(pid, SIGKILL);
    });
  }
  if (options.whileWaiting) options.whileWaiting(pid);
  RunResult result;
  if (options.terminal) {
    WriteAll(master, options.input);
  } else {
    WriteAll(in[1], options.input);
    ::close(in[1]);
  }
  result.out = ReadAll(out[0]);
  result.err = ReadAll(err[0]);
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  if (watchdog.joinable()) {
    watchdog.request_stop();
    watchdog.join();
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (master >= 0) {
    result.terminal = ReadAll(master);
    ::close(master);
  }
  ::close(out[0]);
  ::close(err[0]);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace unzrp::testing
