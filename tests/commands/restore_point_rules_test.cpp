#include "commands/restore_point_rules.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

TEST(RestorePointRules, TypesAndStatusTexts) {
  const std::pair<int32_t, std::optional<uint32_t>> types[] = {{0, 0u}, {1, 12u}, {2, 1u}, {3, 10u}, {4, std::nullopt}};
  for (const auto& [number, type] : types) EXPECT_EQ(RestorePointType(number), type) << number;
  const std::pair<uint32_t, TextView> statuses[] = {{0, u""},           {10, u"SAFEMODE"}, {13, u"SEQUENCE"},
                                                    {80, u"FILERENAME"}, {112, u"DISKFULL"}, {1058, u"DISABLED"},
                                                    {1359, u"INTERNAL"}, {1460, u"TIMEOUT"}, {5, u"UNKNOWN"}};
  for (const auto& [status, text] : statuses) EXPECT_EQ(RestorePointStatusText(status), text) << status;
}

// A double-byte code page as the cut sees it: characters above 0x7F take
// two bytes, a surrogate pair four.
size_t DoubleByteLength(TextView text) {
  size_t bytes = 0;
  for (char16_t unit : text) bytes += unit < 0x80 ? 1 : 2;
  return bytes;
}

TEST(RestorePointRules, TheDescriptionIsCutBetweenCharactersToFitWithItsTerminator) {
  const Text ascii(70, u'a');
  const Text wide(40, u'\u3042');
  const Text emoji = Text(62, u'a') + u"\U0001F600" + u"b";
  struct Case {
    Text description;
    Text cut;
  };
  const Case cases[] = {
      {u"Installing Example", u"Installing Example"},
      {ascii, Text(63, u'a')},             // 63 bytes and the terminator
      {Text(63, u'a'), Text(63, u'a')},
      {wide, Text(31, u'\u3042')},         // 62 bytes: a 32nd character would need 64
      {emoji, Text(62, u'a')},             // the pair is not split
      {u"", u""},
  };
  for (const Case& c : cases) {
    const Text cut = CutToEncodedCapacity(c.description, kRestorePointDescriptionBytes, DoubleByteLength);
    EXPECT_EQ(cut, c.cut) << TextToUtf8(c.description);
    EXPECT_LT(DoubleByteLength(cut), kRestorePointDescriptionBytes);
  }
}

}  // namespace
}  // namespace quorvex
