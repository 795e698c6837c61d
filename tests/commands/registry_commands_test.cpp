/*
 * Runs the Read, Check, Find All and Delete Registry commands through WindowsRegistryAccess
 * against the real registry, under test keys that TestRegistryKey creates and removes. Read and
 * Check store text: decimal for DWORDs, upper-case hex for binary and $NEWLINE$-joined lines for
 * lists. On failure Read stores empty text, while Check stores a marker such as NO$KEY, NO$VALUE,
 * UNKNOWN$TYPE or NO$COMPUTER. For Read, Check and Find All the first argument names the output,
 * optionally followed by "|" and a computer, and the second gives the root as a number. Delete
 * takes the root number, with any computer, first. The tests cover value types, expansion, the
 * remote-computer rule, registry views per bitness mode, the guard on whole roots, and keys whose
 * access rules refuse the caller. Each command must leave engine.bitnessView.registryAccessFlag at
 * its default afterwards.
 */
#include "commands/registry_commands.h"

#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "command_test_support.h"
#include "commands/registry_access_windows.h"
#include "platform/wide_text.h"
#include "platform/wow64.h"
#include "tests/support/registry_test_key.h"

namespace quorvex::testing {
namespace {

// The same path in wide form for the Win32 helpers and, on the next line, as Text for command
// arguments; the two must name the same key.
constexpr const wchar_t* kTestKey = L"Software\\QuorvexTest_RegistryCommands";
constexpr TextView kTestKeyText = u"Software\\QuorvexTest_RegistryCommands";

using test_support::CreateRegistryKey;
using test_support::RegistryKeyExists;
using test_support::RegistryListing;
using test_support::RegistryValueExists;
using test_support::SetRegistryString;
using test_support::SetRegistryValue;
using test_support::TestRegistryKey;
using Listing = std::vector<std::string>;

// Listings are sorted before comparing, so the order in which the registry enumerates keys and
// values does not matter.
Listing Sorted(Listing listing) {
  std::sort(listing.begin(), listing.end());
  return listing;
}

std::vector<BYTE> Bytes(const void* data, size_t size) {
  const auto* begin = static_cast<const BYTE*>(data);
  return std::vector<BYTE>(begin, begin + size);
}

// Splits a joined result at each $NEWLINE$, which is 9 characters long and so sets start = at + 9,
// then sorts the lines. Empty text yields no lines rather than one empty line; "b$NEWLINE$a"
// yields {"a", "b"}.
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

// On success GetComputerNameW sets size to the length without the terminating zero, so the Text
// holds just the name.
Text ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  GetComputerNameW(name, &size);
  return FromWide(std::wstring(name, size));
}

// A key counts as writable when opening it for KEY_SET_VALUE succeeds; the delete-override test
// uses this to see whether a key's access rules are in force.
bool Writable(const std::wstring& path) {
  return test_support::OpenRegistryKeyStatus(HKEY_CURRENT_USER, path, KEY_SET_VALUE) == ERROR_SUCCESS;
}

// Runs the commands against the real registry under a key named after the
// test, removed before and after.
class RegistryCommands : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // The commands find the registry through the engine's services, so this fixture reaches the
    // real machine instead of a fake.
    engine.services.Provide<RegistryAccess>(&WindowsRegistryAccess());
  }

  // Read and Check of one value, with the results they stored in OUT.
  std::pair<Text, Text> ReadAndCheck(TextView target, TextView root, TextView key, TextView value) {
    // Read and Check get identical arguments, so each case shows the empty text of a failed Read
    // beside Check's marker.
    Run(RunReadRegistry, u"Read Registry", {target, root, key, value});
    const Text read = Get(u"OUT");
    Run(RunCheckRegistry, u"Check Registry", {target, root, key, value});
    EXPECT_EQ(engine.bitnessView.registryAccessFlag, DefaultRegistryAccessFlag()) << "the view is reset after the command";
    return {read, Get(u"OUT")};
  }

  void SetString(const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ) {
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, kTestKey, name, text, type));
  }
  void SetValue(const wchar_t* name, DWORD type, const void* data, size_t size) {
    ASSERT_TRUE(SetRegistryValue(HKEY_CURRENT_USER, kTestKey, name, type, Bytes(data, size)));
  }

  const TestRegistryKey key_{HKEY_CURRENT_USER, kTestKey};
};

