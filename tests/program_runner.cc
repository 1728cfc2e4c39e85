#include "tests/program_runner.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <stdexcept>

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

[[noreturn]] void StartChild(const RunOptions& options, int outFd, int errFd) {
  ::dup2(outFd, STDOUT_FILENO);
  if (!options.errorsToTerminal) ::dup2(errFd, STDERR_FILENO);
  if (!options.startFolder.empty() && ::chdir(options.startFolder.c_str()) != 0) ::_exit(127);
  if (options.fileSizeLimit) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(*options.fileSizeLimit),
                       static_cast<rlim_t>(*options.fileSizeLimit)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.home) ::setenv("HOME", options.home->c_str(), 1);
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  if (options.argv.empty()) {
    ::execl(UNZRP_BINARY, UNZRP_BINARY, static_cast<char*>(nullptr));
  } else {
    std::vector<char*> argv;
    for (const std::string& argument : options.argv)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
  }
  ::_exit(127);
}

}  // namespace

std::string ProgramFolder() { return std::filesystem::path(UNZRP_BINARY).parent_path().string(); }

RunResult RunProgram(const RunOptions& options) {
  int out[2];
  int err[2];
  Pipe(out);
  Pipe(err);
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
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) StartChild(options, out[1], err[1]);

  ::close(out[1]);
  ::close(err[1]);
  if (in[0] >= 0) ::close(in[0]);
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
