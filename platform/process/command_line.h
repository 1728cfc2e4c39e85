// What a command-line program needs of the platform: its arguments as UTF-8 text, and text
// written to standard output and standard error that reads right wherever they lead.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace unzrp {

// Prepares the process for a command-line run and returns its arguments, the program's name
// first, as UTF-8. A file-size limit or a pipe whose reader has gone then makes a write fail
// (EFBIG, EPIPE) rather than end the process; the working directory is left as it is. On Windows
// the arguments come from the wide command line, so names outside the ANSI code page arrive whole.
std::vector<std::string> StartCommandLine(int argc, char** argv);

// Writes UTF-8 text to standard output or standard error: on a Windows console as Unicode, to
// a pipe or a file as the UTF-8 bytes. Returns the system's words for why it could not be
// written (a full disk), or empty when it was; standard error has nowhere to report them.
std::string WriteText(std::FILE* stream, std::string_view text);

// True when the stream is a terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);

}  // namespace unzrp
