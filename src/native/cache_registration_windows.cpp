// The cache and registration step of a completed "Apply Changes" and the
// engine cache's housekeeping at the end of a run.
#include <windows.h>

#include <shlobj.h>
#include <winioctl.h>

#include "components/component_model.h"
#include "components/component_selections.h"
#include "engine/execution_log.h"
#include "engine/variables.h"
#include "msi/installer_property_lists.h"
#include "native/engine_cache_paths.h"
#include "native/engine_cache_windows.h"
#include "native/pin_lists.h"
#include "native/uninstall_entry.h"
#include "platform/folder_removal.h"
#include "platform/registry_key.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// The engine's own entries live where a 32-bit engine keeps them.
constexpr REGSAM kEngineView = KEY_WOW64_32KEY;

void Trace(TextView text) { ExecutionLog().WriteLogLine(u"      <Trace>" + Text(text) + u"</Trace>"); }

Text ParentFolder(TextView folder) {
  while (!folder.empty() && folder.back() == u'\\') folder.remove_suffix(1);
  const size_t slash = folder.rfind(u'\\');
  return slash == TextView::npos ? Text() : Text(folder.substr(0, slash + 1));
}

Text WithoutBackslash(Text folder) {
  while (folder.size() > 3 && folder.back() == u'\\') folder.pop_back();
  return folder;
}

// A copy into the cache: the target loses read-only and other attributes
// first; a copy that fails (a missing source, the running cached setup
// copied onto itself) is skipped.
void CopyIntoCache(const Text& source, const Text& target) {
  if (EqualsIgnoreCase(source, target)) return;
  SetFileAttributesW(Wide(target), FILE_ATTRIBUTE_NORMAL);
  CopyFileW(Wide(source), Wide(target), FALSE);
}

std::string ListFileBytes(const std::vector<Text>& items) {
  std::string bytes;
  for (const Text& item : items) bytes += TextToUtf8(ReplaceAll(ReplaceAll(item, u"\r\n", u"$NEWLINE$"), u"\n", u"$NEWLINE$")) + "\r\n";
  return bytes;
}

