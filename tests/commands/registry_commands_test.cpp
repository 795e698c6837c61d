#include "commands/registry_commands.h"

#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "command_test_support.h"
#include "commands/registry_access_windows.h"
#include "platform/wow64.h"
#include "windows_test_support.h"

namespace quorvex::testing {
namespace {

constexpr const wchar_t* kTestKey = L"Software\\QuorvexTest_RegistryCommands";
constexpr TextView kTestKeyText = u"Software\\QuorvexTest_RegistryCommands";

void DeleteTree(HKEY root, const wchar_t* path, REGSAM view = 0) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_ALL_ACCESS | view, &key) == ERROR_SUCCESS) {
    RegDeleteTreeW(key, nullptr);
    RegCloseKey(key);
  }
  RegDeleteKeyExW(root, path, view, 0);
}

HKEY CreateKey(HKEY root, const std::wstring& path, REGSAM view = 0) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  return key;
}

void SetValue(HKEY key, const wchar_t* name, DWORD type, const void* data, size_t size) {
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
            ERROR_SUCCESS);
}

void SetString(HKEY key, const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ) {
  SetValue(key, name, type, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

bool KeyExists(HKEY root, const wchar_t* path, REGSAM view = 0) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool ValueExists(HKEY root, const wchar_t* path, const wchar_t* name) {
  return RegGetValueW(root, path, name, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::vector<Text> SortedLines(const Text& joined) {
  std::vector<Text> lines;
  if (joined.empty()) return lines;
  size_t start = 0;
  for (size_t at; (at = joined.find(u"$NEWLINE$", start)) != Text::npos; start = at + 9) {
    lines.push_back(joined.substr(start, at - start));
  }
  lines.push_back(joined.substr(start));
  std::sort(lines.begin(), lines.end());
  return lines;
}

Text ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  GetComputerNameW(name, &size);
  return FromWide(std::wstring(name, size));
}

// Leaves the current user (the key's owner) only reading access to the key,
// with no rules inherited from its parent; full access puts writing back.
void SetUserAccess(const std::wstring& path, DWORD access) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  BYTE buffer[512];
  DWORD size = sizeof buffer;
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer, size, &size));
  CloseHandle(token);
  EXPLICIT_ACCESS_W entry{};
  entry.grfAccessPermissions = access;
  entry.grfAccessMode = SET_ACCESS;
  entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entry.Trustee.ptstrName = static_cast<LPWSTR>(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
  PACL acl = nullptr;
  ASSERT_EQ(SetEntriesInAclW(1, &entry, nullptr, &acl), static_cast<DWORD>(ERROR_SUCCESS));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, WRITE_DAC, &key), ERROR_SUCCESS);
  EXPECT_EQ(SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, acl, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  RegCloseKey(key);
  LocalFree(acl);
}

bool Writable(const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Runs the commands against the real registry under a key named after the
// test, removed before and after.
class RegistryCommands : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    engine.services.Provide<RegistryAccess>(&WindowsRegistryAccess());
    DeleteTree(HKEY_CURRENT_USER, kTestKey);
    key_ = CreateKey(HKEY_CURRENT_USER, kTestKey);
  }
  void TearDown() override {
    RegCloseKey(key_);
    DeleteTree(HKEY_CURRENT_USER, kTestKey);
    CommandTest::TearDown();
  }

  // Read and Check of one value, with the results they stored in OUT.
  std::pair<Text, Text> ReadAndCheck(TextView target, TextView root, TextView key, TextView value) {
    Run(RunReadRegistry, u"Read Registry", {target, root, key, value});
    const Text read = Get(u"OUT");
    Run(RunCheckRegistry, u"Check Registry", {target, root, key, value});
    EXPECT_EQ(engine.bitnessView.registryAccessFlag, DefaultRegistryAccessFlag()) << "the view is reset after the command";
    return {read, Get(u"OUT")};
  }

  HKEY key_ = nullptr;
};

