/*
 * Carries out the system-information commands: each one reads its parameters, declares its output,
 * sets up the engine's registry view and file-system view, then computes a text and stores it in
 * the output variable. Get System Settings first asks AnswerFromFacts and calls AnswerFromMachine
 * only when the facts do not settle the question. AnswerFromMachine tries three version-threshold
 * tables in turn (a system file's version, a registry version text, a registry major/minor pair)
 * and then a switch that reads the user's token, CPUID, WMI, the registry, devices and system
 * calls. Folder locations come from a table of shell folder ids with an optional all-users id, or
 * else from a switch of registry and API lookups. The product check asks MSI for the product's
 * install state.
 */
#include "commands/system_info_commands_windows.h"

#include <windows.h>
#include <intrin.h>
#include <msi.h>
#include <shlobj.h>
#include <userenv.h>
#include <wbemidl.h>
#include <winioctl.h>

#include <array>
#include <vector>

#include "commands/command_conventions.h"
#include "commands/command_services.h"
#include "commands/file_version_windows.h"
#include "commands/machine_facts_windows.h"
#include "commands/version_quadruple.h"
#include "engine/engine_error.h"
#include "engine/variables.h"
#include "platform/com_scope.h"
#include "platform/file_handle.h"
#include "platform/registry_view.h"
#include "platform/wide_text.h"
#include "platform/wow64.h"

namespace quorvex {
namespace {

// The registry key that WebServerVersion reads the version from and WebRoot reads the root path
// from.
constexpr const wchar_t* kInetStpKey = L"SOFTWARE\\Microsoft\\InetStp";
constexpr const wchar_t* kInternetExplorerKey = L"SOFTWARE\\Microsoft\\Internet Explorer";

// Wraps BoolText so every yes/no answer in this file uses the texts from the command conventions.
Text Bool(bool value) { return Text(BoolText(value)); }

Text WithTrailingBackslash(Text folder) {
  // An empty folder stays empty, so a failed lookup gives "" rather than "\".
  if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
  return folder;
}

Text SystemFolder() {
  wchar_t buffer[MAX_PATH];
  const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
  // A return of 0 means failure; a length of MAX_PATH or more means the buffer was too small. Both
  // give "".
  return length == 0 || length >= MAX_PATH ? Text() : FromWide(buffer, length);
}

// The access token the questions about the user look at: the thread's when
// it impersonates, else the process's.
class UserToken {
 public:
  UserToken() {
    // This fails when the thread is not impersonating, and then the process token is used; token_
    // is null when both fail, and Account and Elevated check for that.
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token_)) {
      if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token_)) token_ = nullptr;
    }
  }
  ~UserToken() {
    if (token_ != nullptr) CloseHandle(token_);
  }
  // Copying is forbidden so the handle is closed exactly once.
  UserToken(const UserToken&) = delete;
  UserToken& operator=(const UserToken&) = delete;

  bool Member(WELL_KNOWN_SID_TYPE group) const {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(sid);
    // If the SID cannot be built, the token counts as not a member.
    if (!CreateWellKnownSid(group, nullptr, sid, &size)) return false;
    // CheckTokenMembership wants an impersonation token: null means "the
    // caller's", which is this same token.
    BOOL member = FALSE;
    return CheckTokenMembership(nullptr, sid, &member) && member;
  }

  // The account name and domain of the token's user; both "" on failure.
  std::pair<Text, Text> Account() const {
    if (token_ == nullptr) return {};
    DWORD size = 0;
    // The first call has no buffer and only asks for the size. It is expected to fail; a size of 0
    // means the query itself failed.
    GetTokenInformation(token_, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> data(size);
    if (size == 0 || !GetTokenInformation(token_, TokenUser, data.data(), size, &size)) return {};
    // The buffer begins with a TOKEN_USER whose SID the lookup below resolves.
    const SID_AND_ATTRIBUTES& user = reinterpret_cast<TOKEN_USER*>(data.data())->User;
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameLength = 256;
    DWORD domainLength = 256;
    SID_NAME_USE use;
    // The buffers are fixed at 256 characters; when the lookup fails, both parts come back empty.
    if (!LookupAccountSidW(nullptr, user.Sid, name, &nameLength, domain, &domainLength, &use)) return {};
    return {FromWide(name), FromWide(domain)};
  }

  bool Elevated() const {
    TOKEN_ELEVATION elevation{};
    DWORD size = sizeof(elevation);
    // With no token the result is false and no query is made.
    return token_ != nullptr && GetTokenInformation(token_, TokenElevation, &elevation, size, &size) &&
           elevation.TokenIsElevated != 0;
  }

 private:
  HANDLE token_ = nullptr;
};

