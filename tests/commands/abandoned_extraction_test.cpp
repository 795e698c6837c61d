// What is swept after an extraction worker was abandoned: this
// process's temporary files of the archive library, in every folder of the
// destination; one still held open is left for Windows to delete at the
// next start.
#include "commands/abandoned_extraction.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/wide_text.h"
#include "tests/commands/pending_renames_guard.h"
#include "tests/media/media_test_support.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;
using test::WriteBytes;
using testing::PendingRenamesGuard;

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(value));
  return text;
}

TEST(AbandonedExtraction, RemovesThisProcesssTemporaryFilesOnly) {
  ScratchFolder scratch("abandoned");
  const fs::path destination = scratch.Path() / "destination";
  const std::string own = "." + Hex(GetCurrentProcessId()) + "-";
  const std::string other = "." + Hex(GetCurrentProcessId() + 4) + "-";
  const std::vector<std::string> removed = {"a.txt" + own + "1f-0.qvxtmp", "sub\\deep\\b.bin" + own + "20-3.qvxtmp",
                                            "odd.name.x" + own + "1-a.qvxtmp"};
  const std::vector<std::string> kept = {"a.txt", "c.txt" + other + "1f-0.qvxtmp", "plain.qvxtmp",
                                         "sub\\named" + own + "1-2.qvxtmp.txt", "sub\\deep\\d.txt"};
  for (const std::string& name : removed) WriteBytes(destination / name, "partial");
  for (const std::string& name : kept) WriteBytes(destination / name, "whole");
  SetFileAttributesW((destination / removed[0]).c_str(), FILE_ATTRIBUTE_READONLY);

  // Held open as the abandoned worker would still hold it.
  const std::string held = "held.dat" + own + "5-1.qvxtmp";
  WriteBytes(destination / held, "partial");
  const HANDLE handle = CreateFileW((destination / held).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);

  const PendingRenamesGuard guard;
  const AbandonedFiles result =
      RemoveAbandonedExtractionFiles(test::PathText(destination) + u"\\", GetCurrentProcessId());
  CloseHandle(handle);

  EXPECT_EQ(result.removed, static_cast<int>(removed.size()));
  EXPECT_EQ(result.removedAtRestart, 1);
  std::vector<std::string> expected = kept;
  expected.push_back(held);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(test::RelativeFiles(destination), expected);

  const std::optional<std::wstring> pending = PendingRenamesGuard::Read();
  ASSERT_TRUE(pending.has_value());
  EXPECT_NE(pending->find((destination / held).wstring()), std::wstring::npos) << "deleted at the next start";
}

}  // namespace
}  // namespace quorvex
