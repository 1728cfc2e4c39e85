// The files that zrp create and zrp update store, gathered from PATHs relative to DIR, each with
// the name it is stored under: relative to DIR, "\" between folders. Folders are taken whole, in
// byte order of names, so the same inputs always give the same entries; links are followed.
//
// Everything a pack cannot hold, or that unzrp would never extract, is refused, naming the
// culprit; gathering goes on, so that every refusal is told at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/file_facts.h"
#include "platform/files/file_stream.h"
#include "zrp/messages.h"

namespace unzrp::zrp {

struct Input {
  std::string name;     // as stored: UTF-8, "\" between folders
  std::string path;     // to open, UTF-8
  std::string display;  // in messages
  FileFacts facts;      // as the walk found it: the copy must find the same file
};

struct Gathered {
  std::vector<Input> inputs;          // in the order the PATHs name them
  std::vector<Complaint> complaints;  // every refusal, and every note, in the order met
  bool refused = false;               // then there are no inputs to write
  bool systemFailed = false;          // and some were refused because the system failed
};

// The inputs the PATHs name. `folder` is DIR (empty: the current folder); `pack` is the file the
// pack is written over, if there is one. The walk stops at the first file more than a pack holds
// (SIZE_SLOTS + 1 inputs): no such set is ever written, and a tree of any size is not gathered
// to be refused.
Gathered GatherInputs(const std::string& folder, const std::vector<std::string>& paths,
                      std::optional<FileId> pack);

}  // namespace unzrp::zrp