Text StrongestGroup(const UserToken& token) {
  // Groups are checked strongest first, so an administrator who is also in Users gets "ADMIN";
  // "ERROR" means no group matched.
  if (token.Member(WinBuiltinAdministratorsSid)) return u"ADMIN";
  if (token.Member(WinBuiltinPowerUsersSid)) return u"POWER";
  if (token.Member(WinBuiltinUsersSid)) return u"USER";
  if (token.Member(WinBuiltinGuestsSid)) return u"GUEST";
  return u"ERROR";
}

// The language of the system's winver.exe version resource; nothing when it
// has none.
std::optional<WORD> SystemLanguage(const Text& systemFolder) {
  const Text path = systemFolder + u"\\winver.exe";
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(Wide(path), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(Wide(path), 0, size, data.data())) return std::nullopt;
  void* value = nullptr;
  UINT length = 0;
  // Reads the first translation entry and requires at least one full DWORD of it.
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < sizeof(DWORD)) {
    return std::nullopt;
  }
  // Each translation entry holds a language id and then a code page; the low word is the language
  // id.
  return LOWORD(*static_cast<const DWORD*>(value));
}

// The web server's version as major × 10 + minor; nothing without one.
std::optional<uint32_t> WebServerVersion(REGSAM view) {
  const auto major = ReadRegistryNumber(HKEY_LOCAL_MACHINE, kInetStpKey, L"MajorVersion", view);
  const auto minor = ReadRegistryNumber(HKEY_LOCAL_MACHINE, kInetStpKey, L"MinorVersion", view);
  // A missing major means no version, even when a minor exists.
  if (!major.has_value()) return std::nullopt;
  // For major 7 and minor 5 this gives 75; a missing minor counts as 0.
  return *major * 10 + minor.value_or(0);
}

bool InternetExplorerAtLeast(REGSAM view, TextView wanted) {
  const auto version = ReadRegistryText(HKEY_LOCAL_MACHINE, kInternetExplorerKey, L"Version", view);
  if (!version.has_value()) return false;
  try {
    // Both texts are parsed into version quadruples and compared; unreadable text throws, which
    // the catch turns into false.
    return ParseVersionText(*version) >= ParseVersionText(wanted);
  } catch (const std::exception&) {
    return false;  // a version text that cannot be read is no version
  }
}

// The hypervisor's vendor text from the processor (CPUID leaf 0x40000000),
// "" on a machine without one.
Text HypervisorVendor() {
  int registers[4] = {};
  __cpuid(registers, 1);
  // Bit 31 of ECX from leaf 1 reports that a hypervisor is present; without it leaf 0x40000000
  // means nothing, so the result is "".
  if ((registers[2] & (1 << 31)) == 0) return Text();
  __cpuid(registers, 0x40000000);
  char vendor[13] = {};
  // The 12-character vendor text comes from EBX, ECX and EDX in that order; the 13th byte stays
  // zero and ends the string.
  memcpy(vendor, &registers[1], 4);
  memcpy(vendor + 4, &registers[2], 4);
  memcpy(vendor + 8, &registers[3], 4);
  return AsciiText(vendor);
}

// True only on an exact match with this one vendor signature.
bool InsideVmware() { return HypervisorVendor() == u"VMwareVMware"; }

