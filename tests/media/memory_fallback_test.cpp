// The memory fallbacks for real: the archive library's memory limit makes
// 7-Zip's large requests fail in this process only, as on a machine short of
// address space.
#include <windows.h>

#include <gtest/gtest.h>

#include "media/archive_wrappers.h"
#include "media/compression_presets.h"
#include "media/machine_facts.h"
#include "media_test_support.h"
#include "tests/support/archive_memory_limit.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

// Large enough that the big presets keep a dictionary larger than the
// normal preset's 8 MB (7-Zip shrinks dictionaries to the data size).
constexpr size_t kPayloadBytes = 9 * 1024 * 1024 + 512 * 1024;
// Between what the normal preset's match finder needs and what the big
// presets' need.
constexpr uint64_t kCompressionLimit = 100ull * 1024 * 1024;

// Each test writes a 9.5 MB payload from seed 7 into its own scratch folder before compressing it.
class MemoryFallback : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteBytes(scratch_.Path() / "payload" / "big.bin", test::MixedContent(kPayloadBytes, 7));
  }

  struct Outcome {
    bool created = false;
    Text error;
    std::vector<ArchiveCreateAttempt> attempts;
  };

  // Runs one ArchiveCreate under the memory limit and records each attempt's switches and error,
  // so a test can see the whole ladder walk.
  Outcome Compress(TextView switches, LadderKind ladder, const char* name) {
    Outcome outcome;
    ArchiveWrapperContext context;
    context.ladder = ladder;
    context.processorCount = processors_;
    // The limit is scoped, so it lifts when Compress returns and ArchiveTest and later tests run
    // unlimited.
    const test_support::ScopedArchiveMemoryLimit limit(kCompressionLimit);
    outcome.created = ArchiveCreate(scratch_ / name, u"", switches, nullptr, nullptr, {scratch_ / "payload"}, {},
                                    outcome.error, QVX_UPDATE_CREATE, QVX_TYPE_7Z, context, &outcome.attempts);
    return outcome;
  }

  Text Preset(const char16_t* level, bool encryption = false) const {
    return CompressionPreset(level, encryption, processors_);
  }

  ScratchFolder scratch_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  // Presets are built with the machine's processor count, the same one given to the wrapper, so
  // the fallback texts compare equal to Preset's.
  const unsigned processors_ = MachineProcessorCount();
};

// These two helpers project the attempt list so that whole sequences can be compared at once.
std::vector<Text> SwitchesOf(const std::vector<ArchiveCreateAttempt>& attempts) {
  std::vector<Text> switches;
  for (const ArchiveCreateAttempt& attempt : attempts) switches.push_back(attempt.switches);
  return switches;
}

std::vector<Text> ErrorsOf(const std::vector<ArchiveCreateAttempt>& attempts) {
  std::vector<Text> errors;
  for (const ArchiveCreateAttempt& attempt : attempts) errors.push_back(attempt.error);
  return errors;
}

TEST_F(MemoryFallback, Wow64LadderStepsToAPresetThatFits) {
  const Outcome outcome = Compress(Preset(u"4"), LadderKind::Wow64, "wow64.7z");
  EXPECT_TRUE(outcome.created) << TextToUtf8(outcome.error);
  EXPECT_EQ(outcome.error, u"");
  // From level 4 the Wow64 ladder gives 6, 5 and 2; each attempt but the last fails with the same
  // error.
  EXPECT_EQ(SwitchesOf(outcome.attempts), (std::vector<Text>{Preset(u"4"), Preset(u"6"), Preset(u"5"), Preset(u"2")}));
  EXPECT_EQ(ErrorsOf(outcome.attempts), (std::vector<Text>{u"#1018", u"#1018", u"#1018", u""}));
  Text error;
  // The archive written by the fallback attempt must also pass ArchiveTest.
  EXPECT_TRUE(ArchiveTest(scratch_ / "wow64.7z", u"", error, nullptr, nullptr)) << TextToUtf8(error);
}

TEST_F(MemoryFallback, Windows32LadderKeepsHeaderEncryption) {
  const Outcome outcome = Compress(Preset(u"3", true), LadderKind::Windows32, "windows32.7z");
  EXPECT_TRUE(outcome.created) << TextToUtf8(outcome.error);
  // From level 3 the Windows32 ladder tries 2 next, which fits, and the header encryption flag
  // carries over to the retried text.
  EXPECT_EQ(SwitchesOf(outcome.attempts), (std::vector<Text>{Preset(u"3", true), Preset(u"2", true)}));
  EXPECT_EQ(ErrorsOf(outcome.attempts), (std::vector<Text>{u"#1018", u""}));
}

TEST_F(MemoryFallback, CustomSwitchesAreNotRetried) {
  const Text custom = u"-ssw -mmt=1 -m0=LZMA2 -m0d=26 -m0mf=bt4";
  // A text that IdentifyPreset does not recognise has no ladder, so the first failure is final.
  const Outcome outcome = Compress(custom, LadderKind::Wow64, "custom.7z");
  EXPECT_FALSE(outcome.created);
  EXPECT_EQ(outcome.error, u"#1018");
  EXPECT_EQ(SwitchesOf(outcome.attempts), std::vector<Text>{custom});
}

}  // namespace
}  // namespace quorvex
