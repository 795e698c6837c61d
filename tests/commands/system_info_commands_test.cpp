// "Get System Settings", "Get OS or SP Level" and "Get Folder Location"
// against what the machine says through another route: a second API, the
// registry's own version values, or values planted in the test prefix's
// registry.
#include "commands/system_info_commands_windows.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "command_test_support.h"
#include "commands/system_facts.h"
#include "commands/windows_command_system.h"
#include "platform/wide_text.h"
#include "tests/support/registry_test_key.h"
#include "tests/support/saved_registry_value.h"

namespace quorvex::testing {
namespace {

using test_support::RegistryValueOverride;
using test_support::SetRegistryDword;
using test_support::SetRegistryString;
using test_support::TestRegistryKey;

// The 32-bit Program Files and Common Files values are planted under this key in the folder tests.
constexpr const wchar_t* kCurrentVersion = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
// OsFactsFromRegistry reads the version values from this key, and the owner and organization for
// questions 35 and 36 are planted here.
constexpr const wchar_t* kVersionKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// Reads a string or expand string without expanding it. Any failure, including a value longer than
// the 1024-character buffer, gives empty text. Flags passed in view, such as
// RRF_SUBKEY_WOW6464KEY, are OR'd in to choose a registry view.
Text RegistryText(HKEY root, const wchar_t* path, const wchar_t* name, REGSAM view = 0) {
  wchar_t buffer[1024] = {};
  DWORD size = sizeof(buffer);
  if (RegGetValueW(root, path, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND | view, nullptr, buffer,
                   &size) != ERROR_SUCCESS) {
    return Text();
  }
  return FromWide(buffer);
}

// Text that does not parse gives 0, so a missing registry value reads as version 0, build 0.
uint32_t Number(const Text& text) {
  int64_t value = 0;
  return ParseInt64(text, value) ? static_cast<uint32_t>(value) : 0;
}

// The system's version as the registry records it, not through the version
// calls the command uses.
OsFacts OsFactsFromRegistry() {
  OsFacts os;
  const Text version = RegistryText(HKEY_LOCAL_MACHINE, kVersionKey, L"CurrentVersion");
  // CurrentVersion holds "major.minor", so "6.3" splits into 6 and 3 around the dot.
  os.major = Number(version.substr(0, version.find(u'.')));
  os.minor = Number(version.substr(version.find(u'.') + 1));
  DWORD major = 0;
  DWORD size = sizeof(major);
  // Where the separate DWORD version numbers exist, they replace the pair read from the string.
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kVersionKey, L"CurrentMajorVersionNumber", RRF_RT_REG_DWORD, nullptr, &major,
                   &size) == ERROR_SUCCESS) {
    DWORD minor = 0;
    // size still holds sizeof(DWORD) from the major read, so the minor read gets a correct buffer
    // size.
    RegGetValueW(HKEY_LOCAL_MACHINE, kVersionKey, L"CurrentMinorVersionNumber", RRF_RT_REG_DWORD, nullptr, &minor, &size);
    os.major = major;
    os.minor = minor;
  }
  os.build = Number(RegistryText(HKEY_LOCAL_MACHINE, kVersionKey, L"CurrentBuildNumber"));
  os.servicePack = ServicePackNumber(RegistryText(HKEY_LOCAL_MACHINE, kVersionKey, L"CSDVersion"));
  // Any ProductType other than WinNT, including a missing value, counts as a server.
  os.server = RegistryText(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\ProductOptions", L"ProductType") !=
              u"WinNT";
  os.update1 = Update1FromBuildLabEx(RegistryText(HKEY_LOCAL_MACHINE, kVersionKey, L"BuildLabEx"));
  return os;
}

// Collects the facts AnswerFromFacts needs through other routes than the command's: the registry
// for the version, GlobalMemoryStatus for memory, and the current display mode for size and colour
// depth. If the display mode cannot be read, the screen fields are not set here.
MachineFacts MachineFactsFromSecondRoutes() {
  MachineFacts facts;
  facts.os = OsFactsFromRegistry();
  MEMORYSTATUS memory{};
  memory.dwLength = sizeof(memory);
  GlobalMemoryStatus(&memory);
  facts.physicalMemoryBytes = memory.dwTotalPhys;
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
    facts.screenWidth = static_cast<int32_t>(mode.dmPelsWidth);
    facts.screenHeight = static_cast<int32_t>(mode.dmPelsHeight);
    facts.bitsPerPixel = static_cast<int32_t>(mode.dmBitsPerPel);
  }
  return facts;
}

