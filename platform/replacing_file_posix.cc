#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "platform/file_facts.h"
#include "platform/output_file_posix.h"
#include "platform/replacing_file.h"

namespace unzrp {
namespace {

class PosixReplacingFile final : public ReplacingFile {
 public:
  PosixReplacingFile(int fd, std::string temporary, std::string target)
      : output_(std::make_unique<PosixOutputFile>(fd)),
        temporary_(std::move(temporary)),
        target_(std::move(target)) {}
  ~PosixReplacingFile() override {
    output_.reset();
    if (!replaced_) ::unlink(temporary_.c_str());
  }
  PosixReplacingFile(const PosixReplacingFile&) = delete;
  PosixReplacingFile& operator=(const PosixReplacingFile&) = delete;

  // A file of the POSIX layer, so that a pack file's CopyTo writes into it from its own buffer.
  OutputStream& Output() override { return *output_; }

  void Replace() override {
    output_->Close();
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw StreamError(WRITE_ERROR_MESSAGE);
    replaced_ = true;
  }

 private:
  std::unique_ptr<PosixOutputFile> output_;
  std::string temporary_;
  std::string target_;
  bool replaced_ = false;
};

}  // namespace

OpenedReplacement OpenReplacingFile(const std::string& path) {
  const std::filesystem::path target(path);
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Hidden, beside the target: the rename then never crosses file systems.
    std::string name = ".";  // built up in steps: GCC 12 misreads "." + string as overlapping
    name += target.filename().string();
    name += '.';
    name += std::to_string(random() % 1000000000);
    name += ".tmp";
    const std::string temporary = (target.parent_path() / name).string();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return {std::make_unique<PosixReplacingFile>(fd, temporary, path), ""};
    if (errno != EEXIST) break;
  }
  return {nullptr, LastErrorText()};
}

}  // namespace unzrp