TEST_F(RegistryCommands, ValueTypesAndFailuresReadAsTextOrMarkers) {
  SetString(key_, L"Text", L"C:\\App");
  SetString(key_, L"Expand", L"%SystemRoot%\\x", REG_EXPAND_SZ);
  SetString(key_, L"Marker", L"NO$KEY");
  SetString(key_, nullptr, L"default text");
  const DWORD allBits = 0xFFFFFFFF;
  SetValue(key_, L"Dword", REG_DWORD, &allBits, sizeof allBits);
  const BYTE binary[] = {0x01, 0xAB, 0x00};
  SetValue(key_, L"Binary", REG_BINARY, binary, sizeof binary);
  const wchar_t list[] = L"a\0b\0";
  SetValue(key_, L"List", REG_MULTI_SZ, list, sizeof list);
  const unsigned long long quad = 5;
  SetValue(key_, L"Quad", REG_QWORD, &quad, sizeof quad);
  const BYTE shortDword[] = {1, 2};
  SetValue(key_, L"ShortDword", REG_DWORD, shortDword, sizeof shortDword);
  SetString(key_, L"Back\\Slash", L"named with a backslash");

  struct Case {
    TextView value, read, check;
  };
  const Case cases[] = {
      {u"Text", u"C:\\App", u"C:\\App"},
      {u"Expand", u"%SystemRoot%\\x", u"%SystemRoot%\\x"},
      {u"", u"default text", u"default text"},
      {u"Dword", u"-1", u"-1"},
      {u"Binary", u"01AB00", u"01AB00"},
      {u"List", u"a$NEWLINE$b", u"a$NEWLINE$b"},
      {u"Quad", u"", u"UNKNOWN$TYPE"},
      {u"ShortDword", u"", u"UNKNOWN$TYPE"},
      {u"Missing", u"", u"NO$VALUE"},
      // A stored text that spells a marker is a value like any other.
      {u"Marker", u"NO$KEY", u"NO$KEY"},
      {u"Back\\Slash", u"named with a backslash", u"named with a backslash"},
  };
  for (const Case& c : cases) {
    const auto [read, check] = ReadAndCheck(u"OUT", u"1", kTestKeyText, c.value);
    EXPECT_EQ(read, c.read) << TextToUtf8(c.value);
    EXPECT_EQ(check, c.check) << TextToUtf8(c.value);
  }

  // A leading backslash starts at the root; $VAR$ in key and value expand.
  Set(u"SUB", u"QuorvexTest_RegistryCommands");
  EXPECT_EQ(ReadAndCheck(u"OUT", u"1", u"\\Software\\$SUB$", u"Te$NOPE$xt").second, u"NO$VALUE");
  Set(u"NAME", u"Text");
  EXPECT_EQ(ReadAndCheck(u"OUT", u"1", u"\\Software\\$SUB$", u"$NAME$").second, u"C:\\App");

  // Keys that cannot be opened.
  EXPECT_EQ(ReadAndCheck(u"OUT", u"1", u"Software\\QuorvexTest_RegistryCommands\\Missing", u"Text"),
            std::make_pair(Text(), Text(u"NO$KEY")));
  EXPECT_EQ(ReadAndCheck(u"OUT", u"7", kTestKeyText, u"Text"), std::make_pair(Text(), Text(u"NO$KEY")));
  EXPECT_EQ(ReadAndCheck(u"OUT", u"x", kTestKeyText, u"Text"), std::make_pair(Text(), Text(u"NO$KEY")));
}

