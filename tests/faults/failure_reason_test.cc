// The reason a zrp message gives is that of the call that failed, carried from where it returned:
// each case makes one call fail (through strace) with an error no other call of the run meets,
// and the message must give that error's words and no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/faults/traced_run.h"
#include "tests/pack_builder.h"
#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;

struct FailingCall {
  const char* name;
  const char* call;     // the call made to fail: the last of its name that touches `touched`
  const char* touched;  // beneath the world; "" for the new pack, whatever its temporary name
  const char* culprit;  // what the message names, beneath the world
};

void PrintTo(const FailingCall& row, std::ostream* out) { *out << row.name; }

// Disk quota exceeded: nothing in these runs meets it but the call made to fail.
constexpr const char* EFFECT = "error=EDQUOT";
constexpr const char* WORDS = "Disk quota exceeded";

class FailureReason : public ::testing::TestWithParam<FailingCall> {
 protected:
  void SetUp() override { RequireStrace(); }
};

TEST_P(FailureReason, ReachesTheMessage) {
  const FailingCall& row = GetParam();
  TempFolder world;
  fs::create_directories(world.Path() / "src" / "SND");
  WriteFile(world / "src/A.TXT", Content(5000, 1));
  WriteFile(world / "src/SND/B.TXT", Content(100, 2));
  RunOptions options;
  options.argv = {ZRP_BINARY,
                  "create",
                  "-C",
                  (world.Path() / "src").string(),
                  (world.Path() / "made.zrp").string(),
                  "."};
  const std::string src = world / "src";
  const auto touches = [&](const TracedCall& call) {
    if (*row.touched != '\0') return Touches(call, world / row.touched);
    return std::any_of(call.paths.begin(), call.paths.end(), [&](const std::string& path) {
      return path.rfind(world.Path().string() + "/", 0) == 0 && path.rfind(src, 0) != 0;
    });
  };
  const std::string log = world / "trace.log";
  const TracedRun clean = RunTraced(options, {row.call}, {}, log);
  ASSERT_EQ(clean.result.status, 0) << clean.result.err;
  const std::vector<TracedCall> calls = CallsNamed(clean.calls, row.call);
  std::size_t at = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (touches(calls[i])) at = i + 1;
  }
  ASSERT_NE(at, 0U) << "no " << row.call << " touches " << row.touched;
  fs::remove(world.Path() / "made.zrp");
  const TracedRun failed =
      RunTraced(options, {row.call}, {{row.call, std::to_string(at), EFFECT}}, log);
  EXPECT_EQ(failed.result.err,
            "zrp: " + (world.Path() / row.culprit).string() + ": " + WORDS + "\n")
      << failed.command;
  EXPECT_EQ(failed.result.status, 3);
  EXPECT_FALSE(fs::exists(world.Path() / "made.zrp"));
}

INSTANTIATE_TEST_SUITE_P(Calls, FailureReason,
                         ::testing::Values(
                             // The new pack is written whole and named; then closing it fails.
                             FailingCall{"CloseAfterAGoodWrite", "close", "", "made.zrp"},
                             // A folder among the inputs cannot be listed.
                             FailingCall{"FailedListing", "getdents64", "src/SND", "src/SND"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace unzrp::testing
