/*
 * Answers the cache path questions on Windows by reading Ident.Cache registry entries in the
 * 32-bit view, probing file attributes and asking the shell for system folders. CacheRoot layers
 * OVERRIDECACHE, the product's Ident.Cache root and the system folders. CachePerMachine builds on
 * CacheRoot(false) and FindCachedSetup, and DefaultNativeLogBase combines both with the
 * REVISIONCODE and PRODUCTCODE variables. Nothing is kept between calls, so each answer reflects
 * the registry, disk and variables at that moment.
 */
#include <windows.h>

#include <shlobj.h>

#include <array>

#include "engine/variables.h"
#include "native/engine_cache_paths.h"
#include "native/native_log.h"
#include "platform/registry_key.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// The engine's own entries live where a 32-bit engine keeps them.
constexpr REGSAM kEngineView = KEY_WOW64_32KEY;

// An empty folder stays empty instead of becoming a lone backslash, so FindCachedSetup can still
// reject it.
Text Slashed(Text folder) {
  if (!folder.empty() && folder.back() != u'\\') folder.push_back(u'\\');
  return folder;
}

// Only the part after the last backslash is searched for a dot: "D:\a.b\setup.x.dat" gives
// "setup.x", and "D:\a.b\setup" gives "setup".
Text BaseNameOf(TextView path) {
  const size_t slash = path.rfind(u'\\');
  TextView name = slash == TextView::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind(u'.');
  return Text(dot == TextView::npos ? name : name.substr(0, dot));
}

// The Ident.Cache folder per machine, or the user's when the machine's
// key is missing or names no existing folder.
std::optional<Text> ProductCacheFolder(TextView productCode) {
  const std::optional<Text> machine = IdentCacheFolder(true, productCode);
  if (machine && IsExistingFolder(*machine)) return machine;
  return IdentCacheFolder(false, productCode);
}

}  // namespace

Text SystemFolderPath(int csidl) {
  wchar_t path[MAX_PATH] = {};
  // A failed call and an empty path both give "", which CacheRoot takes as the cue for its next
  // fallback.
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)) || path[0] == L'\0') return Text();
  return FromWide(path);
}

bool IsExistingFolder(TextView folder) {
  Text path(folder);
  while (path.size() > 3 && path.back() == u'\\') path.pop_back();
  const DWORD attributes = GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsExistingFile(TextView path) {
  const DWORD attributes = GetFileAttributesW(Wide(Text(path)));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<Text> IdentCacheFolder(bool perMachine, TextView productCode) {
  const Text key = Text(kIdentCacheKey) + Text(productCode);
  RegistryKey opened =
      RegistryKey::Open(perMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, Wide(key), KEY_QUERY_VALUE | kEngineView);
  if (!opened) return std::nullopt;
  wchar_t value[MAX_PATH * 2] = {};
  // One character is held back and the buffer starts zeroed, so the text stays terminated even
  // when the stored value fills the buffer without a terminator.
  DWORD size = sizeof value - sizeof(wchar_t);
  DWORD type = 0;
  // The null name reads the key's default value. Other value types yield "" rather than nothing,
  // so callers can tell an unusable value from a missing key. An expandable string is returned as
  // stored.
  if (RegQueryValueExW(opened.Get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return Text();
  }
  return FromWide(value);
}

bool NativeLogExists(TextView base) {
  const NativeLogPaths paths = NativeLogPathsOf(base);
  return IsExistingFile(paths.elements) && IsExistingFile(paths.data) && IsExistingFile(paths.weight) &&
         IsExistingFile(paths.bitness);
}

Text CacheRoot(bool perMachine) {
  const Text overridden = GetVariable(u"OVERRIDECACHE");
  // A set OVERRIDECACHE wins over every other source and is returned as it is.
  if (!overridden.empty()) return overridden;
  if (const std::optional<Text> identFolder = ProductCacheFolder(GetVariable(u"PRODUCTCODE"))) {
    // Example: an entry naming "D:\Cache\R1\" with REVISIONCODE "R1" yields the root "D:\Cache\".
    // Under another revision the system folders below are used instead.
    if (auto root = RootOfRevisionFolder(*identFolder, GetVariable(u"REVISIONCODE"))) return *root;
  }
  Text folder;
  if (perMachine) {
    folder = SystemFolderPath(CSIDL_COMMON_APPDATA);
  } else {
    folder = SystemFolderPath(CSIDL_LOCAL_APPDATA);
    if (folder.empty()) folder = SystemFolderPath(CSIDL_APPDATA);
  }
  if (folder.empty()) {
    Text desktop = SystemFolderPath(CSIDL_DESKTOPDIRECTORY);
    const size_t slash = desktop.rfind(u'\\');
    // Last resort is "Application Data" beside the desktop folder: "D:\Home\Desktop" gives
    // "D:\Home\Application Data", and a desktop path with no backslash gives the bare name.
    folder = (slash == Text::npos ? Text() : desktop.substr(0, slash + 1)) + u"Application Data";
  }
  return Slashed(folder);
}

bool CachePerMachine(TextView setupDatabasePath) {
  // For example, root "D:\Cache\", revision "R1" and MSIFILE "E:\setup.msi" give
  // "D:\Cache\R1\setup.dat".
  const Text candidate =
      CacheRoot(false) + GetVariable(u"REVISIONCODE") + u"\\" + BaseNameOf(setupDatabasePath) + u".dat";
  // No selection file in the user's cache means per machine.
  if (!IsExistingFile(candidate)) return true;
  const size_t slash = setupDatabasePath.rfind(u'\\');
  const TextView folder = slash == TextView::npos ? TextView() : setupDatabasePath.substr(0, slash + 1);
  // Even with a selection file for the user, per machine wins when the setup's folder holds a full
  // cached setup. A path without a backslash gives an empty folder, and so per user.
  return !FindCachedSetup(folder).empty();
}

Text FindCachedSetup(TextView folder) {
  const Text root = Slashed(Text(folder));
  // The folder must also hold qvx.lib; otherwise no .dat file is looked at.
  if (root.empty() || !IsExistingFolder(root) || !IsExistingFile(root + u"qvx.lib")) return Text();
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(Wide(root + u"*.dat"), &found);
  if (search == INVALID_HANDLE_VALUE) return Text();
  Text result;
  do {
    const Text base = BaseNameOf(FromWide(found.cFileName));
    // The first .dat, in the order the search returns them, that has all three companions wins.
    if (IsExistingFile(root + base + u".exe") && IsExistingFile(root + base + u".res") && IsExistingFile(root + base + u".par")) {
      result = root + FromWide(found.cFileName);
      break;
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return result;
}

Text DefaultNativeLogBase() {
  // A per-user installation keeps its log in the per-user cache with the
  // rest of it, from its first run on (before the cache holds the selection
  // file that CachePerMachine looks for).
  const bool perMachine = CachePerMachine(GetVariable(u"MSIFILE")) && IsTrue(GetVariable(u"ALLUSERS"));
  return CacheRoot(perMachine) + GetVariable(u"REVISIONCODE") + u"\\" + GetVariable(u"PRODUCTCODE");
}

bool ProductLogExists(TextView productCode) {
  const std::optional<Text> folder = ProductCacheFolder(productCode);
  // An entry with no text value gives "", which counts as no log.
  if (!folder || folder->empty()) return false;
  return NativeLogExists(Slashed(*folder) + Text(productCode));
}

}  // namespace quorvex