// The declared output is used as written (no $...$ removal) and created
// when missing; an existing variable keeps its name.
TEST_F(RegistryCommands, ResultGoesToTheDeclaredOutput) {
  SetString(key_, L"Text", L"value");
  Run(RunReadRegistry, u"Read Registry", {u"fresh", u"1", kTestKeyText, u"Text"});
  EXPECT_EQ(Get(u"FRESH"), u"value");
  Set(u"KEPT", u"old");
  Run(RunCheckRegistry, u"Check Registry", {u"KEPT", u"1", kTestKeyText, u"Missing"});
  EXPECT_EQ(Get(u"KEPT"), u"NO$VALUE");
  Run(RunFindAllRegistry, u"Find All Registry", {u"LISTED", u"1", kTestKeyText, u"FALSE"});
  EXPECT_EQ(Get(u"LISTED"), u"Text");
}

TEST_F(RegistryCommands, RemoteComputerRule) {
  SetString(key_, L"Text", L"local value");
  // Current user has no remote form: the computer is ignored.
  EXPECT_EQ(ReadAndCheck(u"OUT|no-such-host.invalid", u"1", kTestKeyText, u"Text").second, u"local value");

  // The local machine of a computer that cannot be reached.
  const HKEY machine = CreateKey(HKEY_LOCAL_MACHINE, L"Software\\QuorvexTest_RegistryRemote", KEY_WOW64_32KEY);
  SetString(machine, L"Text", L"machine value");
  RegCloseKey(machine);
  for (TextView computer : {u"OUT|no-such-host.invalid", u"OUT|\\\\no-such-host.invalid"}) {
    EXPECT_EQ(ReadAndCheck(computer, u"2", u"Software\\QuorvexTest_RegistryRemote", u"Text"),
              std::make_pair(Text(), Text(u"NO$COMPUTER")));
  }
  Run(RunFindAllRegistry, u"Find All Registry", {u"OUT|no-such-host.invalid", u"2", u"Software", u"TRUE"});
  EXPECT_EQ(Get(u"OUT"), u"");
  Run(RunDeleteRegistry, u"Delete Registry",
      {u"2|no-such-host.invalid", u"Software\\QuorvexTest_RegistryRemote", u"Text", u"FALSE"});
  Run(RunDeleteRegistry, u"Delete Registry",
      {u"2|no-such-host.invalid", u"Software\\QuorvexTest_RegistryRemote", u"", u"TRUE"});
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\QuorvexTest_RegistryRemote", KEY_WOW64_32KEY));
  EXPECT_EQ(engine.bitnessView.registryAccessFlag, DefaultRegistryAccessFlag());

  // This machine's own name connects (an expanded name, given without "\\").
  Set(u"HOST", ComputerName());
  EXPECT_EQ(ReadAndCheck(u"OUT|$HOST$", u"2", u"Software\\QuorvexTest_RegistryRemote", u"Text").second,
            u"machine value");
  DeleteTree(HKEY_LOCAL_MACHINE, L"Software\\QuorvexTest_RegistryRemote", KEY_WOW64_32KEY);
}

