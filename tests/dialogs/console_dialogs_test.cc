// The console dialogs' protocol, through the real program: scripts rely on it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "tests/pack_builder.h"
#include "tests/program_runner.h"
#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Gives each test a fresh folder with a two-entry pack and an empty output folder. The members are
// initialized in declaration order before the constructor body runs, so root_ must stay ahead of
// the two paths built from it.
class ConsoleDialogs : public ::testing::Test {
 protected:
  ConsoleDialogs() {
    fs::create_directory(out_);
    PackBuilder pack;
    pack.Add("A.TXT", "alpha").Add("B.TXT", "beta");
    pack.WriteTo(pack_);
  }

  RunResult Run(const std::string& input) {
    RunOptions options;
    options.input = input;
    // The folder that holds both test.zrp and out, so that a relative answer can name either.
    options.startFolder = root_.Path().string();
    return RunProgram(options);
  }

  void ExpectExtracted(const RunResult& run) {
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // Compares the whole folder, so a file too many fails the test as a missing one does.
    EXPECT_EQ(FilesIn(out_), (Files{{"A.TXT", "alpha"}, {"B.TXT", "beta"}}));
  }

  TempFolder root_;
  fs::path out_ = root_.Path() / "out";
  std::string pack_ = root_ / "test.zrp";
};

TEST_F(ConsoleDialogs, EmptyLineOrEndOfInputCancelsEitherDialog) {
  // The first three inputs end at the pack dialog; the last two name the pack and then cancel the
  // folder dialog, by end of input and by an empty line.
  for (const std::string& input :
       std::vector<std::string>{"", "\n", "\r\n", pack_ + "\n", pack_ + "\n\n"}) {
    const RunResult run = Run(input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(FilesIn(out_), Files{}) << input;
  }
}

TEST_F(ConsoleDialogs, RejectsAnswersOfTheWrongKindAndReadsTheNextLine) {
  WriteFile(root_.Path() / "not-a-folder", "");
  // Each dialog refuses two answers before it takes the third: a missing file and a folder for the
  // pack, then a file and a missing folder for the output.
  ExpectExtracted(Run(root_ / "nosuch.zrp\n" + out_.string() + "\n" + pack_ + "\n" +
                      root_ / "not-a-folder\n" + root_ / "nosuch\n" + out_.string() + "\n"));
}

TEST_F(ConsoleDialogs, TakesWindowsLineEnds) {
  ExpectExtracted(Run(pack_ + "\r\n" + out_.string() + "\r\n"));
}

TEST_F(ConsoleDialogs, ResolvesRelativeAnswersAgainstTheStartFolder) {
  ExpectExtracted(Run("test.zrp\nout\n"));
}

TEST_F(ConsoleDialogs, TildeMeansTheHomeFolder) {
  RunOptions options;
  options.home = root_.Path().string();
  options.input = "~/test.zrp\n~/out\n";
  ExpectExtracted(RunProgram(options));
}

TEST_F(ConsoleDialogs, OnATerminalPromptsAndReasonsGoToTheTerminalOnly) {
  RunOptions options;
  options.terminal = true;
  options.input = root_ / "nosuch.zrp\n" + pack_ + "\n" + out_.string() + "\n";
  const RunResult run = RunProgram(options);
  ExpectExtracted(run);
  // The terminal does not echo here, so the answers are not in between.
  EXPECT_EQ(run.terminal, "Open QUARN1.ZRP: No such file or folder: " + root_ / "nosuch.zrp\n" +
                              "Open QUARN1.ZRP: Select folder to extract files to...: ");
}

// A rejected answer is shown back, but a control character in it, typed or pasted, is shown
// escaped and never reaches the terminal.
TEST_F(ConsoleDialogs, OnATerminalARejectedAnswerIsShownEscaped) {
  RunOptions options;
  options.terminal = true;
  // The second line end is an empty answer, which cancels the dialog once the first has been
  // rejected.
  options.input = "\x1b[2J\x1b]0;title\x07nosuch\n\n";
  const RunResult run = RunProgram(options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.terminal,
            "Open QUARN1.ZRP: No such file or folder: \\x1b[2J\\x1b]0;title\\x07nosuch\n"
            "Open QUARN1.ZRP: ");
  EXPECT_EQ(FilesIn(out_), Files{});
}

TEST_F(ConsoleDialogs, OnATerminalEndOfInputEndsThePromptsLine) {
  const std::string endOfInput = "\x04";  // Ctrl-D, the terminal's end of input
  struct Case {
    std::string input;
    std::string terminal;  // what the program writes there
  };
  // Where the input ends without a line end, the program writes one, so that what follows does not
  // start behind the prompt. In the second case the pack's answer had its own, so only the folder
  // prompt gets one.
  const Case cases[] = {
      {endOfInput, "Open QUARN1.ZRP: \n"},
      {pack_ + "\n" + endOfInput, "Open QUARN1.ZRP: Select folder to extract files to...: \n"},
      // An answer ended by Ctrl-D, then the end of input.
      {"nosuch" + endOfInput + endOfInput,
       "Open QUARN1.ZRP: \nNo such file or folder: nosuch\nOpen QUARN1.ZRP: \n"},
      // An empty line cancels too, but the terminal has ended that line itself.
      {"\n", "Open QUARN1.ZRP: "},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.terminal = true;
    options.input = c.input;
    const RunResult run = RunProgram(options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.terminal, c.terminal);
    EXPECT_EQ(FilesIn(out_), Files{});
  }
}

// Starts the program in a folder other than its own, so the two can match only if the program has
// moved itself. Its working directory is read from /proc while it runs, since the link is gone
// once the process has ended.
TEST(StartUp, WorkingDirectoryIsTheProgramsFolder) {
  TempFolder root;
  fs::path seen;
  RunOptions options;
  options.startFolder = root.Path().string();
  options.whileWaiting = [&](pid_t pid) {
    const fs::path cwd = "/proc/" + std::to_string(pid) + "/cwd";
    // The program may not have moved yet at the first look, so this polls up to 500 times, 10 ms
    // apart, about 5 seconds in all. The link holds a resolved path, hence the comparison with the
    // canonical one.
    for (int i = 0; i < 500 && seen != fs::canonical(ProgramFolder()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::error_code error;
      // A failed read leaves `seen` empty, which counts as no match, and the loop tries again.
      seen = fs::read_symlink(cwd, error);
    }
  };
  const RunResult run = RunProgram(options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(seen, fs::canonical(ProgramFolder()));
}

}  // namespace
}  // namespace unzrp::testing
