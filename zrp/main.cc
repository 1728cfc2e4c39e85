// zrp's entry point.
#include "platform/process/command_line.h"
#include "zrp/cli.h"

// The command line's result becomes the exit status of the process.
int main(int argc, char** argv) {
  return unzrp::zrp::RunCommandLine(unzrp::StartCommandLine(argc, argv));
}
