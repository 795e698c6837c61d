// The machine snapshot against the real registry and file system: what it
// captures of each kind of item, that every kind of change shows as added,
// removed or changed at the right place and nothing else does, and the
// readable difference a failing test prints.
#include "tests/support/machine_snapshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/wide_text.h"
#include "tests/support/registry_test_key.h"
#include "tests/support/temporary_folder.h"

namespace quorvex::test_support {
namespace {

// A key under HKLM\Software, captured in both views by Machine.
constexpr wchar_t kKeyPath[] = L"Software\\QuorvexTest_MachineSnapshot";

std::string Utf8(const std::wstring& text) { return TextToUtf8(FromWide(text)); }

// CREATE_ALWAYS replaces any earlier content. The ASSERTs leave only this helper, not the calling
// test. The handle is closed before the write is checked, so a failed write does not keep it open.
void WriteFile(const std::wstring& path, std::string_view bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << Utf8(path);
  DWORD written = 0;
  const BOOL wrote = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_TRUE(wrote && written == bytes.size()) << Utf8(path);
}

// Each int is narrowed to one byte.
std::vector<BYTE> Bytes(std::initializer_list<int> values) { return std::vector<BYTE>(values.begin(), values.end()); }

// Takes every unit in the view, zeros included: std::wstring(L"x", 2) gives "x" and its zero, 4
// bytes in all.
std::vector<BYTE> WideBytes(std::wstring_view text) {
  const auto* begin = reinterpret_cast<const BYTE*>(text.data());
  return std::vector<BYTE>(begin, begin + text.size() * sizeof(wchar_t));
}

// A registry key in HKLM (both views captured) and a folder, filled with
// one item of each kind; locations in expectations are written relative to
// them: "64:Sub\", "32:Sub\:Name", "dir:file.txt".
class Machine {
 public:
  // The scope covers both views of the key and the whole folder; folder_ exists before scope_
  // reads its path, by member order.
  Machine() : key_(HKEY_LOCAL_MACHINE, kKeyPath, KEY_WOW64_64KEY), folder_(L"qvx-snapshot") {
    scope_.AddRegistryTree(HKEY_LOCAL_MACHINE, kKeyPath, RegistryViews::Both).AddFolderTree(folder_.Path());
  }

  // The 64-bit view gets Text, Number, Long (100 bytes, past the 32 shown), Sub with a default
  // value, and Sub\Empty. The 32-bit view gets its own Text, so the two views can be told apart.
  void Fill() {
    EXPECT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, kKeyPath, L"Text", L"old", REG_SZ, KEY_WOW64_64KEY));
    EXPECT_TRUE(SetRegistryDword(HKEY_LOCAL_MACHINE, kKeyPath, L"Number", 42, KEY_WOW64_64KEY));
    EXPECT_TRUE(SetRegistryValue(HKEY_LOCAL_MACHINE, kKeyPath, L"Long", REG_BINARY, std::vector<BYTE>(100, 7),
                                 KEY_WOW64_64KEY));
    EXPECT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, key_.Below(L"Sub"), L"", L"default", REG_SZ, KEY_WOW64_64KEY));
    EXPECT_TRUE(CreateRegistryKey(HKEY_LOCAL_MACHINE, key_.Below(L"Sub\\Empty"), KEY_WOW64_64KEY));
    EXPECT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, kKeyPath, L"Text", L"thirty-two", REG_SZ, KEY_WOW64_32KEY));
    // The folder gets a 5-byte file, a folder with an empty sub-folder, and a 3-byte file holding
    // zero bytes.
    WriteFile(File(L"file.txt"), "hello");
    EXPECT_TRUE(CreateDirectoryW(File(L"sub").c_str(), nullptr));
    EXPECT_TRUE(CreateDirectoryW(File(L"sub\\empty").c_str(), nullptr));
    WriteFile(File(L"sub\\inner.bin"), std::string("\0\1\2", 3));
  }

  MachineSnapshot Capture() const { return MachineSnapshot::Capture(scope_); }
  std::wstring File(std::wstring_view name) const { return folder_ / name; }

  // "64:" and "32:" stand for the key in each view, "dir:" for the folder.
  std::string Location(const std::string& shortName) const {
    const std::string key = Utf8(kKeyPath) + "\\";
    // For example "64:Sub\:" becomes "HKLM(64)\Software\QuorvexTest_MachineSnapshot\Sub\:".
    if (shortName.rfind("64:", 0) == 0) return "HKLM(64)\\" + key + shortName.substr(3);
    if (shortName.rfind("32:", 0) == 0) return "HKLM(32)\\" + key + shortName.substr(3);
    // Any other name is taken as "dir:" and loses its first four characters.
    return Utf8(folder_.Path()) + "\\" + shortName.substr(4);
  }

 private:
  TestRegistryKey key_;
  TemporaryFolder folder_;
  SnapshotScope scope_;
};