// The language of a file's version resource: the first translation entry,
// found in the file's bytes directly (its blocks are 32-bit aligned in the
// file as in the resource).
WORD VersionResourceLanguage(const std::wstring& path) {
  // The whole file is read into memory and searched for "Translation" as UTF-16 text, including
  // its terminator.
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::wstring_view key = L"Translation";
  const std::string keyBytes(reinterpret_cast<const char*>(key.data()), (key.size() + 1) * sizeof(wchar_t));
  const size_t at = bytes.find(keyBytes);
  WORD language = 0;
  // The value starts at the next 4-byte boundary after the key. The key takes 24 bytes, so a key
  // at offset 100 ends at 124, which is already aligned; a key at 102 ends at 126, which rounds up
  // to 128.
  const size_t value = (at + keyBytes.size() + 3) & ~size_t{3};
  // A missing key, or a value that would run past the end of the file, leaves the language at 0.
  if (at != std::string::npos && value + 2 <= bytes.size()) memcpy(&language, bytes.data() + value, 2);
  return language;
}

// A file's version quadruple read from its resource bytes directly.
uint64_t FileVersionFromResource(const std::wstring& path) {
  // The file is loaded as data only, so none of its code runs. Resource 1 of type 16, RT_VERSION,
  // is looked up in it.
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return 0;
  uint64_t version = 0;
  if (HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16)); resource != nullptr) {
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
    const DWORD size = SizeofResource(module, resource);
    // The scan moves in 4-byte steps looking for the fixed file info signature. The 16-byte bound
    // keeps both version DWORDs, at +8 and +12, inside the resource.
    for (DWORD at = 0; bytes != nullptr && at + 16 <= size; at += 4) {
      DWORD signature;
      memcpy(&signature, bytes + at, 4);
      if (signature != 0xFEEF04BD) continue;
      DWORD high, low;
      memcpy(&high, bytes + at + 8, 4);
      memcpy(&low, bytes + at + 12, 4);
      // The most significant DWORD becomes the high half, so versions compare as one number, major
      // part first.
      version = (uint64_t{high} << 32) | low;
      break;
    }
  }
  // No version resource, or one without the signature, leaves the version at 0.
  FreeLibrary(module);
  return version;
}

// Packs four 16-bit parts with the major part first, matching FileVersionFromResource. For
// example, 6.0.2800.1106 gives 0x000600000AF00452.
uint64_t Packed(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  return (uint64_t{a} << 48) | (uint64_t{b} << 32) | (uint64_t{c} << 16) | d;
}

// thirtyTwoBit selects the WOW64 system folder that 32-bit processes use; otherwise the native
// system folder is used.
std::wstring SystemFile(const wchar_t* name, bool thirtyTwoBit = false) {
  wchar_t folder[MAX_PATH];
  if (thirtyTwoBit) {
    GetSystemWow64DirectoryW(folder, MAX_PATH);
  } else {
    GetSystemDirectoryW(folder, MAX_PATH);
  }
  return std::wstring(folder) + L"\\" + name;
}

// The answers that read the system's files (winver.exe's language,
// shdocvw.dll's version), from the resources of the files given.
void ExpectFileAnswers(std::map<int, Text>& expected, const std::wstring& winver, const std::wstring& shellBrowser) {
  const WORD language = VersionResourceLanguage(winver);
  // Question 33 is empty only when the language is 0 and the file does not exist. A file that
  // exists but has no translation entry gives "0".
  expected[33] = language == 0 && GetFileAttributesW(winver.c_str()) == INVALID_FILE_ATTRIBUTES ? Text() : IntToText(language);
  wchar_t languageName[128];
  // Question 34 is the language's display name, empty when question 33 is empty or
  // VerLanguageNameW fails.
  expected[34] = expected[33].empty() || VerLanguageNameW(language, languageName, 128) == 0 ? Text() : FromWide(languageName);
  // Questions 37 to 52 each ask whether shdocvw.dll is at least the listed version. A missing file
  // reads as version 0, so every one of them answers FALSE.
  const struct {
    int question;
    uint64_t version;
  } browserVersions[] = {{37, Packed(6, 0, 2800, 1106)}, {38, Packed(6, 0, 2600, 0)},    {39, Packed(5, 5, 4807, 2300)},
                         {40, Packed(5, 5, 4522, 1800)}, {41, Packed(5, 5, 4134, 100)},  {42, Packed(5, 0, 3502, 5400)},
                         {43, Packed(5, 0, 3314, 2100)}, {44, Packed(5, 0, 2919, 6307)}, {45, Packed(5, 0, 2014, 213)},
                         {46, Packed(4, 72, 3612, 1707)}, {47, Packed(4, 72, 3110, 3)},  {48, Packed(4, 72, 2106, 7)},
                         {49, Packed(4, 71, 1712, 5)},   {50, Packed(4, 70, 1300, 0)},   {51, Packed(4, 70, 1215, 0)},
                         {52, Packed(4, 70, 1155, 0)}};
  const uint64_t browser = FileVersionFromResource(shellBrowser);
  for (const auto& entry : browserVersions) expected[entry.question] = BoolText(browser >= entry.version);
}

