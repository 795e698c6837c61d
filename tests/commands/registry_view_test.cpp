/*
 * Tests that SelectRegistryView turns a BitnessView's mode into a WOW64 registry flag, and that
 * keys created with its access mask land in the redirected or native HKLM\SOFTWARE location. It
 * also checks that the flag returns to its earlier value when the selector leaves scope, including
 * during exception unwinding. The fixture deletes the test key from both views before and after
 * each test, so the existence checks do not depend on earlier runs.
 */
#include "platform/registry_view.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/registry_key.h"
#include "platform/wow64.h"
#include "tests/support/registry_test_key.h"

namespace quorvex::testing {
namespace {

// Creates HKLM\SOFTWARE\<name> through a selected view and reports where the
// key landed, seen from the 64-bit view; removes it from both views.
class RegistryViewTest : public ::testing::Test {
 protected:
  static constexpr const wchar_t* kNative = L"SOFTWARE\\QuorvexCommandsTest_RegistryView";
  // This is where a key created through the 32-bit view appears when looked up through the 64-bit
  // view.
  static constexpr const wchar_t* kRedirected = L"SOFTWARE\\Wow6432Node\\QuorvexCommandsTest_RegistryView";

  void SetUp() override { Remove(); }
  void TearDown() override { Remove(); }

  // Deleting through each flag reaches a different copy: the 32-bit view reaches the Wow6432Node
  // copy, and the 64-bit view reaches the native one.
  static void Remove() {
    test_support::RemoveRegistryTree(HKEY_LOCAL_MACHINE, kNative, KEY_WOW64_32KEY);
    test_support::RemoveRegistryTree(HKEY_LOCAL_MACHINE, kNative, KEY_WOW64_64KEY);
  }

  // Lookups always go through the 64-bit view, so the two locations can be told apart by path
  // alone.
  static bool ExistsIn64BitView(const wchar_t* path) {
    return test_support::RegistryKeyExists(HKEY_LOCAL_MACHINE, path, KEY_WOW64_64KEY);
  }

  // The selector lives only while the key is created. view.Access adds the mode's WOW64 flag to
  // KEY_ALL_ACCESS, and error is streamed if the create fails.
  void CreateThroughView() {
    SelectRegistryView view(bitness);
    LONG error = ERROR_SUCCESS;
    EXPECT_TRUE(RegistryKey::Create(HKEY_LOCAL_MACHINE, kNative, view.Access(KEY_ALL_ACCESS), &error)) << error;
  }

  // Starts with registryAccessFlag equal to DefaultRegistryAccessFlag, which is KEY_WOW64_32KEY.
  BitnessView bitness;
};

TEST_F(RegistryViewTest, Win32ModeWritesIntoWow6432Node) {
  bitness.mode = BitnessMode::Win32;
  CreateThroughView();
  EXPECT_TRUE(ExistsIn64BitView(kRedirected));
  EXPECT_FALSE(ExistsIn64BitView(kNative));
}

TEST_F(RegistryViewTest, SixtyFourBitModesWriteTheNativeKey) {
  for (BitnessMode mode : {BitnessMode::X64, BitnessMode::IA64}) {
    // The key is removed between modes so the second mode cannot pass on the first mode's key.
    Remove();
    bitness.mode = mode;
    CreateThroughView();
    EXPECT_TRUE(ExistsIn64BitView(kNative));
    EXPECT_FALSE(ExistsIn64BitView(kRedirected));
  }
}

// Nested selectors each restore the flag they found. The outer X64 selector sets 64KEY, the inner
// Win32 selector sets 32KEY, leaving the inner scope brings back 64KEY, and leaving the outer
// scope brings back the default 32KEY.
TEST_F(RegistryViewTest, FlagsFollowTheModeAndComeBackOnEveryPath) {
  EXPECT_EQ(bitness.registryAccessFlag, DefaultRegistryAccessFlag());
  EXPECT_EQ(DefaultRegistryAccessFlag(), static_cast<uint32_t>(KEY_WOW64_32KEY));
  {
    bitness.mode = BitnessMode::X64;
    SelectRegistryView outer(bitness);
    EXPECT_EQ(bitness.registryAccessFlag, static_cast<uint32_t>(KEY_WOW64_64KEY));
    EXPECT_EQ(outer.Access(KEY_READ), static_cast<uint32_t>(KEY_READ | KEY_WOW64_64KEY));
    {
      bitness.mode = BitnessMode::Win32;
      SelectRegistryView inner(bitness);
      EXPECT_EQ(bitness.registryAccessFlag, static_cast<uint32_t>(KEY_WOW64_32KEY));
    }
    EXPECT_EQ(bitness.registryAccessFlag, static_cast<uint32_t>(KEY_WOW64_64KEY));
  }
  EXPECT_EQ(bitness.registryAccessFlag, static_cast<uint32_t>(KEY_WOW64_32KEY));

  bitness.mode = BitnessMode::IA64;
  // The selector's destructor runs during unwinding, so the flag is back to 32KEY after the throw.
  EXPECT_THROW(
      {
        SelectRegistryView view(bitness);
        EXPECT_EQ(bitness.registryAccessFlag, static_cast<uint32_t>(KEY_WOW64_64KEY));
        throw std::runtime_error("command failed");
      },
      std::runtime_error);
  EXPECT_EQ(bitness.registryAccessFlag, static_cast<uint32_t>(KEY_WOW64_32KEY));
}

}  // namespace
}  // namespace quorvex::testing
