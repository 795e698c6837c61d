/*
 * Tests the conversion of raw registry value data to display text, the splitting of a target text
 * at its first bar, the parsing of root numbers, and the rules for when a remote computer name
 * applies. Each test is table-driven, and each case carries a label or its input text, which is
 * streamed into the failure message so a failing row can be identified.
 */
#include "commands/registry_value_text.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

#include "command_test_support.h"
#include "commands/registry_target.h"

namespace quorvex::testing {
namespace {

// Each int is truncated to its low 8 bits, so hex literals such as 0xFF and character literals can
// be mixed in one list.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> bytes;
  for (int value : values) bytes.push_back(static_cast<uint8_t>(value));
  return bytes;
}

// Little-endian UTF-16 bytes of text (which may hold zeros).
std::vector<uint8_t> Utf16(TextView text) {
  std::vector<uint8_t> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

using Type = RegistryValueType;

// Each row is checked twice: once for its text, and once to confirm that RegistryValueReadable is
// true exactly when that text is not kUnknownTypeMarker.
TEST(RegistryValueText, EveryTypeAndMalformedData) {
  struct Case {
    const char* what;
    Type type;
    std::vector<uint8_t> data;
    TextView expected;
  };
  // Strings with zeros inside are built from u16string_view with an explicit length, because a
  // plain literal would end at its first zero. In the odd-byte row, 'a',0 forms one unit and the
  // lone 'b' is dropped. DWORDs must be exactly 4 bytes and read little-endian as signed, so 2A 01
  // 00 00 gives 0x012A = 298 and FF FF FF FF gives -1.
  const Case cases[] = {
      {"string", Type::String, Utf16(std::u16string_view(u"C:\\App\0", 7)), u"C:\\App"},
      {"string without terminator", Type::String, Utf16(u"abc"), u"abc"},
      {"string with an odd trailing byte", Type::String, Bytes({'a', 0, 'b'}), u"a"},
      {"string ends at its first zero", Type::String, Utf16(std::u16string_view(u"ab\0cd\0", 6)), u"ab"},
      {"empty string", Type::String, {}, u""},
      {"expandable string is not expanded", Type::ExpandString, Utf16(std::u16string_view(u"%TEMP%\\x\0", 9)),
       u"%TEMP%\\x"},
      {"non-ASCII string", Type::String, Utf16(std::u16string_view(u"\u00e9\u4e2d\0", 3)), u"\u00e9\u4e2d"},
      {"DWORD all bits set", Type::Dword, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), u"-1"},
      {"DWORD little-endian", Type::Dword, Bytes({0x2A, 0x01, 0, 0}), u"298"},
      {"DWORD lowest", Type::Dword, Bytes({0, 0, 0, 0x80}), u"-2147483648"},
      {"DWORD too short", Type::Dword, Bytes({1, 0}), kUnknownTypeMarker},
      {"DWORD too long", Type::Dword, Bytes({1, 0, 0, 0, 0}), kUnknownTypeMarker},
      {"binary", Type::Binary, Bytes({0x01, 0xAB, 0x00}), u"01AB00"},
      {"empty binary", Type::Binary, {}, u""},
      {"string list", Type::MultiString, Utf16(std::u16string_view(u"a\0b\0\0", 5)), u"a$NEWLINE$b"},
      {"string list without final zeros", Type::MultiString, Utf16(std::u16string_view(u"a\0bc", 4)),
       u"a$NEWLINE$bc"},
      {"empty string list", Type::MultiString, Utf16(std::u16string_view(u"\0", 1)), u""},
      {"string list with no data", Type::MultiString, {}, u""},
      {"QWORD", Type::Qword, Bytes({1, 0, 0, 0, 0, 0, 0, 0}), kUnknownTypeMarker},
      {"none", Type::None, {}, kUnknownTypeMarker},
      {"big-endian DWORD", Type::DwordBigEndian, Bytes({0, 0, 0, 1}), kUnknownTypeMarker},
      {"link", Type::Link, Utf16(u"x"), kUnknownTypeMarker},
  };
  for (const Case& c : cases) {
    // The type goes in as a raw uint32_t, not as the enum.
    EXPECT_EQ(RegistryValueText(static_cast<uint32_t>(c.type), c.data), c.expected) << c.what;
    EXPECT_EQ(RegistryValueReadable(static_cast<uint32_t>(c.type), c.data), c.expected != kUnknownTypeMarker)
        << c.what;
  }
  // 0x7FFF matches no enumerator, and such a type number also yields the marker.
  EXPECT_EQ(RegistryValueText(0x7FFF, Bytes({1})), kUnknownTypeMarker);
}

// Only the first bar splits the text, so "2|a|b" keeps "a|b" as the computer. Either side may be
// empty.
TEST(RegistryTarget, SplitsAtTheFirstBar) {
  struct Case {
    TextView text, first, computer;
  };
  for (const Case& c : {Case{u"RESULT", u"RESULT", u""}, Case{u"RESULT|server", u"RESULT", u"server"},
                        Case{u"2|a|b", u"2", u"a|b"}, Case{u"|server", u"", u"server"}, Case{u"", u"", u""}}) {
    const RegistryTarget target = SplitRegistryTarget(c.text);
    EXPECT_EQ(target.first, c.first) << TextToUtf8(c.text);
    EXPECT_EQ(target.computer, c.computer) << TextToUtf8(c.text);
  }
}

// Only the texts "0" to "4" map to a root. An out-of-range number, a negative number, empty text,
// a key name, or a number too large for 32 bits all give nullopt.
TEST(RegistryTarget, RootNumbers) {
  const std::pair<TextView, std::optional<RegistryRoot>> cases[] = {
      {u"0", RegistryRoot::ClassesRoot}, {u"1", RegistryRoot::CurrentUser},  {u"2", RegistryRoot::LocalMachine},
      {u"3", RegistryRoot::Users},       {u"4", RegistryRoot::CurrentConfig}, {u"5", std::nullopt},
      {u"-1", std::nullopt},             {u"", std::nullopt},                 {u"HKLM", std::nullopt},
      {u"99999999999", std::nullopt},
  };
  for (const auto& [text, root] : cases) EXPECT_EQ(ParseRegistryRoot(text), root) << TextToUtf8(text);
}

class RegistryComputer : public CommandTest {};

// Only the exact root texts "2" and "3" take a computer; the name is
// expanded and gets the "\\" prefix once.
TEST_F(RegistryComputer, UsedOnlyForLocalMachineAndUsers) {
  // HOST is set so the $HOST$ case can show the computer name being expanded before the prefix is
  // added.
  Set(u"HOST", u"build01");
  struct Case {
    TextView root, computer, expected;
  };
  // A name that already starts with "\\" is not prefixed again, and an empty name stays empty. Any
  // root text other than exactly "2" or "3" drops the computer, including "02" and "+2".
  for (const Case& c : {Case{u"2", u"server", u"\\\\server"}, Case{u"3", u"\\\\server", u"\\\\server"},
                        Case{u"2", u"$HOST$", u"\\\\build01"}, Case{u"2", u"", u""}, Case{u"1", u"server", u""},
                        Case{u"0", u"server", u""}, Case{u"4", u"server", u""}, Case{u"02", u"server", u""},
                        Case{u"+2", u"server", u""}}) {
    EXPECT_EQ(RemoteComputerName(c.root, c.computer), c.expected) << TextToUtf8(c.root) << " " << TextToUtf8(c.computer);
  }
  // "02" still selects the local machine, on this computer.
  const std::optional<RegistryKeyPath> path = RegistryKeyPathOf(u"02", u"server", u"\\Software\\Quorvex");
  // ASSERT stops the test here, so the dereferences below never run on an empty optional.
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->root, RegistryRoot::LocalMachine);
  EXPECT_EQ(path->computer, u"");
  // The key's leading backslash is removed.
  EXPECT_EQ(path->key, u"Software\\Quorvex");
  // An invalid root number makes the whole path empty.
  EXPECT_FALSE(RegistryKeyPathOf(u"9", u"", u"Software").has_value());
}

}  // namespace
}  // namespace quorvex::testing
