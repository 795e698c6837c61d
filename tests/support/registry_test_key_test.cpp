// The test registry key against the real registry: what a test leaves below
// it in either view, locked keys included, is gone afterwards, and values
// read back as they were written.
#include "tests/support/registry_test_key.h"
#include "tests/support/saved_registry_value.h"

#include <gtest/gtest.h>

namespace quorvex::test_support {
namespace {

// Every test here shares this key, and each TestRegistryKey clears it first, so tests never see
// each other's leftovers.
constexpr wchar_t kPath[] = L"Software\\QuorvexTest_RegistryTestKey";

TEST(TestRegistryKeyScope, RemovesItsTreeFromBothViewsLockedKeysIncluded) {
  {
    // The owner works in the 64-bit view, while Other is written in the 32-bit view, to show that
    // cleanup covers both.
    const TestRegistryKey key(HKEY_LOCAL_MACHINE, kPath, KEY_WOW64_64KEY);
    ASSERT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kPath, KEY_WOW64_64KEY));
    ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, key.Below(L"Deep\\Deeper"), L"Name", L"64", REG_SZ,
                                  KEY_WOW64_64KEY));
    ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, key.Below(L"Other"), L"Name", L"32", REG_SZ, KEY_WOW64_32KEY));
    ASSERT_TRUE(CreateRegistryKey(HKEY_LOCAL_MACHINE, key.Below(L"Locked\\Child"), KEY_WOW64_64KEY));
    // Access 0 leaves Locked with an empty protected list, so the destructor has to unlock it
    // before it can delete it and its child.
    ASSERT_TRUE(RestrictRegistryAccess(HKEY_LOCAL_MACHINE, key.Below(L"Locked"), 0, KEY_WOW64_64KEY));
    // Confirms that the lock took effect, so the final checks prove the unlock path really ran.
    ASSERT_EQ(OpenRegistryKeyStatus(HKEY_LOCAL_MACHINE, key.Below(L"Locked"), KEY_READ, KEY_WOW64_64KEY),
              ERROR_ACCESS_DENIED);
  }
  // The owner has gone out of scope here, so these checks test the destructor's cleanup in each
  // view.
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kPath, KEY_WOW64_64KEY));
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kPath, KEY_WOW64_32KEY));
}

TEST(TestRegistryKeyScope, StartsEmptyOverALeftoverTree) {
  // Creates a stale sub-key and value, as an interrupted run would leave them, before the owner is
  // made.
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, std::wstring(kPath) + L"\\Old", L"Stale", L"x"));
  const TestRegistryKey key(HKEY_CURRENT_USER, kPath);
  EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, key.Path()));
  // An empty listing shows that the stale sub-key and its value were removed while the key itself
  // was created again.
  EXPECT_EQ(RegistryListing(HKEY_CURRENT_USER, key.Path()), std::vector<std::string>{});
}

TEST(TestRegistryKeyScope, ValuesReadBackAsWrittenAndOnlyAsTheirType) {
  const TestRegistryKey key(HKEY_CURRENT_USER, kPath);
  const std::wstring& path = key.Path();
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, path, L"", L"default"));
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, path, L"Expand", L"%TEMP%\\x", REG_EXPAND_SZ));
  // A number with its high bit set shows that all four bytes come back unchanged.
  ASSERT_TRUE(SetRegistryDword(HKEY_CURRENT_USER, path, L"Number", 0xFFFFFFFE));
  ASSERT_TRUE(SetRegistryValue(HKEY_CURRENT_USER, path, L"Bytes", REG_BINARY, {0x00, 0xAB, 0x01}));
  // A zero-length value exercises the read loop's case where the first query succeeds with size 0.
  ASSERT_TRUE(SetRegistryValue(HKEY_CURRENT_USER, path, L"Nothing", REG_NONE, {}));

  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, path, L""), L"default");
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, path, L"Expand"), L"%TEMP%\\x");
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, path, L"Number"), 0xFFFFFFFEu);
  EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, path, L"Bytes"), (RegistryValue{REG_BINARY, {0x00, 0xAB, 0x01}}));
  EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, path, L"Nothing"), (RegistryValue{REG_NONE, {}}));
  EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, path, L"Nothing"));

  // Of another type, or missing: nothing.
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, path, L"Number"), std::nullopt);
  // Three bytes of REG_BINARY fail both the type test and the size test of the DWORD reader.
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, path, L"Bytes"), std::nullopt);
  EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, path, L"Missing"), std::nullopt);
  // A missing key gives nothing, the same as a missing value does.
  EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, key.Below(L"Missing"), L""), std::nullopt);
  EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, path, L"Missing"));
}

// Values in keys the test does not own come back as they were: a value's
// type and data, or its absence.
TEST(RegistryValueOverride, PutsTheValueOrItsAbsenceBack) {
  const TestRegistryKey key(HKEY_CURRENT_USER, kPath);
  const std::wstring& path = key.Path();
  // The bytes are "x" with its wide terminator, stored as REG_EXPAND_SZ so the check can see that
  // the restore brings back the type and not only the text.
  ASSERT_TRUE(SetRegistryValue(HKEY_CURRENT_USER, path, L"Kept", REG_EXPAND_SZ, {'x', 0, 0, 0}));
  {
    const RegistryValueOverride text(HKEY_CURRENT_USER, path, 0, L"Kept", std::wstring(L"changed"));
    // Absent does not exist yet, so the state saved for it is absence and its destructor deletes
    // the value.
    const RegistryValueOverride gone(HKEY_CURRENT_USER, path, 0, L"Absent", RegistryValue{REG_DWORD, {1, 0, 0, 0}});
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, path, L"Kept"), L"changed");
    EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, path, L"Absent"), 1u);
    {
      // This override saves "changed", the value the outer override wrote, so leaving this scope
      // puts "changed" back rather than the original.
      const RegistryValueOverride deleted(HKEY_CURRENT_USER, path, 0, L"Kept", std::nullopt);
      EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, path, L"Kept"));
    }
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, path, L"Kept"), L"changed");
  }
  // The outer overrides are destroyed in reverse order: gone deletes Absent, then text restores
  // the original type and bytes.
  EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, path, L"Kept"), (RegistryValue{REG_EXPAND_SZ, {'x', 0, 0, 0}}));
  EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, path, L"Absent"));
}

}  // namespace
}  // namespace quorvex::test_support
