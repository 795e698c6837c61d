// "Run Light Mode Setup": a light setup (a compiled setup without the
// engine, here cut from a setup the builder made) runs with the running
// engine's program image in front of it and its exit code reaches the
// script; afterwards the light setup is byte for byte what it was, nothing
// of the preparation is left, and an archive library that was beside it
// before is still the one that was there. A light setup that is missing
// gives -1.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bootstrap/setup_image.h"
#include "tests/e2e/script_text.h"
#include "tests/e2e/setup_fixture.h"
#include "tests/support/temporary_folder.h"

namespace quorvex::e2e {
namespace {

std::string ReadAll(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteAll(const std::wstring& path, const std::string& bytes) {
  std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(LightModeSetup, RunsWithTheEnginesImageAndIsPutBackAsItWas) {
  // The light setup: the compiled script of a setup whose exit code comes
  // from its command line, with its resource archive beside it.
  SetupFolder built;
  ASSERT_TRUE(built.Build({.script = "Terminate with Exit Code($CODE$)\n"}));
  const std::string whole = ReadAll(built.SetupPath());
  const std::optional<uint64_t> stub = StubSize(std::string_view(whole));
  ASSERT_TRUE(stub.has_value());
  ASSERT_LT(*stub, whole.size());
  const test_support::TemporaryFolder elsewhere(L"light-setup");
  const std::wstring light = elsewhere / L"light.qvl";
  WriteAll(light, whole.substr(*stub));
  WriteAll(elsewhere / L"light.res", ReadAll(built.ResourceArchive()));
  // Another product's archive library already lies there.
  WriteAll(elsewhere / L"qvx.lib", "not ours");
  const std::string lightBytes = ReadAll(light);

  SetupFolder host;
  const SetupRun run = BuildAndRunSilently(
      host, {.script = "Run Light Mode Setup(" + Quoted(light) + ", SEEN, \"/s CODE=42\", TRUE)\n"
                       "Run Light Mode Setup(" + Quoted(elsewhere / L"missing.qvl") + ", MISSING, , TRUE)\n"
                       "Record(SEEN MISSING, rec.dll)\n"});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.records, (std::vector<std::string>{"SEEN=42", "MISSING=-1"}));
  EXPECT_EQ(ReadAll(light), lightBytes);
  EXPECT_EQ(ReadAll(elsewhere / L"qvx.lib"), "not ours");
  for (const wchar_t* left : {L"light.qvl.nox", L"light.qvl.to", L"qvx.lib.nox", L"missing.qvl.to"}) {
    EXPECT_FALSE(Exists(elsewhere / left)) << ToUtf8(left);
  }
}

}  // namespace
}  // namespace quorvex::e2e
