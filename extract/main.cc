// The entry point: the only place that catches a stream failure.
#include <cstdio>

#include "extract/run_extraction.h"
#include "extract/run_report.h"
#include "platform/process/startup.h"

int main() {
  const std::string startFolder = unzrp::StartUp();
  const auto dialogs = unzrp::OpenDialogs(startFolder);
  unzrp::RunReport report(*dialogs);
  try {
    return unzrp::RunExtraction(*dialogs, &report);
  } catch (const unzrp::StreamError& failure) {
    // By now the file being written has been handed its buffered bytes and closed.
    std::fputs(failure.what(), stderr);
    std::fflush(stderr);
    report.ShowFailure(failure);
    return -1;
  }
}
