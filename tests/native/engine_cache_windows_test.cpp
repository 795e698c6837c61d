// The compression state of an engine cache folder on the machine: NTFS
// compression follows ZARP_COMPRESS_INSTALLER_CACHE where the file system
// accepts the request, and a refusal (Wine has no NTFS compression) leaves
// the folder as it was and usable.
#include <windows.h>

#include <gtest/gtest.h>

#include "engine/variables.h"
#include "native/engine_cache_windows.h"
#include "platform/wide_text.h"
#include "tests/support/temporary_folder.h"

namespace quorvex::testing {
namespace {

TEST(EngineCacheCompression, FollowsTheSettingWhereTheFileSystemAcceptsIt) {
  test_support::TemporaryFolder folder(L"qvx-cache-compression");
  const std::wstring cache = folder / L"cache";
  ASSERT_TRUE(CreateDirectoryW(cache.c_str(), nullptr));
  for (const bool compress : {true, false}) {
    SetVariable(u"ZARP_COMPRESS_INSTALLER_CACHE", BoolText(compress), u"Test");
    const bool accepted = SetCacheCompression(FromWide(cache.c_str()) + u"\\");
    const DWORD attributes = GetFileAttributesW(cache.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ((attributes & FILE_ATTRIBUTE_COMPRESSED) != 0, accepted && compress) << "compress " << compress;
    ::testing::Test::RecordProperty(compress ? "compression accepted" : "decompression accepted", accepted);
  }
  EXPECT_FALSE(SetCacheCompression(FromWide((folder / L"missing").c_str())));
}

}  // namespace
}  // namespace quorvex::testing