// The mainboard's manufacturer and product joined by a space, through WMI;
// "" when WMI cannot say.
Text MainboardText() {
  // Declared before every COM reference, so it is destroyed after they have all been released.
  const ComScope com;
  if (!com.Usable()) return Text();
  ComReference<IWbemLocator> locator;
  if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                              locator.Slot()))) {
    return Text();
  }
  ComReference<IWbemServices> services;
  BSTR space = SysAllocString(L"root\\CIMV2");
  const HRESULT connected = locator->ConnectServer(space, nullptr, nullptr, nullptr, 0, nullptr, nullptr, reinterpret_cast<IWbemServices**>(services.Slot()));
  SysFreeString(space);
  if (FAILED(connected)) return Text();
  // Sets the proxy to impersonate the caller for the query; its result is not checked.
  CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                    RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
  BSTR language = SysAllocString(L"WQL");
  BSTR query = SysAllocString(L"SELECT Manufacturer, Product FROM Win32_BaseBoard");
  ComReference<IEnumWbemClassObject> rows;
  // The rows are forward-only and the call returns at once; Next then fetches them one at a time.
  const HRESULT queried = services->ExecQuery(language, query, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                              nullptr, reinterpret_cast<IEnumWbemClassObject**>(rows.Slot()));
  SysFreeString(language);
  SysFreeString(query);
  if (FAILED(queried)) return Text();
  Text result;
  ComReference<IWbemClassObject> row;
  ULONG returned = 0;
  // Only the first row is read, and Next waits for it with no time limit.
  if (rows->Next(WBEM_INFINITE, 1, reinterpret_cast<IWbemClassObject**>(row.Slot()), &returned) == S_OK && returned == 1) {
    for (const wchar_t* property : {L"Manufacturer", L"Product"}) {
      VARIANT value;
      VariantInit(&value);
      // Values that are not strings are skipped. The space is added only between parts, so a board
      // with only a Product gets no leading space.
      if (SUCCEEDED(row->Get(property, 0, &value, nullptr, nullptr)) && value.vt == VT_BSTR) {
        if (!result.empty()) result += u' ';
        result += FromWide(value.bstrVal);
      }
      // Clears the variant on each pass, which frees any string it holds.
      VariantClear(&value);
    }
  }
  return result;
}

bool ContainsIgnoreCase(TextView text, TextView part) { return FindIgnoreCase(text, part) != TextView::npos; }

Text NativeArchitecture() {
  SYSTEM_INFO info{};
  // Gives the machine's own architecture, even when this process runs as 32-bit under WOW64.
  GetNativeSystemInfo(&info);
  switch (info.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_INTEL: return u"X86";
    case PROCESSOR_ARCHITECTURE_IA64: return u"IA64";
    case PROCESSOR_ARCHITECTURE_AMD64: return u"AMD64";
    default: return u"UNKNOWN";
  }
}