// Order is kept, and Compare yields locations sorted. Expected lists must follow that order:
// "64:Sub\" before "64:Sub\:" before "64:Sub\Empty\", because ':' sorts before 'E'.
std::vector<std::string> LocationsOf(const std::vector<SnapshotChange>& changes) {
  std::vector<std::string> locations;
  for (const SnapshotChange& change : changes) locations.push_back(change.location);
  return locations;
}

TEST(MachineSnapshot, CapturesEveryItemWithWhatIsCompared) {
  Machine machine;
  machine.Fill();
  // The items added here cover each readable form and each fallback to bytes: a list, a line
  // break, an odd byte count, a short number, a 64-bit number, empty data, and a locked key.
  ASSERT_TRUE(SetRegistryValue(HKEY_LOCAL_MACHINE, kKeyPath, L"Mixed", REG_MULTI_SZ,
                               WideBytes(std::wstring(L"a\0b c\0\0", 7)), KEY_WOW64_64KEY));
  ASSERT_TRUE(SetRegistryValue(HKEY_LOCAL_MACHINE, kKeyPath, L"LineBreak", REG_SZ, WideBytes(std::wstring(L"a\nb\0", 4)),
                               KEY_WOW64_64KEY));
  ASSERT_TRUE(SetRegistryValue(HKEY_LOCAL_MACHINE, kKeyPath, L"OddText", REG_SZ, Bytes({'a', 0, 0}), KEY_WOW64_64KEY));
  ASSERT_TRUE(SetRegistryValue(HKEY_LOCAL_MACHINE, kKeyPath, L"ShortNumber", REG_DWORD, Bytes({1, 2}), KEY_WOW64_64KEY));
  ASSERT_TRUE(SetRegistryValue(HKEY_LOCAL_MACHINE, kKeyPath, L"Quad", REG_QWORD, Bytes({1, 0, 0, 0, 0, 0, 0, 0}),
                               KEY_WOW64_64KEY));
  ASSERT_TRUE(SetRegistryValue(HKEY_LOCAL_MACHINE, kKeyPath, L"None", REG_NONE, {}, KEY_WOW64_64KEY));
  ASSERT_TRUE(CreateRegistryKey(HKEY_LOCAL_MACHINE, std::wstring(kKeyPath) + L"\\Locked", KEY_WOW64_64KEY));
  // The key is expected below as unreadable with error 5.
  ASSERT_TRUE(RestrictRegistryAccess(HKEY_LOCAL_MACHINE, std::wstring(kKeyPath) + L"\\Locked", 0, KEY_WOW64_64KEY));
  ASSERT_TRUE(SetFileAttributesW(machine.File(L"file.txt").c_str(), FILE_ATTRIBUTE_READONLY));

  const MachineSnapshot snapshot = machine.Capture();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"64:", "key"},
      {"64:Sub\\", "key"},
      {"64:Sub\\Empty\\", "key"},
      {"64:Sub\\:", "REG_SZ \"default\""},
      {"64::Text", "REG_SZ \"old\""},
      {"64::Number", "REG_DWORD 42 (0x0000002a)"},
      {"64::Quad", "REG_QWORD 1 (0x0000000000000001)"},
      {"64::Mixed", "REG_MULTI_SZ [\"a\", \"b c\"]"},
      {"64::None", "REG_NONE bytes"},
      // Data with no single text form, or of the wrong size, shows its bytes.
      {"64::LineBreak", "REG_SZ bytes 61 00 0a 00 62 00 00 00"},
      {"64::ShortNumber", "REG_DWORD bytes 01 02"},
      {"64:Locked\\", "key, unreadable (error 5)"},
      {"32:", "key"},
      {"32::Text", "REG_SZ \"thirty-two\""},
      {"dir:", "folder D"},
      {"dir:sub\\", "folder D"},
      {"dir:sub\\empty\\", "folder D"},
      {"dir:file.txt",
       "file RA, 5 bytes, sha256 2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824"},
  };
  // Only the listed locations are checked; other items may exist, and Long and OddText are checked
  // after the loop.
  for (const auto& [shortName, description] : expected) {
    const auto item = snapshot.Items().find(machine.Location(shortName));
    ASSERT_NE(item, snapshot.Items().end()) << shortName;
    EXPECT_EQ(item->second, description) << shortName;
  }
  // Text of an odd number of bytes (the system may pad it, never to a whole
  // text form).
  EXPECT_EQ(snapshot.Items().at(machine.Location("64::OddText")).rfind("REG_SZ bytes 61 00 00", 0), 0u);
  // Long data shows its start and a hash of all of it.
  EXPECT_EQ(snapshot.Items().at(machine.Location("64::Long")).rfind("REG_BINARY bytes 07 07", 0), 0u);
  // 100 is the full size of Long, not the 32 bytes shown.
  EXPECT_NE(snapshot.Items().at(machine.Location("64::Long")).find("(100 bytes, sha256 "), std::string::npos);

  // Clears the read-only attribute set above.
  SetFileAttributesW(machine.File(L"file.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The same unchanged machine, captured twice, must match by all three means: the assertion,
// Compare, and the defaulted ==.
TEST(MachineSnapshot, IdenticalTreesCompareEqual) {
  Machine machine;
  machine.Fill();
  const MachineSnapshot before = machine.Capture();
  const MachineSnapshot after = machine.Capture();
  EXPECT_TRUE(SameMachineState(before, after));
  EXPECT_TRUE(Compare(before, after).Empty());
  EXPECT_EQ(before, after);
}

// Each change is made on a freshly filled machine; its difference must
// name exactly the locations given.
TEST(MachineSnapshot, EveryKindOfChangeIsSeenAtItsPlace) {
  struct Case {
    const char* name;
    std::function<void(const Machine&)> change;
    std::vector<std::string> added, removed, changed;
  };
  // Full path of Sub, for the cases that change it directly.
  const std::wstring sub = std::wstring(kKeyPath) + L"\\Sub";
  // Writes in the 64-bit view only.
  const auto hklm64 = [](const std::wstring& path, const wchar_t* name, DWORD type, std::vector<BYTE> data) {
    EXPECT_TRUE(SetRegistryValue(HKEY_LOCAL_MACHINE, path, name, type, data, KEY_WOW64_64KEY));
  };
  // The type change writes "old" with its zero, the same bytes as Fill's REG_SZ, so only the type
  // name differs. The binary number is likewise the same four bytes as Fill's 42.
  const std::vector<Case> cases = {
      {"an empty key added",
       [&](const Machine&) { EXPECT_TRUE(CreateRegistryKey(HKEY_LOCAL_MACHINE, sub + L"\\New", KEY_WOW64_64KEY)); },
       {"64:Sub\\New\\"}, {}, {}},
      {"an empty key removed",
       [&](const Machine&) { RemoveRegistryTree(HKEY_LOCAL_MACHINE, sub + L"\\Empty", KEY_WOW64_64KEY); },
       {}, {"64:Sub\\Empty\\"}, {}},
      {"a key removed with its value and sub-key",
       [&](const Machine&) { RemoveRegistryTree(HKEY_LOCAL_MACHINE, sub, KEY_WOW64_64KEY); },
       {}, {"64:Sub\\", "64:Sub\\:", "64:Sub\\Empty\\"}, {}},
      {"a value added", [&](const Machine&) { hklm64(kKeyPath, L"New", REG_SZ, WideBytes(std::wstring(L"x", 2))); },
       {"64::New"}, {}, {}},
      {"a value removed",
       [&](const Machine&) {
         // A null value name deletes the default value of Sub, so only "64:Sub\:" disappears.
         EXPECT_EQ(RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, sub.c_str(), nullptr), ERROR_SUCCESS);
       },
       {}, {"64:Sub\\:"}, {}},
      {"a value's data changed",
       [&](const Machine&) { hklm64(kKeyPath, L"Number", REG_DWORD, Bytes({43, 0, 0, 0})); }, {}, {}, {"64::Number"}},
      {"a value's type changed, its bytes kept",
       [&](const Machine&) { hklm64(kKeyPath, L"Text", REG_EXPAND_SZ, WideBytes(std::wstring(L"old", 4))); },
       {}, {}, {"64::Text"}},
      {"a number stored as binary",
       [&](const Machine&) { hklm64(kKeyPath, L"Number", REG_BINARY, Bytes({42, 0, 0, 0})); }, {}, {}, {"64::Number"}},
      {"the last byte of long data changed",
       [&](const Machine&) {
         // The last of 100 bytes lies past the 32 shown, so only the hash in the text differs.
         std::vector<BYTE> data(100, 7);
         data.back() = 8;
         hklm64(kKeyPath, L"Long", REG_BINARY, data);
       },
       {}, {}, {"64::Long"}},
      {"a value changed in the 32-bit view only",
       [&](const Machine&) {
         // The 64-bit Text stays "old", so only the 32-bit location may differ.
         EXPECT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, kKeyPath, L"Text", L"new", REG_SZ, KEY_WOW64_32KEY));
       },
       {}, {}, {"32::Text"}},
      {"a file added", [](const Machine& m) { WriteFile(m.File(L"sub\\new.txt"), ""); }, {"dir:sub\\new.txt"}, {}, {}},
      {"a file removed", [](const Machine& m) { EXPECT_TRUE(DeleteFileW(m.File(L"file.txt").c_str())); }, {},
       {"dir:file.txt"}, {}},
      {"a file's content changed, its size kept", [](const Machine& m) { WriteFile(m.File(L"file.txt"), "hellO"); }, {},
       {}, {"dir:file.txt"}},
      {"a file made read-only",
       [](const Machine& m) {
         // Size and content stay the same; only the attribute letters change.
         EXPECT_TRUE(SetFileAttributesW(m.File(L"sub\\inner.bin").c_str(), FILE_ATTRIBUTE_READONLY));
       },
       {}, {}, {"dir:sub\\inner.bin"}},
      {"an empty folder added",
       [](const Machine& m) { EXPECT_TRUE(CreateDirectoryW(m.File(L"new").c_str(), nullptr)); }, {"dir:new\\"}, {},
       {}},
      {"an empty folder removed",
       [](const Machine& m) { EXPECT_TRUE(RemoveDirectoryW(m.File(L"sub\\empty").c_str())); }, {}, {"dir:sub\\empty\\"},
       {}},
  };

  // Every case starts from a fresh, filled machine, and SCOPED_TRACE names the case in any
  // failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine;
    machine.Fill();
    const MachineSnapshot before = machine.Capture();
    c.change(machine);
    const SnapshotDifference difference = Compare(before, machine.Capture());
    // Short names turn into full locations in this machine's key and folder.
    const auto located = [&](const std::vector<std::string>& shortNames) {
      std::vector<std::string> locations;
      for (const std::string& name : shortNames) locations.push_back(machine.Location(name));
      return locations;
    };
    // Comparing whole vectors checks both the order and that no other location differs.
    EXPECT_EQ(LocationsOf(difference.added), located(c.added));
    EXPECT_EQ(LocationsOf(difference.removed), located(c.removed));
    EXPECT_EQ(LocationsOf(difference.changed), located(c.changed));
    // Clears the read-only attribute that one case sets.
    SetFileAttributesW(machine.File(L"sub\\inner.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST(MachineSnapshot, FailureMessageSaysWhatWasAddedRemovedAndChanged) {
  Machine machine;
  machine.Fill();
  const MachineSnapshot before = machine.Capture();
  // Same text "old" with a new type, so the item is changed, not removed and added.
  ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, kKeyPath, L"Text", L"old", REG_EXPAND_SZ, KEY_WOW64_64KEY));
  ASSERT_TRUE(DeleteFileW(machine.File(L"file.txt").c_str()));
  ASSERT_TRUE(CreateDirectoryW(machine.File(L"new").c_str(), nullptr));

  const ::testing::AssertionResult same = SameMachineState(before, machine.Capture());
  ASSERT_FALSE(same);
  const std::string expected =
      "the machine differs:\n"
      "added (1):\n"
      "  " + machine.Location("dir:new\\") + "  folder D\n"
      "removed (1):\n"
      "  " + machine.Location("dir:file.txt") +
      "  file A, 5 bytes, sha256 2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824\n"
      "changed (1):\n"
      "  " + machine.Location("64::Text") + "\n"
      "    before: REG_SZ \"old\"\n"
      "    after:  REG_EXPAND_SZ \"old\"\n";
  // Checks the whole message: the first line, the groups in order added, removed, changed, and the
  // removed file described as it was before.
  EXPECT_EQ(same.message(), expected);
}

}  // namespace
}  // namespace quorvex::test_support
