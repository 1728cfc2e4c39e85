// What the process does before the run: it makes the folder that holds the program the working
// directory, as every run expects, and prepares the platform's dialogs and standard error. On
// POSIX systems it also ignores SIGXFSZ and SIGPIPE, so that a write past a file-size limit or
// into a pipe whose reader has gone fails as a write instead of ending the process.
#pragma once

#include <string>

namespace unzrp {

// Returns the folder the process was started from (for resolving typed answers), as it was
// before the working directory changed; empty when it cannot be told.
std::string StartUp();

// The part of StartUp that every program of ours needs, on its own for a program that keeps its
// working directory: a write past a file-size limit or into a pipe whose reader has gone then
// fails as a write. Nothing to do on Windows.
void IgnoreWriteSignals();

}  // namespace unzrp