// Whether the volume of folder has a disk that reports no seek penalty.
bool OnSolidStateDrive(const Text& folder) {
  wchar_t volumePath[MAX_PATH];
  if (folder.empty() || !GetVolumePathNameW(Wide(folder), volumePath, MAX_PATH)) return false;
  std::wstring volume = L"\\\\.\\" + std::wstring(volumePath);
  // "C:\" becomes "\\.\C:", the volume device; with the trailing backslash the path would name the
  // volume's root directory instead.
  if (!volume.empty() && volume.back() == L'\\') volume.pop_back();
  // Access 0 is enough for the device queries below, which need no read or write rights.
  const FileHandle volumeHandle(CreateFileW(volume.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
  if (!volumeHandle.valid()) return false;
  // The buffer has room for 32 extents, and the loop below stops at 32 to match.
  std::vector<BYTE> extentData(sizeof(VOLUME_DISK_EXTENTS) + 31 * sizeof(DISK_EXTENT));
  DWORD returned = 0;
  if (!DeviceIoControl(volumeHandle.get(), IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0, extentData.data(),
                       static_cast<DWORD>(extentData.size()), &returned, nullptr)) {
    return false;
  }
  const auto* extents = reinterpret_cast<const VOLUME_DISK_EXTENTS*>(extentData.data());
  // Any disk of the volume that reports no seek penalty makes the answer true; disks that cannot
  // be opened are skipped.
  for (DWORD i = 0; i < extents->NumberOfDiskExtents && i < 32; ++i) {
    const std::wstring disk = L"\\\\.\\PhysicalDrive" + std::to_wstring(extents->Extents[i].DiskNumber);
    const FileHandle diskHandle(
        CreateFileW(disk.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!diskHandle.valid()) continue;
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceSeekPenaltyProperty;
    query.QueryType = PropertyStandardQuery;
    DEVICE_SEEK_PENALTY_DESCRIPTOR penalty{};
    if (DeviceIoControl(diskHandle.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), &penalty,
                        sizeof(penalty), &returned, nullptr) &&
        returned >= sizeof(penalty) && !penalty.IncursSeekPenalty) {
      return true;
    }
  }
  return false;
}

// Maps a question number to the lowest version text that makes its answer TRUE.
struct VersionThreshold {
  int number;
  TextView version;
};

// Compared against the file version of shdocvw.dll in the system folder, mapped through the
// file-system view.
constexpr std::array kShellBrowserVersions{
    VersionThreshold{37, u"6.0.2800.1106"}, VersionThreshold{38, u"6.0.2600.0"},   VersionThreshold{39, u"5.5.4807.2300"},
    VersionThreshold{40, u"5.5.4522.1800"}, VersionThreshold{41, u"5.5.4134.100"}, VersionThreshold{42, u"5.0.3502.5400"},
    VersionThreshold{43, u"5.0.3314.2100"}, VersionThreshold{44, u"5.0.2919.6307"}, VersionThreshold{45, u"5.0.2014.213"},
    VersionThreshold{46, u"4.72.3612.1707"}, VersionThreshold{47, u"4.72.3110.3"}, VersionThreshold{48, u"4.72.2106.7"},
    VersionThreshold{49, u"4.71.1712.5"},  VersionThreshold{50, u"4.70.1300.0"},  VersionThreshold{51, u"4.70.1215.0"},
    VersionThreshold{52, u"4.70.1155.0"},
};

constexpr std::array kInternetExplorerVersions{
    VersionThreshold{72, u"7.0.5730.11"},  VersionThreshold{78, u"8.0.6001.18702"}, VersionThreshold{85, u"9.0.8112.16421"},
    VersionThreshold{86, u"9.10.8102.0"},  VersionThreshold{94, u"9.11.9431.0"},
};

struct WebServerThreshold {
  int number;
  uint32_t version;  // major × 10 + minor
};

// Versions use the same major × 10 + minor encoding as WebServerVersion: 75 stands for 7.5.
constexpr std::array kWebServerVersions{
    WebServerThreshold{53, 60}, WebServerThreshold{54, 51}, WebServerThreshold{55, 50}, WebServerThreshold{56, 40},
    WebServerThreshold{57, 30}, WebServerThreshold{58, 20}, WebServerThreshold{73, 70}, WebServerThreshold{80, 75},
    WebServerThreshold{89, 80},
};

// The questions that read the machine beyond the cheap facts.
Text AnswerFromMachine(int number, const MachineFacts& facts, REGSAM view, const CommandSystem::FileSystemView& files) {
  // The tables are checked before the switch, so a number found in a table never reaches the
  // switch.
  for (const VersionThreshold& threshold : kShellBrowserVersions) {
    if (threshold.number == number) {
      return Bool(FileVersionQuadruple(files.Path(SystemFolder() + u"\\shdocvw.dll")) >=
                  ParseVersionText(threshold.version));
    }
  }
  for (const VersionThreshold& threshold : kInternetExplorerVersions) {
    if (threshold.number == number) return Bool(InternetExplorerAtLeast(view, threshold.version));
  }
  for (const WebServerThreshold& threshold : kWebServerVersions) {
    if (threshold.number == number) {
      const auto version = WebServerVersion(view);
      return Bool(version.has_value() && *version >= threshold.version);
    }
  }
  // The token is opened for every question in the switch, including those that do not use it.
  const UserToken token;
  switch (number) {
    // The non-NT family answers TRUE without any membership check.
    case 0: return Bool(!facts.os.ntFamily || token.Member(WinBuiltinAdministratorsSid));
    case 33:
    case 34: {
      // SystemLanguage appends "\winver.exe" to the mapped system folder.
      const auto language = SystemLanguage(files.Path(SystemFolder()));
      if (!language.has_value()) return Text();
      // 33 gives the numeric language id and 34 gives its name; if the name cannot be found, the
      // result is "".
      if (number == 33) return IntToText(*language);
      wchar_t name[128];
      return VerLanguageNameW(*language, name, 128) == 0 ? Text() : FromWide(name);
    }
    case 35:
    case 36: {
      // The family decides which CurrentVersion key holds the registration values.
      const wchar_t* key = facts.os.ntFamily ? L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"
                                             : L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
      const wchar_t* value = number == 35 ? L"RegisteredOwner" : L"RegisteredOrganization";
      return ReadRegistryText(HKEY_LOCAL_MACHINE, key, value, view).value_or(Text());
    }
    case 59: return Text();  // no web server integration: no anonymous account to name
    case 60: return token.Account().first;
    case 61: {
      wchar_t name[16];
      DWORD length = 16;
      // The buffer of 16 holds the longest computer name plus its terminator; on success length
      // excludes the terminator.
      return GetComputerNameW(name, &length) ? FromWide(name, length) : Text();
    }
    case 62: return facts.os.ntFamily ? token.Account().second : Text();
    case 63: return StrongestGroup(token);
    case 64: {
      HDC screen = GetDC(nullptr);
      // "-1" is returned when no screen device context is available.
      if (screen == nullptr) return u"-1";
      const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
      ReleaseDC(nullptr, screen);
      return IntToText(dpi);
    }
    case 65: {
      // The 64-bit engine answers as the 32-bit engine does on 64-bit Windows.
      if constexpr (sizeof(void*) == 8) return Bool(true);
      return Bool(RunningUnderWow64());
    }
    case 66: return Bool(GetSystemMetrics(SM_TABLETPC) != 0);
    case 67: return Bool(GetSystemMetrics(SM_MEDIACENTER) != 0);
    case 70: return Bool(InsideVmware());
    // Virtual PC's private instruction faults everywhere else; a 64-bit
    // process cannot run it at all, and no such machine runs 64-bit Windows.
    case 71: return Bool(false);
    // TRUE when the CPU reports neither that hypervisor nor a mainboard text containing
    // "microsoft"; a mainboard text WMI could not read counts as no match.
    case 74: return Bool(!InsideVmware() && !ContainsIgnoreCase(MainboardText(), u"microsoft"));
    case 75: return NativeArchitecture();
    case 77: return Bool(token.Elevated());
    case 90: {
      const Text board = MainboardText();
      // TRUE for a board text that contains "microsoft" but not "surface pro", ignoring case.
      return Bool(ContainsIgnoreCase(board, u"microsoft") && !ContainsIgnoreCase(board, u"surface pro"));
    }
    case 91: {
      SYSTEM_INFO info{};
      GetSystemInfo(&info);
      return IntToText(info.dwNumberOfProcessors);
    }
    // TARGETDIR is mapped through the file-system view; an empty value gives FALSE.
    case 96: return Bool(OnSolidStateDrive(files.Path(GetVariable(u"TARGETDIR"))));
    default: return Text();  // not a question of the script format
  }
}

// Shell folders by number: the per-user folder and, where there is one, the
// all-users folder (-1: none).
struct ShellFolder {
  int number;
  int user;
  int allUsers;
};

constexpr int kProfilesFolder = 0x3e;  // the folder that holds all profiles

// Each number maps to a CSIDL. An allUsers value of -1 means the per-user folder is used even when
// all users were asked for.
constexpr std::array kShellFolders{
    ShellFolder{0, CSIDL_INTERNET_CACHE, -1},
    ShellFolder{1, CSIDL_COOKIES, -1},
    ShellFolder{2, CSIDL_PERSONAL, CSIDL_COMMON_DOCUMENTS},
    ShellFolder{3, CSIDL_FAVORITES, CSIDL_COMMON_FAVORITES},
    ShellFolder{4, CSIDL_MYMUSIC, CSIDL_COMMON_MUSIC},
    ShellFolder{5, CSIDL_MYPICTURES, CSIDL_COMMON_PICTURES},
    ShellFolder{6, CSIDL_MYVIDEO, CSIDL_COMMON_VIDEO},
    ShellFolder{7, CSIDL_NETHOOD, -1},
    ShellFolder{8, CSIDL_PRINTHOOD, -1},
    ShellFolder{11, CSIDL_ADMINTOOLS, CSIDL_COMMON_ADMINTOOLS},
    ShellFolder{12, CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU},
    ShellFolder{13, CSIDL_STARTUP, CSIDL_COMMON_STARTUP},
    ShellFolder{14, CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS},
    ShellFolder{15, CSIDL_APPDATA, CSIDL_COMMON_APPDATA},
    ShellFolder{16, CSIDL_CDBURN_AREA, -1},
    ShellFolder{17, CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY},
    ShellFolder{18, CSIDL_FONTS, -1},
    ShellFolder{19, CSIDL_PROFILE, kProfilesFolder},
    ShellFolder{21, CSIDL_RECENT, -1},
    ShellFolder{22, CSIDL_SENDTO, -1},
    ShellFolder{24, CSIDL_TEMPLATES, -1},
    ShellFolder{28, CSIDL_LOCAL_APPDATA, -1},
};

// Tries three lookups in order: the shell's ID list, then SHGetFolderPath, then, for the profiles
// folder only, GetProfilesDirectory. Each one is accepted only when it gives a non-empty path.
Text SpecialFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  LPITEMIDLIST list = nullptr;
  if (SUCCEEDED(SHGetSpecialFolderLocation(GetDesktopWindow(), csidl, &list)) && list != nullptr) {
    const BOOL found = SHGetPathFromIDListW(list, path);
    // The ID list is freed whether or not a path was found.
    CoTaskMemFree(list);
    if (found && path[0] != L'\0') return FromWide(path);
  }
  if (SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)) && path[0] != L'\0') {
    return FromWide(path);
  }
  if (csidl == kProfilesFolder) {
    DWORD length = MAX_PATH;
    if (GetProfilesDirectoryW(path, &length)) return FromWide(path);
  }
  return Text();
}