TEST_F(RegistryCommands, ValueTypesAndFailuresReadAsTextOrMarkers) {
  SetString(L"Text", L"C:\\App");
  SetString(L"Expand", L"%SystemRoot%\\x", REG_EXPAND_SZ);
  SetString(L"Marker", L"NO$KEY");
  SetString(L"", L"default text");
  // All 32 bits set read as the signed value -1, while 0x7FFFFFFF stays 2147483647.
  const DWORD allBits = 0xFFFFFFFF;
  SetValue(L"Dword", REG_DWORD, &allBits, sizeof allBits);
  const DWORD largest = 0x7FFFFFFF;
  SetValue(L"Largest", REG_DWORD, &largest, sizeof largest);
  // Binary data comes back as two upper-case hex digits per byte, zero bytes included: 01 AB 00
  // gives 01AB00.
  const BYTE binary[] = {0x01, 0xAB, 0x00};
  SetValue(L"Binary", REG_BINARY, binary, sizeof binary);
  // The two entries join as a$NEWLINE$b; the empty list on the next lines stores only a single
  // zero character and reads as empty text.
  const wchar_t list[] = L"a\0b\0";
  SetValue(L"List", REG_MULTI_SZ, list, sizeof list);
  const wchar_t emptyList[] = L"";
  SetValue(L"EmptyList", REG_MULTI_SZ, emptyList, sizeof emptyList);
  // A QWORD and a DWORD only two bytes long are both outside the types handled: Read stores empty
  // text and Check stores UNKNOWN$TYPE.
  const unsigned long long quad = 5;
  SetValue(L"Quad", REG_QWORD, &quad, sizeof quad);
  const BYTE shortDword[] = {1, 2};
  SetValue(L"ShortDword", REG_DWORD, shortDword, sizeof shortDword);
  // The value argument is not split at backslashes, so a value name that contains one is still
  // found.
  SetString(L"Back\\Slash", L"named with a backslash");
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, key_.Below(L"One"), L"Inner", L"inner text"));

  struct Case {
    TextView key, value, read, check;
  };
  const Text inner = Text(kTestKeyText) + u"\\One";
  // Root "1" is the current user, where the fixture's key lives; Read and Check agree whenever a
  // value is found.
  const Case cases[] = {
      {kTestKeyText, u"Text", u"C:\\App", u"C:\\App"},
      {kTestKeyText, u"Expand", u"%SystemRoot%\\x", u"%SystemRoot%\\x"},
      {kTestKeyText, u"", u"default text", u"default text"},
      {kTestKeyText, u"Dword", u"-1", u"-1"},
      {kTestKeyText, u"Largest", u"2147483647", u"2147483647"},
      {kTestKeyText, u"Binary", u"01AB00", u"01AB00"},
      {kTestKeyText, u"List", u"a$NEWLINE$b", u"a$NEWLINE$b"},
      {kTestKeyText, u"EmptyList", u"", u""},
      {kTestKeyText, u"Quad", u"", u"UNKNOWN$TYPE"},
      {kTestKeyText, u"ShortDword", u"", u"UNKNOWN$TYPE"},
      {kTestKeyText, u"Missing", u"", u"NO$VALUE"},
      // A stored text that spells a marker is a value like any other.
      {kTestKeyText, u"Marker", u"NO$KEY", u"NO$KEY"},
      {kTestKeyText, u"Back\\Slash", u"named with a backslash", u"named with a backslash"},
      {inner, u"Inner", u"inner text", u"inner text"},
  };
  for (const Case& c : cases) {
    const auto [read, check] = ReadAndCheck(u"OUT", u"1", c.key, c.value);
    EXPECT_EQ(read, c.read) << TextToUtf8(c.value);
    EXPECT_EQ(check, c.check) << TextToUtf8(c.value);
  }

  // A leading backslash starts at the root; $VAR$ in key and value expand.
  Set(u"SUB", u"QuorvexTest_RegistryCommands");
  // The undefined $NOPE$ does not expand to nothing, so the name does not become "Text" and no
  // value matches.
  EXPECT_EQ(ReadAndCheck(u"OUT", u"1", u"\\Software\\$SUB$", u"Te$NOPE$xt").second, u"NO$VALUE");
  Set(u"NAME", u"Text");
  EXPECT_EQ(ReadAndCheck(u"OUT", u"1", u"\\Software\\$SUB$", u"$NAME$").second, u"C:\\App");

  // Keys that cannot be opened; a failed read still stores its result.
  Set(u"OUT", u"stale");
  // A missing key, an undefined root (7) and a non-numeric root ("x") all fail alike. The stale
  // OUT is replaced by empty text from Read and then NO$KEY from Check.
  EXPECT_EQ(ReadAndCheck(u"OUT", u"1", u"Software\\QuorvexTest_RegistryCommands\\Missing", u"Text"),
            std::make_pair(Text(), Text(u"NO$KEY")));
  EXPECT_EQ(ReadAndCheck(u"OUT", u"7", kTestKeyText, u"Text"), std::make_pair(Text(), Text(u"NO$KEY")));
  EXPECT_EQ(ReadAndCheck(u"OUT", u"x", kTestKeyText, u"Text"), std::make_pair(Text(), Text(u"NO$KEY")));
}