// HKLM\Software holds a 32-bit and a native key of the same name: "Win32"
// mode reads, lists and deletes the 32-bit one, "x64" and "ia64" the native.
TEST_F(RegistryCommands, BitnessModeChoosesTheRegistryView) {
  constexpr const wchar_t* kMachineKey = L"Software\\QuorvexTest_RegistryBitness";
  constexpr TextView kMachineKeyText = u"Software\\QuorvexTest_RegistryBitness";
  const auto create = [&](REGSAM view, const wchar_t* text) {
    const HKEY key = CreateKey(HKEY_LOCAL_MACHINE, kMachineKey, view);
    SetString(key, L"View", text);
    SetString(key, text, L"");
    RegCloseKey(key);
    RegCloseKey(CreateKey(HKEY_LOCAL_MACHINE, std::wstring(kMachineKey) + L"\\Sub" + text, view));
  };
  const auto removeBoth = [&] {
    DeleteTree(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_32KEY);
    DeleteTree(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_64KEY);
  };
  removeBoth();
  create(KEY_WOW64_32KEY, L"32");
  create(KEY_WOW64_64KEY, L"64");
  ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Wow6432Node\\QuorvexTest_RegistryBitness", KEY_WOW64_64KEY));

  struct Case {
    BitnessMode mode;
    TextView expected;
  };
  for (const Case& c : {Case{BitnessMode::Win32, u"32"}, Case{BitnessMode::X64, u"64"}, Case{BitnessMode::IA64, u"64"}}) {
    engine.bitnessView.mode = c.mode;
    EXPECT_EQ(ReadAndCheck(u"OUT", u"2", kMachineKeyText, u"View").second, c.expected);
    Run(RunFindAllRegistry, u"Find All Registry", {u"OUT", u"2", kMachineKeyText, u"FALSE"});
    EXPECT_EQ(SortedLines(Get(u"OUT")), (std::vector<Text>{Text(c.expected), u"View"}));
    Run(RunFindAllRegistry, u"Find All Registry", {u"OUT", u"2", kMachineKeyText, u"TRUE"});
    EXPECT_EQ(Get(u"OUT"), u"Sub" + Text(c.expected));
  }

  engine.bitnessView.mode = BitnessMode::Win32;
  Run(RunDeleteRegistry, u"Delete Registry", {u"2", kMachineKeyText, u"", u"TRUE"});
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_32KEY));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_64KEY));
  engine.bitnessView.mode = BitnessMode::X64;
  Run(RunDeleteRegistry, u"Delete Registry", {u"2", kMachineKeyText, u"View", u"FALSE"});
  EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kMachineKey, L"View"));
  Run(RunDeleteRegistry, u"Delete Registry", {u"2", kMachineKeyText, u"", u"TRUE"});
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_64KEY));
  EXPECT_EQ(engine.bitnessView.registryAccessFlag, DefaultRegistryAccessFlag());
  removeBoth();
}

TEST_F(RegistryCommands, FindAllListsValuesWithTheDefaultAndSubKeys) {
  SetString(key_, nullptr, L"default text");
  SetString(key_, L"First", L"1");
  SetString(key_, L"Second", L"2");
  RegCloseKey(CreateKey(HKEY_CURRENT_USER, std::wstring(kTestKey) + L"\\Alpha\\Deeper"));
  RegCloseKey(CreateKey(HKEY_CURRENT_USER, std::wstring(kTestKey) + L"\\Beta"));

  Run(RunFindAllRegistry, u"Find All Registry", {u"OUT", u"1", kTestKeyText, u"FALSE"});
  EXPECT_EQ(SortedLines(Get(u"OUT")), (std::vector<Text>{u"(Default)", u"First", u"Second"}));
  Run(RunFindAllRegistry, u"Find All Registry", {u"OUT", u"1", kTestKeyText, u"TRUE"});
  EXPECT_EQ(SortedLines(Get(u"OUT")), (std::vector<Text>{u"Alpha", u"Beta"}));

  // A key without values, a missing key and an undefined root list nothing.
  for (auto [root, key] : {std::pair<TextView, Text>{u"1", Text(kTestKeyText) + u"\\Beta"},
                           {u"1", Text(kTestKeyText) + u"\\Missing"}, {u"8", Text(kTestKeyText)}}) {
    Set(u"OUT", u"stale");
    Run(RunFindAllRegistry, u"Find All Registry", {u"OUT", root, key, u"FALSE"});
    EXPECT_EQ(Get(u"OUT"), u"") << TextToUtf8(key);
  }
}

