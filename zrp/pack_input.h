// A pack opened for zrp's commands, with its header read and checked. What makes it no pack
// (it cannot be opened, it ends inside the header, its header is inconsistent) comes back as the
// complaint a command tells, and there is then no pack.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pack/pack_header.h"
#include "platform/files/file_stream.h"
#include "zrp/messages.h"

namespace unzrp::zrp {

struct PackInput {
  std::unique_ptr<InputFile> file;  // standing at the first byte of entry 0's data
  PackHeader header;
  std::array<std::byte, HEADER_BYTES> headerBytes{};  // as read, for a rewrite to keep
  std::optional<std::int64_t> fileSize;               // when the pack is a regular file
};

struct OpenedPack {
  std::optional<PackInput> pack;
  Complaint complaint;  // why there is none
  bool noPack = false;  // it was read, and is no pack; otherwise the system failed
};

// `path` "-" is standard input, read as it comes: no seeking, and no size known.
OpenedPack OpenPack(const std::string& path);

// The exit status for a pack that could not be opened: no pack, or a system failure.
int StatusOf(const OpenedPack& opened);

// Why reading entry j's data failed, and the exit status it gives: the pack is cut short, or,
// where the system says so or the file's size shows the data is all there, a read failed.
struct ReadFailure {
  Complaint complaint;
  int status = 0;
};
ReadFailure ReadFailureIn(const PackInput& pack, const std::string& path, std::size_t j,
                          const StreamError& failure);

// Where entry j's data starts in the file: right after the data of the entries before it.
std::int64_t DataStart(const PackHeader& header, std::size_t j);

// How many bytes of the pack entry j's data takes (none for a negative size).
std::int64_t DataSize(const PackHeader& header, std::size_t j);

// Why reading entry j's data failed: the pack ends inside it, with the figures that show it.
std::string EndsInsideEntry(const PackInput& pack, std::size_t j);

}  // namespace unzrp::zrp