// The declared output is used as written (no $...$ removal) and created
// when missing; an existing variable keeps its name.
TEST_F(RegistryCommands, ResultGoesToTheDeclaredOutput) {
  SetString(L"Text", L"value");
  Run(RunReadRegistry, u"Read Registry", {u"fresh", u"1", kTestKeyText, u"Text"});
  EXPECT_EQ(Get(u"FRESH"), u"value");
  Set(u"KEPT", u"old");
  Run(RunCheckRegistry, u"Check Registry", {u"KEPT", u"1", kTestKeyText, u"Missing"});
  EXPECT_EQ(Get(u"KEPT"), u"NO$VALUE");
  // Find All with FALSE lists the values, and a single value comes back without any separator.
  Run(RunFindAllRegistry, u"Find All Registry", {u"LISTED", u"1", kTestKeyText, u"FALSE"});
  EXPECT_EQ(Get(u"LISTED"), u"Text");
}

TEST_F(RegistryCommands, RemoteComputerRule) {
  SetString(L"Text", L"local value");
  // Current user has no remote form: the computer is ignored.
  EXPECT_EQ(ReadAndCheck(u"OUT|no-such-host.invalid", u"1", kTestKeyText, u"Text").second, u"local value");

  // The local machine of a computer that cannot be reached.
  const TestRegistryKey machine(HKEY_LOCAL_MACHINE, L"Software\\QuorvexTest_RegistryRemote", KEY_WOW64_32KEY);
  // The machine key is written through the 32-bit view.
  ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, machine.Path(), L"Text", L"machine value", REG_SZ,
                                KEY_WOW64_32KEY));
  // The computer is given with and without the leading "\\"; an unreachable host makes Read store
  // empty text and Check store NO$COMPUTER.
  for (TextView computer : {u"OUT|no-such-host.invalid", u"OUT|\\\\no-such-host.invalid"}) {
    EXPECT_EQ(ReadAndCheck(computer, u"2", u"Software\\QuorvexTest_RegistryRemote", u"Text"),
              std::make_pair(Text(), Text(u"NO$COMPUTER")));
  }
  // A listing on the unreachable host stores empty text, and neither delete reaches the local
  // machine, as the key that survives shows.
  Run(RunFindAllRegistry, u"Find All Registry", {u"OUT|no-such-host.invalid", u"2", u"Software", u"TRUE"});
  EXPECT_EQ(Get(u"OUT"), u"");
  Run(RunDeleteRegistry, u"Delete Registry",
      {u"2|no-such-host.invalid", u"Software\\QuorvexTest_RegistryRemote", u"Text", u"FALSE"});
  Run(RunDeleteRegistry, u"Delete Registry",
      {u"2|no-such-host.invalid", u"Software\\QuorvexTest_RegistryRemote", u"", u"TRUE"});
  EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, machine.Path(), KEY_WOW64_32KEY));
  EXPECT_EQ(engine.bitnessView.registryAccessFlag, DefaultRegistryAccessFlag());

  // This machine's own name connects (an expanded name, given without "\\").
  Set(u"HOST", ComputerName());
  // $HOST$ expands to this machine's name, which connects and reads the value written above.
  EXPECT_EQ(ReadAndCheck(u"OUT|$HOST$", u"2", u"Software\\QuorvexTest_RegistryRemote", u"Text").second,
            u"machine value");
}