TEST_F(RegistryCommands, DeleteRemovesValuesAndWholeKeys) {
  SetString(key_, L"Gone", L"x");
  SetString(key_, L"Stays", L"y");
  RegCloseKey(CreateKey(HKEY_CURRENT_USER, std::wstring(kTestKey) + L"\\Tree\\Branch\\Leaf"));

  Run(RunDeleteRegistry, u"Delete Registry", {u"1", kTestKeyText, u"Gone", u"FALSE"});
  EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, kTestKey, L"Gone"));
  EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, kTestKey, L"Stays"));

  // Missing values and keys are silent and create nothing.
  Run(RunDeleteRegistry, u"Delete Registry", {u"1", kTestKeyText, u"Gone", u"FALSE"});
  Run(RunDeleteRegistry, u"Delete Registry", {u"1", Text(kTestKeyText) + u"\\Missing", u"Stays", u"FALSE"});
  Run(RunDeleteRegistry, u"Delete Registry", {u"1", Text(kTestKeyText) + u"\\Missing", u"", u"TRUE"});
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, (std::wstring(kTestKey) + L"\\Missing").c_str()));
  Run(RunDeleteRegistry, u"Delete Registry", {u"9", kTestKeyText, u"Stays", u"FALSE"});
  EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, kTestKey, L"Stays"));

  Run(RunDeleteRegistry, u"Delete Registry", {u"1", Text(kTestKeyText) + u"\\Tree", u"", u"TRUE"});
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, (std::wstring(kTestKey) + L"\\Tree").c_str()));
  EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, kTestKey, L"Stays"));
}

// An empty key names the root itself: deleting "it" would empty the whole
// root, so the command leaves it alone. Shown on the current configuration
// root, the one whose loss would harm nothing here.
TEST_F(RegistryCommands, DeleteNeverEmptiesAWholeRoot) {
  constexpr const wchar_t* kProbe = L"QuorvexTest_RegistryRootProbe";
  RegCloseKey(CreateKey(HKEY_CURRENT_CONFIG, kProbe));
  ASSERT_TRUE(KeyExists(HKEY_CURRENT_CONFIG, kProbe));
  for (TextView key : {u"", u"\\"}) {
    Run(RunDeleteRegistry, u"Delete Registry", {u"4", key, u"", u"TRUE"});
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_CONFIG, kProbe)) << TextToUtf8(key);
  }
  DeleteTree(HKEY_CURRENT_CONFIG, kProbe);
}

// A key whose rules allow only reading keeps its data unless
// NATIVE_OVERRIDE_PERMISSIONS is "TRUE": then the value goes and the rules
// come back, or the whole key goes.
TEST_F(RegistryCommands, DeleteOverridesPermissionsWhenAsked) {
  const std::wstring locked = std::wstring(kTestKey) + L"\\Locked";
  const Text lockedText = Text(kTestKeyText) + u"\\Locked";
  const HKEY key = CreateKey(HKEY_CURRENT_USER, locked);
  SetString(key, L"Value", L"x");
  RegCloseKey(key);
  RegCloseKey(CreateKey(HKEY_CURRENT_USER, locked + L"\\Child"));
  SetUserAccess(locked, KEY_READ);
  ASSERT_FALSE(Writable(locked));

  Set(u"NATIVE_OVERRIDE_PERMISSIONS", u"FALSE");
  Run(RunDeleteRegistry, u"Delete Registry", {u"1", lockedText, u"Value", u"FALSE"});
  Run(RunDeleteRegistry, u"Delete Registry", {u"1", lockedText, u"", u"TRUE"});
  EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, locked.c_str(), L"Value"));

  Set(u"NATIVE_OVERRIDE_PERMISSIONS", u"TRUE");
  Run(RunDeleteRegistry, u"Delete Registry", {u"1", lockedText, u"Value", u"FALSE"});
  EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, locked.c_str(), L"Value"));
  EXPECT_FALSE(Writable(locked)) << "the key's rules are put back";

  Run(RunDeleteRegistry, u"Delete Registry", {u"1", lockedText, u"", u"TRUE"});
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, locked.c_str()));
  if (KeyExists(HKEY_CURRENT_USER, locked.c_str())) SetUserAccess(locked, KEY_ALL_ACCESS);
}

}  // namespace
}  // namespace quorvex::testing
