// What "Copy/Move Local Files" weighs when it is recorded, measured on real
// files under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>

#include "commands/windows_command_system.h"
#include "native/recording_file_sizes_windows.h"
#include "platform/wide_text.h"
#include "tests/support/temporary_folder.h"

namespace quorvex::testing {
namespace {

class RecordingFileSizesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Path(u"\\sub"));
    Write(u"\\a.txt", "abc");
    Write(u"\\sub\\b.txt", "hello");
    Write(u"\\c.log", "1234567");
    engine_.services.Provide<CommandSystem>(&WindowsCommandSystem());
  }

  // Relative paths start with a backslash because folder_ has none at its end.
  std::filesystem::path Path(TextView relative) const { return std::filesystem::path(WideCopy(folder_ + Text(relative))); }
  void Write(TextView relative, const std::string& bytes) { std::ofstream(Path(relative), std::ios::binary) << bytes; }

  const test_support::TemporaryFolder scratch_{L"QuorvexRecordingSizes"};
  // Declared after scratch_, so scratch_ already exists when this is initialised.
  const Text folder_ = FromWide(scratch_.Path());  // without a trailing backslash
  EngineState engine_;
};

// Flat *.txt matches only a.txt, giving 3; recursive *.txt adds b.txt, 3+5=8, with a trailing
// backslash accepted; recursive *.* gives 3+5+7=15; a missing folder gives 0 rather than an error.
TEST_F(RecordingFileSizesTest, SumsTheMatchingFiles) {
  RecordingFileSizes& sizes = WindowsRecordingFileSizes();
  EXPECT_EQ(sizes.MatchingFilesSize(engine_, folder_, u"*.txt", false), 3u);
  EXPECT_EQ(sizes.MatchingFilesSize(engine_, folder_ + u"\\", u"*.txt", true), 8u);
  EXPECT_EQ(sizes.MatchingFilesSize(engine_, folder_, u"*.*", true), 15u);
  EXPECT_EQ(sizes.MatchingFilesSize(engine_, folder_ + u"\\missing", u"*.*", true), 0u);
}

}  // namespace
}  // namespace quorvex::testing