// HKLM\Software holds a 32-bit and a native key of the same name: "Win32"
// mode reads, lists and deletes the 32-bit one, "x64" and "ia64" the native.
TEST_F(RegistryCommands, BitnessModeChoosesTheRegistryView) {
  constexpr const wchar_t* kMachineKey = L"Software\\QuorvexTest_RegistryBitness";
  constexpr TextView kMachineKeyText = u"Software\\QuorvexTest_RegistryBitness";
  const TestRegistryKey machine(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_64KEY);
  // Each view gets a View value naming it, a value named "32" or "64", and a sub-key Sub32 or
  // Sub64, so every result shows which view answered.
  for (const auto& [view, text] : {std::pair{KEY_WOW64_32KEY, L"32"}, std::pair{KEY_WOW64_64KEY, L"64"}}) {
    ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, kMachineKey, L"View", text, REG_SZ, view));
    ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, kMachineKey, text, L"", REG_SZ, view));
    ASSERT_TRUE(CreateRegistryKey(HKEY_LOCAL_MACHINE, std::wstring(kMachineKey) + L"\\Sub" + text, view));
  }
  // The 32-bit copy must sit under Wow6432Node in the native view; otherwise both views would be
  // one key and the cases below would prove nothing.
  ASSERT_TRUE(
      RegistryKeyExists(HKEY_LOCAL_MACHINE, L"Software\\Wow6432Node\\QuorvexTest_RegistryBitness", KEY_WOW64_64KEY));

  struct Case {
    BitnessMode mode;
    TextView expected;
  };
  // IA64 uses the native view exactly as X64 does.
  for (const Case& c : {Case{BitnessMode::Win32, u"32"}, Case{BitnessMode::X64, u"64"}, Case{BitnessMode::IA64, u"64"}}) {
    engine.bitnessView.mode = c.mode;
    EXPECT_EQ(ReadAndCheck(u"OUT", u"2", kMachineKeyText, u"View").second, c.expected);
    Run(RunFindAllRegistry, u"Find All Registry", {u"OUT", u"2", kMachineKeyText, u"FALSE"});
    // The value listing holds View plus the value named after the view, which SortedLines puts in
    // order.
    EXPECT_EQ(SortedLines(Get(u"OUT")), (std::vector<Text>{Text(c.expected), u"View"}));
    Run(RunFindAllRegistry, u"Find All Registry", {u"OUT", u"2", kMachineKeyText, u"TRUE"});
    EXPECT_EQ(Get(u"OUT"), u"Sub" + Text(c.expected));
  }

  // Deleting the whole key in Win32 mode removes only the 32-bit copy; the native one survives
  // until X64 mode deletes it.
  engine.bitnessView.mode = BitnessMode::Win32;
  Run(RunDeleteRegistry, u"Delete Registry", {u"2", kMachineKeyText, u"", u"TRUE"});
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_32KEY));
  EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_64KEY));
  engine.bitnessView.mode = BitnessMode::X64;
  // A single value deleted in X64 mode disappears from the native key only.
  Run(RunDeleteRegistry, u"Delete Registry", {u"2", kMachineKeyText, u"View", u"FALSE"});
  EXPECT_FALSE(RegistryValueExists(HKEY_LOCAL_MACHINE, kMachineKey, L"View", KEY_WOW64_64KEY));
  Run(RunDeleteRegistry, u"Delete Registry", {u"2", kMachineKeyText, u"", u"TRUE"});
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_64KEY));
  EXPECT_EQ(engine.bitnessView.registryAccessFlag, DefaultRegistryAccessFlag());
}

