/*
 * Checks TExecutionLog in a temporary folder of each test's own. Lines are written as UTF-16LE
 * with CR LF and no byte order mark. Nothing is written before a path is set, and only the log's
 * first write truncates. An optional observer sees every line, and lines from two threads never
 * mix.
 */
#include "engine/execution_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace quorvex {
namespace {

namespace fs = std::filesystem;

class ExecutionLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the test, so each test gets its own folder.
    folder_ = fs::temp_directory_path() /
              ("quorvex_log_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Leftovers from an earlier failed run are removed first.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  Text PathOf(const char* name) const { return (folder_ / name).u16string(); }

  static std::string Bytes(const Text& path) {
    std::ifstream stream(fs::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  }

  static void Put(const Text& path, const std::string& bytes) {
    std::ofstream(fs::path(path), std::ios::binary) << bytes;
  }

  // The UTF-16LE form of lines, each ended by CR LF.
  static std::string Utf16Lines(const std::vector<std::u16string>& lines) {
    std::string bytes;
    for (const std::u16string& line : lines) {
      for (char16_t unit : line + u"\r\n") {
        // Low byte first, then high byte: little-endian.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
      }
    }
    return bytes;
  }

  fs::path folder_;
};

TEST_F(ExecutionLogTest, LinesAreUtf16LittleEndianWithoutByteOrderMark) {
  TExecutionLog log;
  const Text path = PathOf("setup.log");
  log.SetPath(path);
  log.WriteLogLine(u"<Quorvex>");
  // The non-ASCII characters show that the bytes are UTF-16 code units, not UTF-8.
  log.WriteLogLine(u"    <SupportDir> \u00e9\u4e2d");
  EXPECT_EQ(Bytes(path), Utf16Lines({u"<Quorvex>", u"    <SupportDir> \u00e9\u4e2d"}));
}

TEST_F(ExecutionLogTest, NothingIsWrittenUntilAPathIsSetAndTheFirstWriteTruncates) {
  TExecutionLog log;
  // Written before any path is set, so it appears nowhere.
  log.WriteLogLine(u"lost: no path yet");
  const Text path = PathOf("old.log");
  Put(path, "an older run's log");
  log.SetPath(path);
  log.WriteLogLine(u"first");
  log.WriteLogLine(u"second");
  // The older content is gone after the first write, and the second line is appended.
  EXPECT_EQ(Bytes(path), Utf16Lines({u"first", u"second"}));
}

TEST_F(ExecutionLogTest, ARedirectedLogAppendsAndTheFirstFileKeepsItsLines) {
  TExecutionLog log;
  const Text first = PathOf("first.log");
  const Text second = PathOf("second.log");
  Put(second, Utf16Lines({u"kept"}));
  log.SetPath(first);
  log.WriteLogLine(u"one");
  log.SetPath(second);
  log.WriteLogLine(u"two");
  log.SetPath(u"");
  log.WriteLogLine(u"dropped");
  log.SetPath(first);
  log.WriteLogLine(u"three");
  // Returning to first.log appends, because only the log's very first write truncated. The line
  // sent while the path was empty went nowhere.
  EXPECT_EQ(Bytes(first), Utf16Lines({u"one", u"three"}));
  // second.log keeps what it held before, with two appended.
  EXPECT_EQ(Bytes(second), Utf16Lines({u"kept", u"two"}));
}

TEST_F(ExecutionLogTest, AnUnwritablePathIsSilentlySkipped) {
  TExecutionLog log;
  log.SetPath(PathOf("no such folder/setup.log"));
  log.WriteLogLine(u"line");
  // The write fails quietly and does not create the missing folder.
  EXPECT_FALSE(fs::exists(folder_ / "no such folder"));
}

TEST_F(ExecutionLogTest, TheObserverSeesEveryLineWithOrWithoutAPathUntilRemoved) {
  TExecutionLog log;
  std::vector<std::u16string> seen;
  log.SetObserver([&seen](TextView line) { seen.emplace_back(line); });
  log.WriteLogLine(u"before any path");
  const Text path = PathOf("observed.log");
  log.SetPath(path);
  log.WriteLogLine(u"logged");
  // An empty function removes the observer.
  log.SetObserver({});
  log.WriteLogLine(u"after removal");
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"before any path", u"logged"}));
  // The file gets lines whether or not an observer is set, but only once a path is set.
  EXPECT_EQ(Bytes(path), Utf16Lines({u"logged", u"after removal"}));
}

TEST_F(ExecutionLogTest, ConcurrentWritersNeverInterleaveWithinALine) {
  TExecutionLog log;
  const Text path = PathOf("threads.log");
  log.SetPath(path);
  const std::u16string lineA(200, u'a');
  const std::u16string lineB(200, u'b');
  std::thread writer([&] {
    for (int i = 0; i < 100; ++i) log.WriteLogLine(lineA);
  });
  for (int i = 0; i < 100; ++i) log.WriteLogLine(lineB);
  writer.join();
  const std::string bytes = Bytes(path);
  const std::string a = Utf16Lines({lineA});
  const std::string b = Utf16Lines({lineB});
  // The total size shows that no line was lost.
  ASSERT_EQ(bytes.size(), 100 * (a.size() + b.size()));
  int countA = 0;
  // Both lines have the same byte length, so stepping by one line length lands on every line
  // start, and a torn line matches neither.
  for (size_t offset = 0; offset < bytes.size(); offset += a.size()) {
    const std::string line = bytes.substr(offset, a.size());
    ASSERT_TRUE(line == a || line == b) << "torn line at byte " << offset;
    countA += line == a;
  }
  EXPECT_EQ(countA, 100);
}

}  // namespace
}  // namespace quorvex
