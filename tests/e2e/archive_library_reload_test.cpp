// The setup builder loads qvx.lib for each build and frees it afterwards,
// while 7z.dll, once loaded from the engine folder, stays. Loading the
// library again in the same process and archiving with the same 7z.dll must
// work: the library may leave nothing of itself behind in 7z.dll.
#include <windows.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "qvxbuild/windows/archive_library.h"
#include "tests/support/temporary_folder.h"

namespace quorvex::e2e {
namespace {

Text ToText(const std::wstring& text) { return Text(text.begin(), text.end()); }

TEST(ArchiveLibraryReload, ArchivesAgainAfterTheLibraryWasFreed) {
  test_support::TemporaryFolder scratch(L"qvx_reload");
  const std::wstring content = scratch.Path() + L"\\content";
  ASSERT_TRUE(CreateDirectoryW(content.c_str(), nullptr));
  std::ofstream(std::filesystem::path(content + L"\\file.txt")) << "some text to pack";
  const Text engineFolder = ToText(scratch.Path() + L"\\engine");

  for (int round = 1; round <= 3; ++round) {
    Text error;
    const std::unique_ptr<builder::ArchiveLibrary> library =
        builder::ArchiveLibrary::Load(ToText(QVX_E2E_ARCHIVE_LIBRARY_PATH), engineFolder, error);
    ASSERT_NE(library, nullptr) << "round " << round << ": " << TextToUtf8(error);
    const std::wstring archive = scratch.Path() + L"\\round" + std::to_wstring(round) + L".7z";
    EXPECT_TRUE(library->CreateFromFolder(ToText(archive), ToText(content), false, u"", u"", error))
        << "round " << round << ": " << TextToUtf8(error);
    EXPECT_NE(GetFileAttributesW(archive.c_str()), INVALID_FILE_ATTRIBUTES) << "round " << round;
  }
}

}  // namespace
}  // namespace quorvex::e2e