Text FirstCdDrive() {
  // Drives are scanned from A to Z; the root it returns, such as "D:\", already ends in a
  // backslash.
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    const wchar_t root[] = {letter, L':', L'\\', L'\0'};
    if (GetDriveTypeW(root) == DRIVE_CDROM) return FromWide(root);
  }
  return Text();
}

// The text of a registry value up to its first ",".
Text UpToComma(const std::optional<Text>& value) {
  if (!value.has_value()) return Text();
  // With no comma, find gives npos and substr keeps the whole text: "c:\web,,201" gives "c:\web",
  // while "c:\web" stays as it is.
  return value->substr(0, value->find(u','));
}

Text WebRoot(CommandSystem& system, REGSAM view) {
  // Environment references in the configured root are expanded; if it is empty, the two Virtual
  // Roots values "/" and "/," are tried in that order.
  Text root = system.ExpandEnvironment(ReadRegistryText(HKEY_LOCAL_MACHINE, kInetStpKey, L"PathWWWRoot", view).value_or(Text()));
  constexpr const wchar_t* kVirtualRoots = L"SYSTEM\\CurrentControlSet\\Services\\W3SVC\\Parameters\\Virtual Roots";
  if (root.empty()) root = UpToComma(ReadRegistryText(HKEY_LOCAL_MACHINE, kVirtualRoots, L"/", view));
  if (root.empty()) root = UpToComma(ReadRegistryText(HKEY_LOCAL_MACHINE, kVirtualRoots, L"/,", view));
  return root;
}