// A missing variable gives empty text.
Text EnvironmentText(const wchar_t* name) {
  wchar_t buffer[512] = {};
  return GetEnvironmentVariableW(name, buffer, 512) ? FromWide(buffer) : Text();
}

class SystemInfoCommands : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // Commands query the real machine through the Windows command system.
    engine.services.Provide<CommandSystem>(&WindowsCommandSystem());
  }

  // Each helper runs one command into a fixed variable and returns that variable's value, so the
  // tests can compare one answer at a time.
  Text Setting(int question) {
    Run(RunGetSystemSettings, u"Get System Settings", {u"ANSWER", IntToText(question)});
    return Get(u"ANSWER");
  }
  Text OsLevel(TextView name) {
    Run(RunGetOsOrSpLevel, u"Get OS or SP Level", {u"LEVEL", name});
    return Get(u"LEVEL");
  }
  Text Folder(int number, bool allUsers) {
    // The third argument is the all-users flag, written as TRUE or FALSE.
    Run(RunGetFolderLocation, u"Get Folder Location", {u"FOLDER", IntToText(number), allUsers ? u"TRUE" : u"FALSE"});
    return Get(u"FOLDER");
  }
};

TEST_F(SystemInfoCommands, EveryQuestionAgreesWithASecondRoute) {
  // Values the questions read, planted for the test (32-bit view: the
  // engine's default "Win32" mode).
  const TestRegistryKey webServer(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\InetStp", KEY_WOW64_32KEY);
  // Web server version 7.5 is planted in the 32-bit view. The expectations for 53 to 58, 73, 80
  // and 89 set below follow from it.
  ASSERT_TRUE(SetRegistryDword(HKEY_LOCAL_MACHINE, webServer.Path(), L"MajorVersion", 7, KEY_WOW64_32KEY));
  ASSERT_TRUE(SetRegistryDword(HKEY_LOCAL_MACHINE, webServer.Path(), L"MinorVersion", 5, KEY_WOW64_32KEY));
  // Each override puts the prior value back when the test ends, so the host keeps its own owner
  // and browser version.
  const RegistryValueOverride explorer(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Internet Explorer", KEY_WOW64_32KEY,
                                       L"Version", std::wstring(L"9.10.8102.0"));
  const RegistryValueOverride owner(HKEY_LOCAL_MACHINE, kVersionKey, KEY_WOW64_32KEY, L"RegisteredOwner",
                                    std::wstring(L"Ada Lovelace"));
  const RegistryValueOverride organization(HKEY_LOCAL_MACHINE, kVersionKey, KEY_WOW64_32KEY, L"RegisteredOrganization",
                                           std::wstring(L"Analytical Engines"));

  // The facts are gathered after the planting. Every question AnswerFromFacts can answer then
  // takes its expected text from those pure rules.
  const MachineFacts facts = MachineFactsFromSecondRoutes();
  const Text yes = u"TRUE";
  const Text no = u"FALSE";
  const auto Bool = [](bool value) { return Text(BoolText(value)); };
  std::map<int, Text> expected;
  // Questions without a rule are filled by hand below. Any question still left without an entry
  // fails the loop that follows.
  for (int question = 1; question <= 102; ++question) {
    if (const auto answer = AnswerFromFacts(question, facts)) expected[question] = *answer;
  }
  // The registry's version must be what the command reads, not a shimmed one.
  ASSERT_GT(facts.os.major, 0u);

  // Questions 0, 63 and 77 all follow whether the current user is an administrator.
  const bool administrator = IsUserAnAdmin() != FALSE;
  expected[0] = Bool(administrator);
  expected[63] = administrator ? u"ADMIN" : u"USER";
  expected[77] = Bool(administrator);
  // In "Win32" mode the files are read in the 32-bit system folder.
  ExpectFileAnswers(expected, SystemFile(L"winver.exe", true), SystemFile(L"shdocvw.dll", true));
  expected[35] = u"Ada Lovelace";
  expected[36] = u"Analytical Engines";
  // Web server 7.5 as planted.
  for (int question : {53, 54, 55, 56, 57, 58, 73, 80}) expected[question] = yes;
  expected[89] = no;
  // Internet Explorer 9.10.8102.0 as planted.
  for (int question : {72, 78, 85, 86}) expected[question] = yes;
  expected[94] = no;
  // Question 59 is expected to answer empty.
  expected[59] = u"";
  wchar_t user[256];
  DWORD userLength = 256;
  ASSERT_TRUE(GetUserNameW(user, &userLength));
  expected[60] = FromWide(user);
  wchar_t computer[64];
  DWORD computerLength = 64;
  ASSERT_TRUE(GetComputerNameExW(ComputerNameNetBIOS, computer, &computerLength));
  // The NetBIOS name is cut to 15 characters, the limit for such names.
  expected[61] = FromWide(computer).substr(0, 15);
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof(sid);
  wchar_t domain[256];
  DWORD domainLength = 256;
  SID_NAME_USE use;
  // Question 62 expects the domain that the account lookup of the user's own name returns.
  ASSERT_TRUE(LookupAccountNameW(nullptr, user, sid, &sidSize, domain, &domainLength, &use));
  expected[62] = FromWide(domain);
  HDC display = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
  // With no display DC the expected answer is -1; otherwise it is the horizontal DPI. The DC is
  // deleted afterwards.
  expected[64] = display == nullptr ? u"-1" : IntToText(GetDeviceCaps(display, LOGPIXELSX));
  if (display != nullptr) DeleteDC(display);
  expected[65] = yes;  // the 64-bit engine runs on 64-bit Windows
  expected[66] = Bool(GetSystemMetrics(SM_TABLETPC) != 0);
  expected[67] = Bool(GetSystemMetrics(SM_MEDIACENTER) != 0);
  expected[71] = no;
  // Any value other than AMD64 is expected to be reported as X86.
  expected[75] = EnvironmentText(L"PROCESSOR_ARCHITECTURE") == u"AMD64" ? u"AMD64" : u"X86";
  expected[91] = EnvironmentText(L"NUMBER_OF_PROCESSORS");
  // The test prefix's drives are folders of the host: no disk reports a seek
  // penalty property, so none counts as solid-state.
  Set(u"TARGETDIR", u"C:\\");
  expected[96] = no;

  for (int question = 0; question <= 102; ++question) {
    // Every question from 0 to 102 runs, including the three skipped next, so each must at least
    // run without throwing.
    const Text answer = Setting(question);
    if (question == 70 || question == 74 || question == 90) continue;  // checked together below
    const auto wanted = expected.find(question);
    // The assert stops the test, so a question without an expected value cannot pass unchecked.
    ASSERT_NE(wanted, expected.end()) << "no second route for question " << question;
    EXPECT_EQ(answer, wanted->second) << "question " << question;
  }
  // Virtual machine questions: at most one kind of machine.
  const Text vmware = Setting(70);
  const Text physical = Setting(74);
  const Text hyperV = Setting(90);
  EXPECT_FALSE(physical == yes && hyperV == yes);
  EXPECT_FALSE(vmware == yes && physical == yes);
  for (const Text& answer : {vmware, physical, hyperV}) EXPECT_TRUE(answer == yes || answer == no);
  EXPECT_EQ(Setting(103), u"") << "a number outside the questions";

  // In "x64" mode the same questions read the native system folder.
  engine.bitnessView.mode = BitnessMode::X64;
  std::map<int, Text> native;
  ExpectFileAnswers(native, SystemFile(L"winver.exe"), SystemFile(L"shdocvw.dll"));
  // The native winver.exe must exist, so question 33 cannot be empty here.
  ASSERT_NE(native[33], u"");
  for (const auto& [question, answer] : native) EXPECT_EQ(Setting(question), answer) << "x64 question " << question;
  EXPECT_EQ(native[37], u"TRUE") << "the test prefix has a current shdocvw.dll";
}

TEST_F(SystemInfoCommands, OsLevelComesFromTheRealVersion) {
  // The command's answers are compared with the same rules applied to the version as the registry
  // records it.
  const OsFacts os = OsFactsFromRegistry();
  EXPECT_EQ(OsLevel(u"TRUE"), OsLevelName(os));
  EXPECT_EQ(OsLevel(u"FALSE"), IntToText(os.servicePack));
  // The host's version must be one that OsLevelName can name.
  EXPECT_NE(OsLevel(u"TRUE"), u"UNKNOWN");
}

// A backslash is appended to match the form of the command's folders. A failed lookup gives empty
// text, and CoTaskMemFree accepts the null pointer left in that case.
Text KnownFolder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  Text folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path != nullptr) folder = FromWide(path) + u"\\";
  CoTaskMemFree(path);
  return folder;
}

