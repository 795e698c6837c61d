// The portable rules of the executors: missing folders and keys, registry
// texts, value arithmetic and the comma-list edits of INI values.
#include "native/executor_text.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvex::testing {
namespace {

TEST(ExecutorText, MissingFoldersAreListedDeepestFirstUpToTheFirstThatExists) {
  const std::set<Text> existing = {u"C:\\A", u"\\\\server\\share\\x"};
  auto exists = [&](const Text& path) { return existing.count(path) > 0; };
  // The trailing backslash is dropped, and the list stops at C:\A because it exists.
  EXPECT_EQ(MissingFolders(u"C:\\A\\B\\C\\", exists), (std::vector<Text>{u"C:\\A\\B\\C", u"C:\\A\\B"}));
  EXPECT_EQ(MissingFolders(u"C:\\A", exists), std::vector<Text>{});
  // The drive root and a share are never listed.
  EXPECT_EQ(MissingFolders(u"D:\\New", exists), std::vector<Text>{u"D:\\New"});
  // \\other\share is not in the set, yet it is never listed, because it is a share.
  EXPECT_EQ(MissingFolders(u"\\\\other\\share\\dir", exists), std::vector<Text>{u"\\\\other\\share\\dir"});
}

TEST(ExecutorText, MissingKeysStopAtTheFirstKeyThatExists) {
  auto exists = [](const Text& key) { return key == u"Software"; };
  EXPECT_EQ(MissingKeys(u"Software\\Vendor\\Product", exists),
            (std::vector<Text>{u"Software\\Vendor\\Product", u"Software\\Vendor"}));
  // A leading backslash is dropped before the key is split.
  EXPECT_EQ(MissingKeys(u"\\New\\Key", exists), (std::vector<Text>{u"New\\Key", u"New"}));
}

TEST(ExecutorText, RegistryStepTextAddsBackslashesOnlyWhereMissing) {
  EXPECT_EQ(RegistryStepText(u"HKEY_CURRENT_USER", u"Software\\X", u"Name", u"data"),
            u"HKEY_CURRENT_USER\\Software\\X\\Name\\data");
  // An empty value name adds no part and no doubled backslash.
  EXPECT_EQ(RegistryStepText(u"HKEY_CURRENT_USER", u"Software\\X\\", u"", u"data"),
            u"HKEY_CURRENT_USER\\Software\\X\\data");
}

TEST(ExecutorText, HexPairsStopAtTheFirstPairThatIsNotHexadecimal) {
  EXPECT_EQ(HexPairsToBytes(u"0A1B"), (std::vector<uint8_t>{0x0A, 0x1B}));
  // A trailing odd digit is dropped: "ff00a" yields two bytes.
  EXPECT_EQ(HexPairsToBytes(u"ff00a"), (std::vector<uint8_t>{0xFF, 0x00}));
  // Parsing stops at "zz", so the "02" after it is never read.
  EXPECT_EQ(HexPairsToBytes(u"01zz02"), (std::vector<uint8_t>{0x01}));
  EXPECT_TRUE(HexPairsToBytes(u"").empty());
}

TEST(ExecutorText, MultiStringsRoundTripWithoutTheirClosingEmptyItems) {
  const std::vector<Text> items = {u"one", u"", u"three"};
  // The empty middle item survives the round trip; only the closing empty items are dropped.
  EXPECT_EQ(MultiStringItems(MultiStringBytes(items)), items);
  EXPECT_TRUE(MultiStringItems(MultiStringBytes({})).empty());
  EXPECT_EQ(StringOfValueBytes(StringValueBytes(u"text")), u"text");
}

TEST(ExecutorText, RemovingAnItemFromACommaList) {
  struct Case {
    Text text;
    Text item;
    std::optional<Text> result;
  };
  // Items match without regard to case and surrounding blanks; nullopt means nothing matched, and
  // an empty item never matches.
  const Case cases[] = {
      {u"a, b, c", u"b", u"a, c"},
      {u"a, b, c", u"c", u"a, b"},
      {u"a,b,c", u"A", u"b,c"},
      {u"a", u"a", u""},
      {u"  a ", u"a", u""},
      {u"a, b", u"x", std::nullopt},
      // Only whole items go: "b" is not cut out of "ab".
      {u"ab, b", u"b", u"ab"},
      {u"ab, c", u"b", std::nullopt},
      {u"a, b", u"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.text + u" - " + c.item));
    EXPECT_EQ(RemoveListItem(c.text, c.item), c.result);
  }
}

TEST(ExecutorText, EnvironmentTextsAreJoinedWithoutSeparator) {
  EXPECT_EQ(CombinedEnvironmentText(u"C:\\A", u";C:\\B", 1), u"C:\\A;C:\\B");
  EXPECT_EQ(CombinedEnvironmentText(u"C:\\A", u";C:\\B", 0), u";C:\\BC:\\A");
  EXPECT_EQ(CombinedEnvironmentText(u"C:\\A", u"C:\\B", 2), u"C:\\B");
  // Removal takes out the added text exactly, separator included.
  EXPECT_EQ(EnvironmentWithout(u"C:\\A;C:\\B", u";C:\\B"), u"C:\\A");
  // nullopt when the added text is not in the value, and when the value is empty.
  EXPECT_EQ(EnvironmentWithout(u"C:\\A", u";C:\\B"), std::nullopt);
  EXPECT_EQ(EnvironmentWithout(u"", u"x"), std::nullopt);
}

}  // namespace
}  // namespace quorvex::testing