TEST_F(RegistryCommands, FindAllListsValuesWithTheDefaultAndSubKeys) {
  SetString(L"", L"default text");
  SetString(L"First", L"1");
  SetString(L"Second", L"2");
  ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, key_.Below(L"Alpha\\Deeper")));
  ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, key_.Below(L"Beta")));

  Run(RunFindAllRegistry, u"Find All Registry", {u"OUT", u"1", kTestKeyText, u"FALSE"});
  // The default value is listed under the name (Default).
  EXPECT_EQ(SortedLines(Get(u"OUT")), (std::vector<Text>{u"(Default)", u"First", u"Second"}));
  Run(RunFindAllRegistry, u"Find All Registry", {u"OUT", u"1", kTestKeyText, u"TRUE"});
  // Sub-keys are listed one level deep: Alpha appears, but Alpha\Deeper does not.
  EXPECT_EQ(SortedLines(Get(u"OUT")), (std::vector<Text>{u"Alpha", u"Beta"}));

  // A key without values, a missing key and an undefined root list nothing.
  for (auto [root, key] : {std::pair<TextView, Text>{u"1", Text(kTestKeyText) + u"\\Beta"},
                           {u"1", Text(kTestKeyText) + u"\\Missing"}, {u"8", Text(kTestKeyText)}}) {
    Set(u"OUT", u"stale");
    Run(RunFindAllRegistry, u"Find All Registry", {u"OUT", root, key, u"FALSE"});
    EXPECT_EQ(Get(u"OUT"), u"") << TextToUtf8(key);
  }
}