TEST_F(SystemInfoCommands, EveryFolderAgreesWithASecondRoute) {
  // Values the folders read, planted for the test.
  const RegistryValueOverride bootDir(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup",
                                      KEY_WOW64_32KEY, L"BootDir", std::wstring(L"C:\\Boot Folder\\"));
  const TestRegistryKey webServer(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\InetStp", KEY_WOW64_32KEY);
  ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, webServer.Path(), L"PathWWWRoot", L"%SystemDrive%\\inetpub\\wwwroot",
                                REG_EXPAND_SZ, KEY_WOW64_32KEY));
  const Text shellFolders = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

  struct Case {
    int number;
    Text perUser;
    Text allUsers;
  };
  wchar_t windows[MAX_PATH];
  GetEnvironmentVariableW(L"SystemRoot", windows, MAX_PATH);
  wchar_t wow64[MAX_PATH];
  GetSystemWow64DirectoryW(wow64, MAX_PATH);
  wchar_t drives[256];
  Text cdDrive;
  // The first CD-ROM drive in the logical drive list is folder 10's expectation; with no such
  // drive it stays empty.
  for (const wchar_t* drive = drives; GetLogicalDriveStringsW(256, drives) && *drive != L'\0'; drive += wcslen(drive) + 1) {
    if (GetDriveTypeW(drive) == DRIVE_CDROM) {
      cdDrive = FromWide(drive);
      break;
    }
  }
  // Quick Launch, folder 26, is expected under the AppData path from the user's Shell Folders key
  // rather than from the known-folder API.
  const Text appData = RegistryText(HKEY_CURRENT_USER, Wide(shellFolders), L"AppData");
  ASSERT_FALSE(appData.empty());
  // The 32-bit view's values, planted: the test prefix has no 32-bit side.
  const RegistryValueOverride programFiles32(HKEY_LOCAL_MACHINE, kCurrentVersion, KEY_WOW64_32KEY, L"ProgramFilesDir",
                                             std::wstring(L"C:\\Program Files (x86)"));
  const RegistryValueOverride commonFiles32(HKEY_LOCAL_MACHINE, kCurrentVersion, KEY_WOW64_32KEY, L"CommonFilesDir",
                                            std::wstring(L"C:\\Program Files (x86)\\Common Files"));
  const Text same;  // the per-user folder whatever P3 says
  // Each row gives the folder number, the per-user answer and, where it differs, the all-users
  // answer. Folder 20 gives Program Files per user but Common Files for all users, both from the
  // planted 32-bit values. Folder 3 gives the user's Favorites in both cases, and folder 29
  // answers empty.
  const Case cases[] = {
      {0, KnownFolder(FOLDERID_InternetCache), same},
      {1, KnownFolder(FOLDERID_Cookies), same},
      {2, KnownFolder(FOLDERID_Documents), KnownFolder(FOLDERID_PublicDocuments)},
      {3, KnownFolder(FOLDERID_Favorites), KnownFolder(FOLDERID_Favorites)},
      {4, KnownFolder(FOLDERID_Music), KnownFolder(FOLDERID_PublicMusic)},
      {5, KnownFolder(FOLDERID_Pictures), KnownFolder(FOLDERID_PublicPictures)},
      {6, KnownFolder(FOLDERID_Videos), KnownFolder(FOLDERID_PublicVideos)},
      {7, KnownFolder(FOLDERID_NetHood), same},
      {8, KnownFolder(FOLDERID_PrintHood), same},
      {9, u"C:\\Boot Folder\\", same},
      {10, cdDrive, same},
      {11, KnownFolder(FOLDERID_AdminTools), KnownFolder(FOLDERID_CommonAdminTools)},
      {12, KnownFolder(FOLDERID_StartMenu), KnownFolder(FOLDERID_CommonStartMenu)},
      {13, KnownFolder(FOLDERID_Startup), KnownFolder(FOLDERID_CommonStartup)},
      {14, KnownFolder(FOLDERID_Programs), KnownFolder(FOLDERID_CommonPrograms)},
      {15, KnownFolder(FOLDERID_RoamingAppData), KnownFolder(FOLDERID_ProgramData)},
      {16, KnownFolder(FOLDERID_CDBurning), same},
      {17, KnownFolder(FOLDERID_Desktop), KnownFolder(FOLDERID_PublicDesktop)},
      {18, KnownFolder(FOLDERID_Fonts), same},
      {19, KnownFolder(FOLDERID_Profile), KnownFolder(FOLDERID_UserProfiles)},
      {20, u"C:\\Program Files (x86)\\", u"C:\\Program Files (x86)\\Common Files\\"},
      {21, KnownFolder(FOLDERID_Recent), same},
      {22, KnownFolder(FOLDERID_SendTo), same},
      {23, FromWide(wow64) + u"\\", same},
      {24, KnownFolder(FOLDERID_Templates), same},
      {25, FromWide(windows) + u"\\", same},
      {26, appData + u"\\Microsoft\\Internet Explorer\\Quick Launch\\", same},
      {27, EnvironmentText(L"SystemDrive") + u"\\inetpub\\wwwroot\\", same},
      {28, KnownFolder(FOLDERID_LocalAppData), same},
      {29, u"", same},
  };
  for (const Case& c : cases) {
    // Folder names compare as the file system does, without letter case.
    EXPECT_PRED2(EqualsIgnoreCase, Folder(c.number, false), c.perUser) << "folder " << c.number;
    // An empty allUsers entry means the all-users call must return the per-user folder.
    EXPECT_PRED2(EqualsIgnoreCase, Folder(c.number, true), c.allUsers.empty() ? c.perUser : c.allUsers)
        << "all users' folder " << c.number;
  }
  // The shell's folders exist in the test prefix: an empty answer above
  // would hide a wrong mapping.
  EXPECT_NE(Folder(2, true), u"");
  EXPECT_NE(Folder(19, true), u"");
}

