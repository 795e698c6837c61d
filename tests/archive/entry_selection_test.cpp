// Entries select items by name, case-insensitively, with the folders an item
// lies in, and through wildcards; items below link items are found by their
// folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/entry_selection.h"

namespace archive_test {
namespace {

using quorvex::archive::EntrySelection;
using quorvex::archive::LinkFolders;

TEST(EntrySelection, SelectsItemsAndTheirFoldersAndTracksUnusedEntries) {
  const std::vector<std::wstring> items = {
      L"dir",                                     // 0
      L"dir\\a.txt",                              // 1
      L"DIR\\Sub\\b.bin",                         // 2
      L"dir2\\a.txt",                             // 3
      L"\u00FCn\u00EFc\u00F6d\u00E9.txt",          // 4
      L"top.txt",                                 // 5
  };
  struct Case {
    std::vector<std::wstring> entries;
    std::vector<size_t> selected;
    bool allUsed;
  };
  const Case cases[] = {
      // As the engine builds them: leading backslashes, two for a bare name.
      {{L"\\dir"}, {0, 1, 2}, true},
      {{L"\\\\DIR\\sub"}, {2}, true},
      {{L"dir/a.txt"}, {1}, true},
      {{L"dir\\"}, {0, 1, 2}, true},
      {{L"\\\\\u00DCN\u00CFC\u00D6D\u00C9.TXT"}, {4}, true},
      // Names that differ only in case are one entry.
      {{L"top.txt", L"TOP.TXT"}, {5}, true},
      // An item matched by its own name and by its folder uses both entries.
      {{L"dir\\a.txt", L"dir"}, {0, 1, 2}, true},
      {{L"di"}, {}, false},
      {{L"dir\\a.txt\\more"}, {}, false},
      {{L"dir\\*", L"top.txt"}, {1, 2, 5}, true},
      {{L"*.txt", L"nothing"}, {1, 3, 4, 5}, false},
      {{L"d?r2", L"dir\\a.txt"}, {1, 3}, true},
      // Every item listed by name, as a whole-archive extraction passes them.
      {items, {0, 1, 2, 3, 4, 5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.entries));
    EntrySelection selection(c.entries);
    EXPECT_FALSE(selection.empty());
    std::vector<size_t> selected;
    for (size_t i = 0; i < items.size(); ++i)
      if (selection.Select(items[i])) selected.push_back(i);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(selection.AllUsed(), c.allUsed);
  }
  EXPECT_TRUE(EntrySelection({L"", L"\\", L"/"}).empty());
}

TEST(EntrySelection, LinkFoldersCoverWhatLiesBelowThem) {
  LinkFolders links;
  EXPECT_FALSE(links.ContainsFolderOf(L"link\\x"));
  links.Add(L"Link");
  links.Add(L"a\\b");
  struct Case {
    const wchar_t* relative;
    bool below;
  };
  const Case cases[] = {
      {L"link\\x", true},  {L"LINK\\x\\y", true},   {L"A\\B\\c", true},   {L"a\\b\\c\\d", true},
      {L"link", false},    {L"a\\b", false},        {L"linked\\x", false}, {L"a\\bc\\d", false},
      {L"x\\link\\y", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(links.ContainsFolderOf(c.relative), c.below) << testing::PrintToString(std::wstring(c.relative));
}

}  // namespace
}  // namespace archive_test