// Every case works on its own key, filled the same way: values Doomed and
// Kept and the default value, and the sub-keys Doomed (holding a value
// Doomed and a sub-key), DoomedSibling and Kept; the listing is what is left.
TEST_F(RegistryCommands, DeleteRemovesOnlyWhatItNames) {
  struct Case {
    const char* name;
    TextView target;  // root number, with "|" and a computer when wanted
    TextView key;     // below the case's key
    TextView value;
    TextView wholeKey;
    Listing left;
  };
  // RegistryListing writes every sub-key as its path plus a backslash, and every value as the
  // key's path, a colon and the value name. A colon alone is the default value of the listed key
  // itself.
  const Listing untouched = {":", ":Doomed", ":Kept", "Doomed\\", "Doomed\\:Doomed", "Doomed\\Child\\",
                             "DoomedSibling\\", "Kept\\"};
  // Deleting a key is not a prefix match: DoomedSibling stays when Doomed goes. With TRUE the
  // value name is ignored, so Kept stays even though it was named.
  const Case cases[] = {
      {"a value goes, the other values and the sub-keys' values stay", u"1", u"", u"Doomed", u"FALSE",
       {":", ":Kept", "Doomed\\", "Doomed\\:Doomed", "Doomed\\Child\\", "DoomedSibling\\", "Kept\\"}},
      {"an empty value name deletes the default value", u"1", u"", u"", u"FALSE",
       {":Doomed", ":Kept", "Doomed\\", "Doomed\\:Doomed", "Doomed\\Child\\", "DoomedSibling\\", "Kept\\"}},
      {"a whole key goes with its sub-keys, its siblings stay", u"1", u"Doomed", u"Kept", u"TRUE",
       {":", ":Doomed", ":Kept", "DoomedSibling\\", "Kept\\"}},
      {"a missing value changes nothing", u"1", u"", u"Missing", u"FALSE", untouched},
      {"a missing key changes nothing and is not created", u"1", u"Missing", u"", u"TRUE", untouched},
      {"a value of a missing key changes nothing", u"1", u"Missing", u"Doomed", u"FALSE", untouched},
      {"an undefined root changes nothing", u"9", u"", u"Doomed", u"FALSE", untouched},
      {"current user ignores a computer name", u"1|faraway", u"Doomed", u"", u"TRUE",
       {":", ":Doomed", ":Kept", "DoomedSibling\\", "Kept\\"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh Case key filled the same way, and the guard removes it at the end of
    // the iteration.
    const TestRegistryKey caseKey(HKEY_CURRENT_USER, key_.Below(L"Case"));
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, caseKey.Path(), L"", L"default"));
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, caseKey.Path(), L"Doomed", L"x"));
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, caseKey.Path(), L"Kept", L"x"));
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, caseKey.Below(L"Doomed"), L"Doomed", L"x"));
    ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, caseKey.Below(L"Doomed\\Child")));
    ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, caseKey.Below(L"DoomedSibling")));
    ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, caseKey.Below(L"Kept")));
    // An empty key in a case means the Case key itself; otherwise its path is appended below it.
    const Text key = Text(kTestKeyText) + u"\\Case" + (c.key.empty() ? Text() : u"\\" + Text(c.key));
    Run(RunDeleteRegistry, u"Delete Registry", {c.target, key, c.value, c.wholeKey});
    EXPECT_EQ(RegistryListing(HKEY_CURRENT_USER, caseKey.Path()), Sorted(c.left));
  }
}

// An empty key names the root itself: deleting "it" would empty the whole
// root, so the command leaves it alone. Shown on the current configuration
// root, the one whose loss would harm nothing here.
TEST_F(RegistryCommands, DeleteNeverEmptiesAWholeRoot) {
  // Root 4 is the current configuration. A probe key placed there proves afterwards that the root
  // was not emptied.
  const TestRegistryKey probe(HKEY_CURRENT_CONFIG, L"QuorvexTest_RegistryRootProbe");
  ASSERT_TRUE(RegistryKeyExists(HKEY_CURRENT_CONFIG, probe.Path()));
  // Both an empty key and a lone backslash name the root.
  for (TextView key : {u"", u"\\"}) {
    Run(RunDeleteRegistry, u"Delete Registry", {u"4", key, u"", u"TRUE"});
    EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_CONFIG, probe.Path())) << TextToUtf8(key);
  }
}

// A key whose rules let nobody in: reading gives the failure values and
// lists nothing (a stale result is replaced), deleting does nothing.
TEST_F(RegistryCommands, KeysThatRefuseAccessGiveFailureValues) {
  const std::wstring locked = key_.Below(L"Locked");
  const Text lockedText = Text(kTestKeyText) + u"\\Locked";
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, locked, L"Value", L"x"));
  ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, locked + L"\\Child"));
  // Without the assertion on the next line, a registry that ignores access rules would make this
  // test pass for the wrong reason.
  ASSERT_TRUE(test_support::RestrictRegistryAccess(HKEY_CURRENT_USER, locked));
  ASSERT_EQ(test_support::OpenRegistryKeyStatus(HKEY_CURRENT_USER, locked, KEY_READ), ERROR_ACCESS_DENIED)
      << "the access rules are not enforced";

  Set(u"OUT", u"stale");
  EXPECT_EQ(ReadAndCheck(u"OUT", u"1", lockedText, u"Value"), std::make_pair(Text(), Text(u"NO$KEY")));
  for (TextView subKeys : {u"FALSE", u"TRUE"}) {
    Set(u"OUT", u"stale");
    Run(RunFindAllRegistry, u"Find All Registry", {u"OUT", u"1", lockedText, subKeys});
    EXPECT_EQ(Get(u"OUT"), u"") << TextToUtf8(subKeys);
  }
  Run(RunDeleteRegistry, u"Delete Registry", {u"1", lockedText, u"Value", u"FALSE"});
  Run(RunDeleteRegistry, u"Delete Registry", {u"1", lockedText, u"", u"TRUE"});
  // Access must be allowed again before listing the key, and before the fixture removes its tree.
  test_support::AllowRegistryAccess(HKEY_CURRENT_USER, locked);
  EXPECT_EQ(RegistryListing(HKEY_CURRENT_USER, locked), Sorted({":Value", "Child\\"}));
}