Text FolderLocation(CommandContext& context, int number, bool allUsers, REGSAM view) {
  for (const ShellFolder& folder : kShellFolders) {
    // allUsers takes effect only when the row has an all-users id.
    if (folder.number == number) return SpecialFolder(allUsers && folder.allUsers >= 0 ? folder.allUsers : folder.user);
  }
  switch (number) {
    case 9:
      return ReadRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup", L"BootDir", view)
          .value_or(Text());
    case 10: return FirstCdDrive();
    case 20:
      return ReadRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                              allUsers ? L"CommonFilesDir" : L"ProgramFilesDir", view)
          .value_or(Text());
    case 23: {
      // With 32-bit views the WOW64 system folder is used; when that call fails, as it does on
      // 32-bit Windows, the native system folder is returned.
      if (Uses32BitViews(context.engine.bitnessView.mode)) {
        wchar_t buffer[MAX_PATH];
        const UINT length = GetSystemWow64DirectoryW(buffer, MAX_PATH);
        if (length > 0 && length < MAX_PATH) return FromWide(buffer, length);
      }
      return SystemFolder();
    }
    case 25: {
      wchar_t buffer[MAX_PATH];
      const UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
      return length == 0 || length >= MAX_PATH ? Text() : FromWide(buffer, length);
    }
    case 26: {
      const auto appData = ReadRegistryText(
          HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", L"AppData", view);
      if (!appData.has_value() || appData->empty()) return Text();
      // An AppData of "C:\Data" gives "C:\Data\Microsoft\Internet Explorer\Quick Launch\".
      return WithTrailingBackslash(*appData) + u"Microsoft\\Internet Explorer\\Quick Launch\\";
    }
    case 27: return WebRoot(SystemOf(context), view);
    default: return Text();
  }
}

}  // namespace