TEST_F(SystemInfoCommands, FoldersFollowTheBitnessMode) {
  // In x64 mode, folder 20 follows the native registry view, read with RRF_SUBKEY_WOW6464KEY.
  // Folder 23 becomes the native system folder instead of the WOW64 one.
  engine.bitnessView.mode = BitnessMode::X64;
  const auto nativeValue = [](const wchar_t* name) {
    return RegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", name,
                        RRF_SUBKEY_WOW6464KEY) + u"\\";
  };
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  EXPECT_EQ(Folder(20, false), nativeValue(L"ProgramFilesDir"));
  EXPECT_EQ(Folder(20, true), nativeValue(L"CommonFilesDir"));
  EXPECT_EQ(Folder(23, false), FromWide(system) + u"\\");
  // A 32-bit Program Files value planted after the switch must not change the x64 answer.
  const RegistryValueOverride programFiles32(HKEY_LOCAL_MACHINE, kCurrentVersion, KEY_WOW64_32KEY, L"ProgramFilesDir",
                                             std::wstring(L"C:\\Program Files (x86)"));
  EXPECT_NE(Folder(20, false), u"C:\\Program Files (x86)\\");
}

TEST_F(SystemInfoCommands, AProductThatIsNotInstalledIsNotInstalled) {
  // The product code given is not installed on the host, so the command must store FALSE.
  Run(RunIsMsiSetupInstalled, u"Is MSI Setup Installed", {u"{0D15A7C4-0000-4000-8000-00000000BEEF}", u"INSTALLED"});
  EXPECT_EQ(Get(u"INSTALLED"), u"FALSE");
}

}  // namespace
}  // namespace quorvex::testing
