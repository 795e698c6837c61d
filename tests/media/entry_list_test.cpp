#include "media/entry_list.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

TEST(EntryList, BuildsItemStringsFromPaths) {
  struct Case {
    const char16_t* path;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"C:\\data\\sub\\file.txt", u"C:\\data\\sub\\file.txt"},  // absolute: unchanged
      {u"\\\\server\\share\\file.txt", u"\\\\server\\share\\file.txt"},
      {u"C:\\data\\sub\\", u"C:\\data\\sub\\"},
      {u"C:\\file.txt", u"C:\\file.txt"},  // a file in a root keeps its single backslash
      {u"sub\\file.txt", u"\\sub\\file.txt"},
      {u"file.txt", u"\\\\file.txt"},
      {u"C:\\data\\*.*", u"C:\\data\\*"},
      {u"sub\\*.*", u"\\sub\\*"},
      {u"C:\\a\\*.*\\x\\*.*", u"C:\\a\\*\\x\\*.*"},  // only the first "*.*"
  };
  for (const Case& test : cases) {
    EXPECT_EQ(BuildEntryString(test.path), Text(test.expected)) << TextToUtf8(test.path);
  }
}

TEST(EntryList, RemovesDuplicatesKeepingTheLastOccurrence) {
  struct Case {
    std::vector<Text> entries;
    std::vector<Text> expected;
    bool removed;
  };
  const Case cases[] = {
      {{}, {}, false},
      // Nothing removed: order and letter case stay as given.
      {{u"C:\\B.txt", u"C:\\a.txt"}, {u"C:\\B.txt", u"C:\\a.txt"}, false},
      // Something removed: the rest in lower case and reverse order.
      {{u"C:\\A.txt", u"C:\\B.txt", u"c:\\a.TXT"}, {u"c:\\a.txt", u"c:\\b.txt"}, true},
      {{u"X", u"Y", u"Z", u"y"}, {u"y", u"z", u"x"}, true},
      {{u"Same", u"SAME", u"same"}, {u"same"}, true},
  };
  for (const Case& test : cases) {
    std::vector<Text> entries = test.entries;
    EXPECT_EQ(RemoveDuplicateEntries(entries), test.removed);
    EXPECT_EQ(entries, test.expected);
  }
}

}  // namespace
}  // namespace quorvex
