/*
 * Tests the path rewriting for 32-bit file-system redirection, first as a pure function over a
 * table of paths and then on the live 64-bit Wine prefix. The table test passes its own system,
 * SysWOW64 and Sysnative folders, so the results do not depend on the machine. The live test makes
 * a marker file that exists only in the 32-bit system folder, then checks that a
 * DisableFsRedirection view finds it through the system32 path in Win32 mode but not in X64 mode.
 * The last test checks that the view leaves the BitnessView record as it found it, even when its
 * scope ends by an exception.
 */
#include "platform/fs_redirection.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "windows_test_support.h"

namespace quorvex::testing {
namespace {

TEST(RedirectedPath, Table) {
  const TextView system = u"C:\\Windows\\system32";
  const TextView wow64 = u"C:\\Windows\\SysWOW64";
  const TextView sysnative = u"C:\\Windows\\Sysnative";
  struct Case {
    TextView path;
    bool thirtyTwoBit;
    TextView result;
  };
  // Drivers\etc, spool and CatRoot2 stay in place while other drivers files move; "catrootx" moves
  // because only whole folder names are exempt. Sysnative maps to system32 in both modes. Case is
  // ignored when matching, and the result takes the spelling of the folder arguments.
  const Case cases[] = {
      {u"C:\\Windows\\System32\\kernel32.dll", true, u"C:\\Windows\\SysWOW64\\kernel32.dll"},
      {u"c:\\windows\\SYSTEM32", true, u"C:\\Windows\\SysWOW64"},
      {u"C:\\Windows\\System32\\kernel32.dll", false, u"C:\\Windows\\System32\\kernel32.dll"},
      {u"C:\\Windows\\System32x\\a", true, u"C:\\Windows\\System32x\\a"},
      {u"C:\\Windows\\System32\\drivers\\etc\\hosts", true, u"C:\\Windows\\System32\\drivers\\etc\\hosts"},
      {u"C:\\Windows\\System32\\drivers\\x.sys", true, u"C:\\Windows\\SysWOW64\\drivers\\x.sys"},
      {u"C:\\Windows\\System32\\spool", true, u"C:\\Windows\\System32\\spool"},
      {u"C:\\Windows\\System32\\CatRoot2\\x", true, u"C:\\Windows\\System32\\CatRoot2\\x"},
      {u"C:\\Windows\\System32\\catrootx", true, u"C:\\Windows\\SysWOW64\\catrootx"},
      {u"C:\\Windows\\Sysnative\\cmd.exe", true, u"C:\\Windows\\system32\\cmd.exe"},
      {u"C:\\Windows\\Sysnative\\cmd.exe", false, u"C:\\Windows\\system32\\cmd.exe"},
      {u"C:\\Windows\\notepad.exe", true, u"C:\\Windows\\notepad.exe"},
      {u"D:\\Data\\System32\\x", true, u"D:\\Data\\System32\\x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RedirectedPath(c.path, system, wow64, sysnative, c.thirtyTwoBit), c.result) << TextToUtf8(c.path);
  }
}

// The length the call returns is taken as the text length, so a call that fails and returns 0
// gives an empty text, which the wow64 check relies on.
Text Folder(UINT(WINAPI* function)(LPWSTR, UINT)) {
  wchar_t buffer[MAX_PATH + 1] = {};
  const UINT length = function(buffer, MAX_PATH + 1);
  return Text(reinterpret_cast<const char16_t*>(buffer), length);
}

// A file that exists only in the 32-bit system folder (this 64-bit prefix
// has no 32-bit files of its own), removed afterwards.
class Only32BitFile {
 public:
  Only32BitFile(const Text& wow64Folder, const Text& name) : folder_(wow64Folder + u"\\" + name) {
    CreateDirectoryW(Wide(folder_), nullptr);
    const HANDLE file = CreateFileW(Wide(File()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  ~Only32BitFile() {
    DeleteFileW(Wide(File()));
    RemoveDirectoryW(Wide(folder_));
  }
  Text File() const { return folder_ + u"\\marker.txt"; }

 private:
  Text folder_;
};

TEST(DisableFsRedirection, PathsFollowTheBitnessModeOfTheMachine) {
  const Text system = Folder(GetSystemDirectoryW);
  const Text wow64 = Folder(GetSystemWow64DirectoryW);
  ASSERT_FALSE(wow64.empty()) << "a 64-bit prefix has a 32-bit system folder";
  const Only32BitFile marker(wow64, u"qvx_commands_fs_redirection");
  ASSERT_NE(GetFileAttributesW(Wide(marker.File())), INVALID_FILE_ATTRIBUTES);
  const Text file = system + u"\\qvx_commands_fs_redirection\\marker.txt";
  // The marker must not be visible through the plain system path, so that finding it below proves
  // the view rewrote the path.
  ASSERT_EQ(GetFileAttributesW(Wide(file)), INVALID_FILE_ATTRIBUTES);

  BitnessView bitness;
  bitness.mode = BitnessMode::Win32;
  {
    // In Win32 mode the view sends the system32 path to the 32-bit folder, where the marker lives.
    DisableFsRedirection view(bitness, false);
    EXPECT_NE(GetFileAttributesW(Wide(view.Path(file))), INVALID_FILE_ATTRIBUTES) << TextToUtf8(view.Path(file));
  }
  bitness.mode = BitnessMode::X64;
  {
    DisableFsRedirection view(bitness, false);
    EXPECT_EQ(view.Path(file), file);
    EXPECT_EQ(GetFileAttributesW(Wide(view.Path(file))), INVALID_FILE_ATTRIBUTES);
    const Text windows = Folder(GetWindowsDirectoryW);
    // Even the x86_64 view maps Sysnative to the native system folder.
    EXPECT_EQ(view.Path(windows + u"\\Sysnative\\kernel32.dll"), system + u"\\kernel32.dll");
  }
}

TEST(DisableFsRedirection, EngineRecordIsLeftAsFoundOnEveryPath) {
  BitnessView bitness;
  bitness.mode = BitnessMode::X64;
  EXPECT_THROW(
      {
        DisableFsRedirection view(bitness, false);
        // The x86_64 engine already sees the native folders: nothing to turn off.
        EXPECT_FALSE(view.TurnedOff());
        throw std::runtime_error("command failed");
      },
      std::runtime_error);
  EXPECT_FALSE(bitness.fsRedirectionOff);
  // A flag that is already set must survive the view's scope rather than be cleared by it.
  bitness.fsRedirectionOff = true;  // as an outer scope of the i686 engine leaves it
  { DisableFsRedirection view(bitness, false); }
  EXPECT_TRUE(bitness.fsRedirectionOff);
}

}  // namespace
}  // namespace quorvex::testing