void RunGetSystemSettings(CommandContext& context) {
  const Text output = context.Parameter(1);
  const int32_t number = NumberParameter(context, 2);
  DeclareOutput(output);
  // The registry and file-system view objects stay alive until the command ends, so every lookup
  // below runs inside them.
  const SelectRegistryView registry(context.engine.bitnessView);
  const auto files = SystemOf(context).EnterFileSystemView(context.engine);
  const REGSAM view = registry.Access(0);
  const MachineFacts facts = ReadMachineFacts(view);
  const std::optional<Text> cheap = AnswerFromFacts(number, facts);
  // The machine is queried only when the facts return nothing.
  const Text answer = cheap.has_value() ? *cheap : AnswerFromMachine(number, facts, view, *files);
  StoreDeclaredOutput(output, answer, OriginOf(context));
}

void RunGetOsOrSpLevel(CommandContext& context) {
  const Text output = context.Parameter(1);
  const bool name = FlagParameter(context, 2);
  DeclareOutput(output);
  const SelectRegistryView registry(context.engine.bitnessView);
  const auto files = SystemOf(context).EnterFileSystemView(context.engine);
  const OsFacts os = ReadOsFacts(registry.Access(0));
  // The name flag chooses between the level name and the service-pack number.
  StoreDeclaredOutput(output, name ? OsLevelName(os) : IntToText(os.servicePack), OriginOf(context));
}

void RunGetFolderLocation(CommandContext& context) {
  const Text output = context.Parameter(1);
  const int32_t number = NumberParameter(context, 2);
  const bool allUsers = FlagParameter(context, 3);
  DeclareOutput(output);
  const SelectRegistryView registry(context.engine.bitnessView);
  const auto files = SystemOf(context).EnterFileSystemView(context.engine);
  const Text folder = FolderLocation(context, number, allUsers, registry.Access(0));
  // A non-empty folder gets a trailing backslash; a folder not found stays "".
  StoreDeclaredOutput(output, WithTrailingBackslash(folder), OriginOf(context));
}

void RunIsMsiSetupInstalled(CommandContext& context) {
  const Text productCode = PathParameter(context, 1);
  const Text output = context.Parameter(2);
  DeclareOutput(output);
  // Only INSTALLSTATE_DEFAULT counts; every other state, including unknown products, gives FALSE.
  const bool installed = MsiQueryProductStateW(Wide(productCode)) == INSTALLSTATE_DEFAULT;
  // The origin given for the stored value is the MSI call the answer came from.
  StoreDeclaredOutput(output, Bool(installed), u"MsiQueryProductState");
}

}  // namespace quorvex
