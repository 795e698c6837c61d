// The identity file of an engine cache folder and the registration values
// built from it: which files are accepted, which names may ever be deleted,
// the version numbers and the uninstall entries' values.
#include <gtest/gtest.h>

#include "native/instance_identity.h"
#include "native/uninstall_entry.h"

namespace quorvex::testing {
namespace {

// Two braced GUIDs in upper case; the parser also accepts lower-case hex digits.
constexpr char kProduct[] = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
constexpr char kRevision[] = "{11111111-2222-3333-4444-555555555555}";

// Joins three lines with CRLF and no line break after the last, the plain form of an identity
// file.
std::string Lines(std::string_view first, std::string_view second, std::string_view third) {
  return std::string(first) + "\r\n" + std::string(second) + "\r\n" + std::string(third);
}

TEST(InstanceIdentity, AcceptsOnlyTwoBracedGuidsAndATitleThatNamesOneKey) {
  struct Case {
    const char* name;
    std::string bytes;
    bool accepted;
  };
  // Accepted files may have a byte-order mark, LF or CR line ends, and trailing empty lines.
  // Anything that could name another folder or key is refused, such as a revision code with a path
  // or a title of "..".
  const Case cases[] = {
      {"plain", Lines(kProduct, kRevision, "Sample Product"), true},
      {"byte-order mark and LF", "\xEF\xBB\xBF" + std::string(kProduct) + "\n" + kRevision + "\nSample\n", true},
      {"CR line ends and trailing empty lines", std::string(kProduct) + "\r" + kRevision + "\rSample\r\r\n", true},
      {"lower-case hex digits", Lines("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", kRevision, "Sample"), true},
      {"empty revision code", Lines(kProduct, "", "Sample"), false},
      {"revision code climbing out of the cache root", Lines(kProduct, "..\\..\\Windows", "Sample"), false},
      {"revision code without braces", Lines(kProduct, "11111111-2222-3333-4444-555555555555", "Sample"), false},
      {"revision code with a path behind it", Lines(kProduct, std::string(kRevision) + "\\x", "Sample"), false},
      {"product code not hexadecimal", Lines("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FZ}", kRevision, "S"), false},
      {"empty title", Lines(kProduct, kRevision, ""), false},
      {"title naming a deeper key", Lines(kProduct, kRevision, "A\\B"), false},
      {"title that is the parent key", Lines(kProduct, kRevision, ".."), false},
      {"title with a control character", Lines(kProduct, kRevision, std::string("A\0B", 3)), false},
      {"two lines only", std::string(kProduct) + "\r\n" + kRevision + "\r\n", false},
      {"a fourth line", Lines(kProduct, kRevision, "Sample") + "\r\nmore", false},
      {"not UTF-8", Lines(kProduct, kRevision, "Sample\xFF"), false},
      {"empty file", "", false},
  };
  // In every row the identity is present exactly when the error text is empty.
  for (const Case& c : cases) {
    const InstanceIdentityParse parse = ParseInstanceIdentity(c.bytes);
    EXPECT_EQ(parse.identity.has_value(), c.accepted) << c.name << ": " << parse.error;
    EXPECT_EQ(parse.error.empty(), c.accepted) << c.name;
  }
}

TEST(InstanceIdentity, ComposedFileReadsBackToTheSameIdentity) {
  const InstanceIdentity identity{AsciiText(kProduct), AsciiText(kRevision), u"Produkt \u00C4 \u6F22"};
  // Composing and then parsing must give back all three fields, including a title outside ASCII.
  const InstanceIdentityParse parse = ParseInstanceIdentity(ComposeInstanceIdentity(identity));
  ASSERT_TRUE(parse.identity) << parse.error;
  EXPECT_EQ(*parse.identity, identity);
}

TEST(InstanceIdentity, OnlyASingleEntryNameMayBeDeletedBelowARoot) {
  // A name passes only as one non-empty component that is not "." or "..". It may contain no
  // separator of either kind and no drive colon, may not end in a dot or space, and 256 characters
  // is already too long.
  const std::pair<TextView, bool> cases[] = {
      {u"{11111111-2222-3333-4444-555555555555}", true}, {u"Sample Product 2.0", true}, {u"", false},
      {u".", false}, {u"..", false}, {u"a\\b", false}, {u"a/b", false}, {u"C:", false}, {u"name.", false},
      {u"name ", false}, {Text(256, u'x'), false},
  };
  for (const auto& [name, single] : cases) EXPECT_EQ(IsSingleEntryName(name), single) << TextToUtf8(name);
}

TEST(UninstallEntry, VersionNumbersComeFromTheFirstTwoParts) {
  // Only the first two dot-separated parts count. A part that is missing, not a number, or too
  // large becomes 0, so "3.x" gives 3 and 0 and "99999999999.1" gives 0 and 1.
  const std::pair<TextView, VersionNumbers> cases[] = {
      {u"1.2.3.4", {1, 2}}, {u"1.2.3", {1, 2}}, {u"7", {7, 0}},        {u"", {0, 0}},
      {u"5.", {5, 0}},      {u"3.x", {3, 0}},   {u"beta.4.1", {0, 4}}, {u"99999999999.1", {0, 1}},
  };
  for (const auto& [version, expected] : cases) EXPECT_EQ(ParseVersionNumbers(version), expected) << TextToUtf8(version);
}

TEST(UninstallEntry, ValuesNameTheCachedSetupQuotedAndTheInstalledSize) {
  UninstallEntryFacts facts;
  facts.cacheFolder = u"C:\\Program Data\\{R}\\";
  facts.executableName = u"setup.exe";
  facts.title = u"Sample";
  facts.publisher = u"Pub";
  facts.version = u"2.5.1";
  facts.installLocation = u"C:\\Program Files\\Sample\\";
  facts.installedBytes = 1025;
  const std::vector<RegistrationValue> values = UninstallEntryValues(facts);
  // A missing value is reported as a failure but still returns an empty RegistrationValue, so the
  // remaining checks run.
  auto find = [&](TextView name) {
    for (const RegistrationValue& value : values) {
      if (value.name == name) return value;
    }
    ADD_FAILURE() << "no value " << TextToUtf8(name);
    return RegistrationValue{};
  };
  // The uninstall command quotes the cached setup path, which holds a space, and adds REMOVE=TRUE
  // MODIFY=FALSE. ModifyPath is the same path, unquoted and without switches.
  EXPECT_EQ(find(u"UninstallString").text, u"\"C:\\Program Data\\{R}\\setup.exe\" REMOVE=TRUE MODIFY=FALSE");
  EXPECT_EQ(find(u"ModifyPath").text, u"C:\\Program Data\\{R}\\setup.exe");
  EXPECT_EQ(find(u"DisplayName").text, u"Sample");
  EXPECT_EQ(find(u"InstallLocation").text, facts.installLocation);
  // VersionMajor and VersionMinor are the first two parts of "2.5.1".
  EXPECT_EQ(find(u"VersionMajor").number, 2u);
  EXPECT_EQ(find(u"VersionMinor").number, 5u);
  EXPECT_EQ(find(u"EstimatedSize").number, 2u);  // 1025 bytes take two KiB
  EXPECT_TRUE(find(u"NoRepair").isNumber);
  // Given the folder and a name without an extension, ProductCodeUninstallString appends ".exe"
  // and quotes the path, adding no switches.
  EXPECT_EQ(ProductCodeUninstallString(facts.cacheFolder, u"setup"), u"\"C:\\Program Data\\{R}\\setup.exe\"");
}

}  // namespace
}  // namespace quorvex::testing