bool WriteTextValue(HKEY key, TextView name, TextView text) {
  const Text value(text);
  return RegSetValueExW(key, name.empty() ? nullptr : Wide(Text(name)), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(Wide(value)),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool WriteNumberValue(HKEY key, TextView name, uint32_t number) {
  const DWORD value = number;
  return RegSetValueExW(key, Wide(Text(name)), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
         ERROR_SUCCESS;
}

// Deletes the key named child right below parentPath, with everything in it;
// child must name exactly one key.
void DeleteChildKey(HKEY root, TextView parentPath, TextView child) {
  if (!IsSingleEntryName(child)) return;
  Text parent(parentPath);
  while (!parent.empty() && parent.back() == u'\\') parent.pop_back();
  RegistryKey opened = RegistryKey::Open(root, Wide(parent), KEY_ALL_ACCESS | kEngineView);
  if (opened) RegDeleteTreeW(opened.Get(), Wide(Text(child)));
  if (opened) RegDeleteKeyExW(opened.Get(), Wide(Text(child)), kEngineView, 0);
}

// Removes the key at path, then its parents down to stop (not stop
// itself), each only while it holds neither keys nor values: the engine's
// own keys go with the last product registered in them. (The system's
// uninstall key is never removed.)
void RemoveEmptyKeys(HKEY root, Text path, TextView stop) {
  while (path.size() > stop.size() && StartsWithIgnoreCase(path, stop) && path[stop.size()] == u'\\') {
    {
      RegistryKey key = RegistryKey::Open(root, Wide(path), KEY_QUERY_VALUE | kEngineView);
      DWORD subKeys = 0;
      DWORD values = 0;
      if (key && (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                                   nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
                  subKeys != 0 || values != 0)) {
        return;
      }
    }
    RegDeleteKeyExW(root, Wide(path), kEngineView, 0);
    path.resize(path.rfind(u'\\'));
  }
}

// Schedules folder and everything below it for deletion at the next
// restart, deepest first. A link is scheduled as itself, never followed.
void DeleteTreeAtRestart(const Text& folder) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(Wide(folder + u"\\*"), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const Text name = FromWide(found.cFileName);
      if (name == u"." || name == u"..") continue;
      const Text path = folder + u"\\" + name;
      const bool realFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                              (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
      if (realFolder) {
        DeleteTreeAtRestart(path);
      } else {
        MoveFileExW(Wide(path), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  if (!MoveFileExW(Wide(folder), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
    Trace(u"Apply Changes: " + folder + u" could not be scheduled for deletion at restart");
  }
}

// What stays of a cache folder that could not be emptied (a file in use)
// is moved aside to "~N" beside it and deleted at the next restart.
void RemoveAtRestart(const Text& cacheFolder) {
  const Text parent = ParentFolder(cacheFolder);
  Text folder = WithoutBackslash(cacheFolder);
  for (int number = 0; number < 10000; ++number) {
    const Text aside = parent + u"~" + IntToText(number);
    if (GetFileAttributesW(Wide(aside)) != INVALID_FILE_ATTRIBUTES) continue;
    if (MoveFileExW(Wide(folder), Wide(aside), 0)) folder = aside;
    break;
  }
  DeleteTreeAtRestart(folder);
}

// The names of the sub-folders of folder (links among them too).
std::vector<Text> SubfoldersOf(const Text& folder) {
  std::vector<Text> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(Wide(folder + u"*"), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const Text name = FromWide(found.cFileName);
    if (name != u"." && name != u".." && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

}  // namespace

bool SetCacheCompression(TextView folder) {
  HANDLE handle = CreateFileW(Wide(WithoutBackslash(Text(folder))), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  USHORT format = IsTrue(GetVariable(u"ZARP_COMPRESS_INSTALLER_CACHE")) ? COMPRESSION_FORMAT_LZNT1 : COMPRESSION_FORMAT_NONE;
  DWORD returned = 0;
  const bool accepted =
      DeviceIoControl(handle, FSCTL_SET_COMPRESSION, &format, sizeof format, nullptr, 0, &returned, nullptr) != FALSE;
  CloseHandle(handle);
  return accepted;
}

void WindowsEngineCache::AfterApplyChanges(bool install, bool uninstall) {
  const Text root = CacheRoot(IsTrue(GetVariable(u"ALLUSERS")));
  // Everything below is created in and removed from this one folder of the
  // root: a revision code that names anything else is never used.
  if (!IsSingleEntryName(revisionCode_) || root.empty() || root.back() != u'\\') {
    Trace(u"Apply Changes: no engine cache for the revision code \"" + revisionCode_ + u"\"");
    return;
  }
  const Text cacheFolder = CacheFolderOf(root);
  const bool storing = install || !uninstall;
  bool removed = false;
  if (storing) {
    StoreCache(cacheFolder);
  } else if (!EqualsIgnoreCase(GetVariable(u"SAVEDATA"), u"TRUE") && !EqualsIgnoreCase(GetVariable(u"MODIFY"), u"TRUE")) {
    RemoveCache(cacheFolder);
    removed = true;
  }
  if (storing) {
    Register(root, cacheFolder);
  } else {
    Unregister(removed);
  }
  ++registrations_;
}

void WindowsEngineCache::StoreCache(const Text& cacheFolder) {
  SHCreateDirectoryExW(nullptr, Wide(cacheFolder), nullptr);
  SetCacheCompression(cacheFolder);
  if (image_.SetupKind == 2) {
    HANDLE marker = CreateFileW(Wide(cacheFolder + productCode_), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  }
  CopyIntoCache(executableFile_, cacheFolder + executableName_);
  for (const Text& name : {baseName_ + u".msi", baseName_ + u".res", Text(u"qvx.lib"), Text(u"setup.bmp")}) {
    CopyIntoCache(executableFolder_ + name, cacheFolder + name);
  }
  const SelectionSave saved =
      SaveSelections(Components(), engine_, files_, cacheFolder + baseName_ + u".dat", SelectionSaveMode::Full);
  if (saved.outcome == SelectionSaveOutcome::Failed) Trace(u"Apply Changes: the selection was not saved: " + saved.error);
  files_.WriteFile(cacheFolder + baseName_ + u".par", ListFileBytes(InstallerPropertyLists().PropertyList()));
  files_.WriteFile(cacheFolder + baseName_ + u".lnk", ListFileBytes(PinLists().shortcuts));
  if (!log_.Flush()) Trace(u"Apply Changes: the native log could not be written to the engine cache");
  const Text language = GetVariable(u"LANGUAGE");
  if (!language.empty()) {
    files_.WriteFile(cacheFolder + baseName_ + u".lan", TextToUtf8(language) + "\r\n");
  } else {
    DeleteFileW(Wide(cacheFolder + baseName_ + u".lan"));
  }
  completed_ = true;
  cacheRemoved_ = false;
}

void WindowsEngineCache::RemoveCache(const Text& cacheFolder) {
  // A log kept where NATIVE_LOGGING puts it outlives the cache.
  std::vector<std::pair<Text, ComponentFileRead>> keptLog;
  if (!GetVariable(u"NATIVE_LOGGING").empty() && IsRevisionInstalled()) {
    const NativeLogPaths paths = NativeLogPathsOf(log_.NativeLogBase());
    for (const Text& path : {paths.elements, paths.data, paths.weight, paths.bitness}) {
      keptLog.emplace_back(path, files_.ReadFile(path));
    }
  }
  if (image_.SetupKind == 2) DeleteFileW(Wide(cacheFolder + productCode_));
  if (!RemoveFolderTree(cacheFolder)) RemoveAtRestart(cacheFolder);
  cacheRemoved_ = true;
  for (const auto& [path, read] : keptLog) {
    if (read.state != ComponentFileRead::State::Read) continue;
    SHCreateDirectoryExW(nullptr, Wide(ParentFolder(path)), nullptr);
    files_.WriteFile(path, read.bytes);
  }
}

void WindowsEngineCache::Register(const Text& root, const Text& cacheFolder) {
  const HKEY registrationRoot = IsTrue(GetVariable(u"ALLUSERS")) ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  const Text title = GetVariable(u"TITLE");
  if (!IsSingleEntryName(title) || !IsSingleEntryName(productCode_)) {
    Trace(u"Apply Changes: the product is not registered: its title or product code does not name one key");
    return;
  }
  const REGSAM access = KEY_SET_VALUE | KEY_QUERY_VALUE | kEngineView;
  if (RegistryKey key = RegistryKey::Create(registrationRoot, Wide(Text(kUninstallKey) + productCode_), access)) {
    WriteTextValue(key.Get(), u"UninstallString", ProductCodeUninstallString(cacheFolder, baseName_));
  }

  UninstallEntryFacts facts;
  facts.cacheFolder = cacheFolder;
  facts.executableName = executableName_;
  facts.title = title;
  facts.publisher = image_.Publisher;
  facts.contact = image_.Contact;
  facts.helpLink = image_.HelpLink;
  facts.updateLink = image_.UpdateLink;
  facts.comments = image_.Comments;
  facts.version = image_.Version;
  facts.installLocation = GetVariable(u"TARGETDIR");
  const int64_t installed = Components().SelectionSize();
  facts.installedBytes = installed > 0 ? static_cast<uint64_t>(installed) : 0;
  bool written = false;
  if (RegistryKey key = RegistryKey::Create(registrationRoot, Wide(Text(kUninstallKey) + title), access)) {
    written = true;
    for (const RegistrationValue& value : UninstallEntryValues(facts)) {
      written &= value.isNumber ? WriteNumberValue(key.Get(), value.name, value.number)
                                : WriteTextValue(key.Get(), value.name, value.text);
    }
  }
  if (!written) Trace(u"Apply Changes: the uninstall entry of " + title + u" could not be written");

  const VersionNumbers version = ParseVersionNumbers(image_.Version);
  if (RegistryKey key = RegistryKey::Create(registrationRoot, Wide(Text(kIdentCacheKey) + productCode_), access)) {
    WriteNumberValue(key.Get(), u"VersionMajor", version.major);
    WriteNumberValue(key.Get(), u"VersionMinor", version.minor);
    WriteTextValue(key.Get(), u"", root + revisionCode_ + u"\\");
  }
  files_.WriteFile(cacheFolder + Text(kInstanceFileName),
                   ComposeInstanceIdentity(InstanceIdentity{productCode_, revisionCode_, title}));
}

// The uninstall entry and the Ident.Cache entry go under both roots. The
// entry named by the product code goes with the cache it names. A title that
// names no single key is never used: the entry of the title the run started
// with goes instead, and no other.
void WindowsEngineCache::Unregister(bool cacheRemoved) {
  const Text current = GetVariable(u"TITLE");
  const Text title = IsSingleEntryName(current) ? current : startTitle_;
  for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) DeleteChildKey(root, kUninstallKey, title);
  for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) DeleteChildKey(root, kIdentCacheKey, productCode_);
  for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    if (cacheRemoved) DeleteChildKey(root, kUninstallKey, productCode_);
    RemoveEmptyKeys(root, WithoutBackslash(Text(kIdentCacheKey)), u"SOFTWARE");
  }
}

void WindowsEngineCache::CacheHousekeeping(bool normalEnd) {
  const Text cacheFolder = CacheFolderOf(CacheRoot(CachePerMachine(setupDatabasePath_)));
  if (normalEnd && image_.SetupKind == 2 &&
      EqualsIgnoreCase(image_.Settings.ExpandSettings(u"#CACHESOURCES#"), u"FALSE")) {
    for (const Text& name : SubfoldersOf(cacheFolder)) {
      if (!EqualsIgnoreCase(name, u"OFFLINE")) RemoveFolderTree(cacheFolder + name);
    }
  }
  if (cacheRemoved_ || !IsSingleEntryName(revisionCode_)) return;
  SetFileAttributesW(Wide(WithoutBackslash(cacheFolder)), FILE_ATTRIBUTE_HIDDEN);
  SetCacheCompression(cacheFolder);
  if (engine_.persistedVariables.empty()) return;
  SHCreateDirectoryExW(nullptr, Wide(cacheFolder), nullptr);
  SetCacheCompression(cacheFolder);
  const SelectionSave saved = SaveSelections(Components(), engine_, files_, cacheFolder + baseName_ + u".dat",
                                             completed_ ? SelectionSaveMode::Full : SelectionSaveMode::Update);
  if (saved.outcome == SelectionSaveOutcome::Failed) Trace(u"The cached selection was not saved: " + saved.error);
}

}  // namespace quorvex
