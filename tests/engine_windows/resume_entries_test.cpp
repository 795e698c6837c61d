// Resume values of a reboot command are removed from the Run and RunOnce
// keys of both hives and both registry views; other values stay, and a key
// the setup may not change is passed over.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <memory>

#include "engine/windows/resume_entries.h"
#include "platform/registry_key.h"
#include "engine_windows_test_support.h"

namespace quorvex::testing {
namespace {

constexpr wchar_t kRunOnce[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr wchar_t kRun[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// One registry location: the hive, the key path, the registry view flag to open it with, and a
// label for traces.
struct Place {
  HKEY root;
  const wchar_t* path;
  REGSAM view;
  const char* name;
};

// The HKCU keys are opened with the default view, while the HKLM keys are listed in both the
// 32-bit and the 64-bit view.
const Place kPlaces[] = {
    {HKEY_CURRENT_USER, kRunOnce, 0, "HKCU RunOnce"},
    {HKEY_CURRENT_USER, kRun, 0, "HKCU Run"},
    {HKEY_LOCAL_MACHINE, kRunOnce, KEY_WOW64_32KEY, "HKLM RunOnce 32-bit"},
    {HKEY_LOCAL_MACHINE, kRun, KEY_WOW64_32KEY, "HKLM Run 32-bit"},
    {HKEY_LOCAL_MACHINE, kRunOnce, KEY_WOW64_64KEY, "HKLM RunOnce 64-bit"},
    {HKEY_LOCAL_MACHINE, kRun, KEY_WOW64_64KEY, "HKLM Run 64-bit"},
};

// Writes the same command line under name at every place. The test keeps the returned vector alive
// for its whole body.
std::vector<std::unique_ptr<RegistryValueOverride>> WriteEverywhere(const std::wstring& name) {
  std::vector<std::unique_ptr<RegistryValueOverride>> values;
  for (const Place& place : kPlaces) {
    values.push_back(std::make_unique<RegistryValueOverride>(place.root, place.path, place.view, name,
                                                             std::wstring(L"C:\\Setup\\setup.exe /s")));
  }
  return values;
}

TEST(ResumeEntries, RemovedFromRunAndRunOnceOfBothHivesAndViews) {
  const auto resume = WriteEverywhere(L"1A2B3C4D");
  // This name differs from the resume name only in its last character. Deleting by anything looser
  // than an exact name would remove it too.
  const auto neighbour = WriteEverywhere(L"1A2B3C4E");
  TemporaryFolder folder(L"qvx-resume-entries");
  EngineState engine;
  WindowsRunnerHost host(StartupIn(folder), engine);

  // Deletes the value named 1A2B3C4D from all six places.
  host.DeleteResumeEntry(u"1A2B3C4D");

  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.name);
    EXPECT_FALSE(RegistryValueExists(place.root, place.path, L"1A2B3C4D", place.view));
    EXPECT_TRUE(RegistryValueExists(place.root, place.path, L"1A2B3C4E", place.view));
  }
}

// An empty name must leave each key's unnamed default value in place, and the 0 returned counts no
// removals.
TEST(ResumeEntries, EmptyNameLeavesTheDefaultValues) {
  const RegistryValueOverride defaultValue(HKEY_CURRENT_USER, kRunOnce, 0, L"", std::wstring(L"kept"));
  EXPECT_EQ(DeleteResumeEntries(u""), 0);
  EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, kRunOnce, L""));
}

// A DACL that denies setting and deleting values to everyone, put on a key
// for one test; the key's own DACL is restored afterwards.
class DeniedValueChanges {
 public:
  DeniedValueChanges(HKEY root, const wchar_t* path)
      : key_(RegistryKey::Open(root, path, READ_CONTROL | WRITE_DAC)) {
    // If the key cannot be opened, applied_ stays false and the test's assertion stops it.
    if (!key_) return;
    DWORD size = 0;
    // The first call, with no buffer, only reports the size needed. The second call fills the
    // resized buffer.
    RegGetKeySecurity(key_.Get(), DACL_SECURITY_INFORMATION, nullptr, &size);
    saved_.resize(size);
    if (size == 0 ||
        RegGetKeySecurity(key_.Get(), DACL_SECURITY_INFORMATION, saved_.data(), &size) != ERROR_SUCCESS) {
      return;
    }
    PSECURITY_DESCRIPTOR denied = nullptr;
    // The descriptor is parsed from SDDL into memory the system allocates; LocalFree releases it
    // once it has been applied.
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;0x0002;;;WD)(A;;KA;;;WD)", SDDL_REVISION_1,
                                                              &denied, nullptr)) {
      return;
    }
    // Only the DACL is replaced, and it is saved only when this succeeds, so the destructor
    // restores just what was changed.
    applied_ = RegSetKeySecurity(key_.Get(), DACL_SECURITY_INFORMATION, denied) == ERROR_SUCCESS;
    LocalFree(denied);
  }
  ~DeniedValueChanges() {
    if (applied_) RegSetKeySecurity(key_.Get(), DACL_SECURITY_INFORMATION, saved_.data());
  }
  DeniedValueChanges(const DeniedValueChanges&) = delete;
  DeniedValueChanges& operator=(const DeniedValueChanges&) = delete;
  bool Applied() const { return applied_; }

 private:
  RegistryKey key_;
  std::vector<BYTE> saved_;
  bool applied_ = false;
};

TEST(ResumeEntries, DeniedKeyIsPassedOver) {
  const auto resume = WriteEverywhere(L"5E6F7A8B");
  {
    const DeniedValueChanges denied(HKEY_CURRENT_USER, kRunOnce);
    ASSERT_TRUE(denied.Applied());
    // Opening for KEY_SET_VALUE must now be refused, or the deletion below would not be tested
    // against a protected key.
    ASSERT_EQ(test_support::OpenRegistryKeyStatus(HKEY_CURRENT_USER, kRunOnce, KEY_SET_VALUE), ERROR_ACCESS_DENIED)
        << "the key is not protected, so this test would prove nothing";

    // Five of the six places are changed; the protected HKCU RunOnce key is skipped without
    // failing the rest.
    EXPECT_EQ(DeleteResumeEntries(u"5E6F7A8B"), 5);
  }
  // The DACL was restored when the scope ended, and the value in the protected key is still there.
  EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, kRunOnce, L"5E6F7A8B"));
  for (const Place& place : kPlaces) {
    // This compares pointers, which works because kPlaces holds kRunOnce itself.
    if (place.root == HKEY_CURRENT_USER && place.path == kRunOnce) continue;
    SCOPED_TRACE(place.name);
    EXPECT_FALSE(RegistryValueExists(place.root, place.path, L"5E6F7A8B", place.view));
  }
}

}  // namespace
}  // namespace quorvex::testing