// A key whose rules allow only reading keeps its data unless
// NATIVE_OVERRIDE_PERMISSIONS is "TRUE": then the value goes and the rules
// come back, or the whole key goes. A key that lets nobody in is taken over
// the same way.
TEST_F(RegistryCommands, DeleteOverridesPermissionsWhenAsked) {
  // Runs every step twice: once with a key that may only be read, once with a key that lets nobody
  // in.
  for (const REGSAM allowed : {REGSAM{KEY_READ}, REGSAM{0}}) {
    SCOPED_TRACE(allowed == 0 ? "nobody may open the key" : "the key may only be read");
    const std::wstring locked = key_.Below(L"Locked");
    const Text lockedText = Text(kTestKeyText) + u"\\Locked";
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, locked, L"Value", L"x"));
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, locked, L"Other", L"y"));
    ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, locked + L"\\Child"));
    ASSERT_TRUE(test_support::RestrictRegistryAccess(HKEY_CURRENT_USER, locked, allowed));
    // The key must refuse writes, or the first deletes below would prove nothing.
    ASSERT_FALSE(Writable(locked));

    Set(u"NATIVE_OVERRIDE_PERMISSIONS", u"FALSE");
    Run(RunDeleteRegistry, u"Delete Registry", {u"1", lockedText, u"Value", u"FALSE"});
    Run(RunDeleteRegistry, u"Delete Registry", {u"1", lockedText, u"", u"TRUE"});
    // Access is allowed only long enough to list the key, then restricted again for the next step.
    test_support::AllowRegistryAccess(HKEY_CURRENT_USER, locked);
    EXPECT_EQ(RegistryListing(HKEY_CURRENT_USER, locked), Sorted({":Other", ":Value", "Child\\"}));
    ASSERT_TRUE(test_support::RestrictRegistryAccess(HKEY_CURRENT_USER, locked, allowed));

    Set(u"NATIVE_OVERRIDE_PERMISSIONS", u"TRUE");
    Run(RunDeleteRegistry, u"Delete Registry", {u"1", lockedText, u"Value", u"FALSE"});
    // After the forced delete of one value, the key refuses writes again, because its rules were
    // restored.
    EXPECT_FALSE(Writable(locked)) << "the key's rules are put back";
    test_support::AllowRegistryAccess(HKEY_CURRENT_USER, locked);
    EXPECT_EQ(RegistryListing(HKEY_CURRENT_USER, locked), Sorted({":Other", "Child\\"}));
    ASSERT_TRUE(test_support::RestrictRegistryAccess(HKEY_CURRENT_USER, locked, allowed));

    // With the override on, deleting the whole key removes it despite the rules.
    Run(RunDeleteRegistry, u"Delete Registry", {u"1", lockedText, u"", u"TRUE"});
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, locked));
    // The switch is left off so that later lines of the test start without the override.
    Set(u"NATIVE_OVERRIDE_PERMISSIONS", u"FALSE");
    test_support::RemoveRegistryTree(HKEY_CURRENT_USER, locked);
  }
}

}  // namespace
}  // namespace quorvex::testing
