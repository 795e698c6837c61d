/*
 * Builds the engine cache state at start-up and keeps its paths current. BootStrap runs
 * ReadIdentity first, which settles and publishes PRODUCTCODE and REVISIONCODE; CacheRoot and
 * CacheFolderOf depend on both. It then publishes the cache folder and uninstall link, decides
 * between upgrade and maintenance from the native log and Windows Installer, loads the selection
 * and list files, and calls LoadEarlierInstallation. Results reach the rest of the engine as
 * variables set with a Bootstrap or Initialization origin, and through installedShortcuts_ and
 * refusedIdentity_. RefreshCachePaths recomputes only when its RefreshInputs change, and
 * OverrideEngineCache tests a folder by creating it and then removing what it made.
 */
#include "native/engine_cache_windows.h"

#include <windows.h>

#include <msi.h>
#include <shlobj.h>

#include <limits>

#include "components/component_model.h"
#include "components/component_selections.h"
#include "engine/execution_log.h"
#include "engine/variables.h"
#include "engine/windows/system_values_windows.h"
#include "msi/installer_property_lists.h"
#include "native/engine_cache_paths.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

constexpr TextView kBootstrapOrigin = u"Bootstrap";
constexpr TextView kInitializationOrigin = u"Initialization";
constexpr int kInstalledState = INSTALLSTATE_DEFAULT;

Text Slashed(Text folder) {
  if (!folder.empty() && folder.back() != u'\\') folder.push_back(u'\\');
  return folder;
}

// For example, "D:\a\b\" and "D:\a\b" both give "D:\a\", and a name with no backslash gives "".
Text ParentFolder(TextView path) {
  while (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
  const size_t slash = path.rfind(u'\\');
  return slash == TextView::npos ? Text() : Text(path.substr(0, slash + 1));
}

// For example, "D:\Cache\R1\" gives "R1".
Text LastFolderName(TextView folder) {
  while (!folder.empty() && folder.back() == u'\\') folder.remove_suffix(1);
  const size_t slash = folder.rfind(u'\\');
  return Text(slash == TextView::npos ? folder : folder.substr(slash + 1));
}

void Publish(TextView name, TextView value) { SetVariable(name, value, kBootstrapOrigin); }

void Trace(TextView text) { ExecutionLog().WriteLogLine(u"      <Trace>" + Text(text) + u"</Trace>"); }

// A UTF-8 list file, one item per line; "$NEWLINE$" stands for a line
// break inside an item. Nothing when the file is missing or unreadable.
std::optional<std::vector<Text>> ReadListFile(ComponentSystem& files, TextView path) {
  const ComponentFileRead read = files.ReadFile(path);
  if (read.state != ComponentFileRead::State::Read) return std::nullopt;
  std::string_view bytes = read.bytes;
  // A three-byte prefix at the very start is dropped so it does not open the first item.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::vector<Text> items;
  size_t start = 0;
  // Each newline ends an item and a trailing CR is cut, so "a\r\nb" gives two items. A final
  // newline adds no empty item, but a blank line in the middle gives an empty one.
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    items.push_back(ReplaceAll(Utf8ToText(line), u"$NEWLINE$", u"\r\n"));
    start = end + 1;
  }
  return items;
}

// The "*.dat" files of folder other than "instance.dat".
std::vector<Text> DataFilesOf(ComponentSystem& files, const Text& folder) {
  std::vector<Text> names;
  for (Text& name : files.ListFiles(folder, u"*.dat")) {
    // The extension is checked again here, case-insensitively, rather than trusting the listing's
    // pattern. A bare ".dat" name is too short to pass.
    const bool dat = name.size() > 4 && EqualsIgnoreCase(TextView(name).substr(name.size() - 4), u".dat");
    if (dat && !EqualsIgnoreCase(name, kInstanceFileName)) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace

WindowsEngineCache::WindowsEngineCache(EngineState& engine, const ScriptImage& image, TNativeLog& log,
                                       ComponentSystem& files, TextView executableFile, TextView setupDatabasePath)
    : engine_(engine),
      image_(image),
      log_(log),
      files_(files),
      executableFile_(executableFile),
      setupDatabasePath_(setupDatabasePath) {
  const size_t slash = executableFile_.rfind(u'\\');
  // Without a backslash, rfind gives npos and npos + 1 wraps to 0, so the folder is empty and the
  // name is the whole path.
  executableFolder_ = executableFile_.substr(0, slash + 1);
  executableName_ = executableFile_.substr(slash + 1);
  const size_t dot = executableName_.rfind(u'.');
  // For example, "setup.exe" gives the base "setup", which names the .dat, .lnk and .par files in
  // the cache.
  baseName_ = dot == Text::npos ? executableName_ : executableName_.substr(0, dot);
}

void WindowsEngineCache::BootStrap(const ScriptImage& image) {
  // This must run first: it publishes PRODUCTCODE and REVISIONCODE and sets revisionCode_, which
  // CacheRoot and CacheFolderOf below read.
  ReadIdentity(image);
  const Text title = VariableExists(u"TITLE") ? GetVariable(u"TITLE") : image.Title;
  startTitle_ = title;

  const bool administrator = RunsAsAdministrator();
  const Text defaultTarget = DefaultTargetFolder(administrator);
  // The administrator check decides both the default target and the cache scope published here.
  const Text cacheFolder = CacheFolderOf(CacheRoot(administrator));
  Publish(u"UNINSTALLLINK", cacheFolder + executableName_);
  Publish(u"ENGINECACHE", cacheFolder);
  // A setup of kind 2 reads its data from the cache folder; any other kind reads it from a data
  // folder beside the executable.
  Publish(u"DATADIR", image.SetupKind == 2 ? cacheFolder : executableFolder_ + u"data\\");
  // Forces the next RefreshCachePaths to recompute instead of matching inputs recorded before this
  // bootstrap.
  lastRefresh_.reset();

  const bool needsUpgrade = NeedsUpgrade();
  Publish(u"NEEDSUPGRADE", BoolText(needsUpgrade));
  bool loadOldDataNow = false;
  bool maintenance = false;
  // Upgrade and maintenance exclude each other: a needed upgrade already implies an installed
  // product, yet maintenance then stays false.
  if (needsUpgrade) {
    loadOldDataNow = EqualsIgnoreCase(image.Settings.ExpandSettings(u"#LOADOLDDATA#"), u"TRUE");
  } else {
    maintenance = ProductState(productCode_) == kInstalledState;
  }
  Publish(u"MAINTENANCE", BoolText(maintenance));

  ComponentModel& model = Components();
  model.installedTotal = 0;
  // The sizes the builder measured for the components of the script.
  if (model.sizes.empty()) model.sizes = image.ComponentPairs;
  // This scope comes from CachePerMachine, not from the administrator check, so the selection file
  // can sit in a different cache than ENGINECACHE.
  const Text selectionFolder = CacheFolderOf(CacheRoot(CachePerMachine(setupDatabasePath_)));
  const Text selectionFile = selectionFolder + baseName_ + u".dat";
  if (maintenance) {
    LoadSelectionOf(selectionFile, false);
    for (size_t index = 0; index < model.names.size(); ++index) {
      if (model.IsComponentSelected(model.names[index])) {
        // Sizes come from a file: the sum stops at the ends of the range.
        const int64_t size = model.ComponentSize(model.names[index]);
        if (__builtin_add_overflow(model.installedTotal, size, &model.installedTotal)) {
          // Overflow needs a size with the same sign as the total, so a negative size saturates at
          // the minimum and a positive one at the maximum.
          model.installedTotal = size < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        }
      }
    }
    // Each list is taken only when its file can be read; a missing file leaves the earlier values
    // in place.
    if (auto shortcuts = ReadListFile(files_, selectionFolder + baseName_ + u".lnk")) installedShortcuts_ = *shortcuts;
    if (auto properties = ReadListFile(files_, selectionFolder + baseName_ + u".par")) {
      InstallerPropertyLists().ClearPropertyList();
      for (const Text& item : *properties) InstallerPropertyLists().AddPropertyListItem(item);
    }
  } else {
    // A first run starts from an empty component model holding only the predefined component. It
    // publishes the defaults before the selection file is read.
    model.ResetComponents();
    model.DefineComponent(kPredefinedComponent, u"", true);
    InstallerPropertyLists().ClearPropertyList();
    Publish(u"TARGETDIR", defaultTarget);
    Publish(u"STARTMENU", title);
    Publish(u"ALLUSERS", BoolText(administrator));
    LoadSelectionOf(selectionFile, false);
  }

  LoadEarlierInstallation(image, loadOldDataNow);

  SetVariable(u"NEWINSTANCE", u"FALSE", kInitializationOrigin);
  // NEWINSTANCE becomes TRUE only when the product is already present (maintenance or upgrade) and
  // no identity file sits beside the setup.
  if (!hasInstanceFile_ && (maintenance || needsUpgrade)) SetVariable(u"NEWINSTANCE", u"TRUE", kInitializationOrigin);
}

// The identity file beside the setup replaces the script's product code,
// revision code and title, but only when it holds two braced GUIDs and a
// title that names one key: an uninstall deletes what these name.
void WindowsEngineCache::ReadIdentity(const ScriptImage& image) {
  productCode_ = image.ProductCode;
  revisionCode_ = image.RevisionCode;
  hasInstanceFile_ = false;
  // These are cleared first so a repeated call does not keep an earlier file's result.
  refusedIdentity_.clear();
  const Text path = executableFolder_ + Text(kInstanceFileName);
  const ComponentFileRead read = files_.ReadFile(path);
  // Any state but Missing counts as an identity file, so an unreadable one is refused with the
  // read's reason instead of being ignored.
  if (read.state != ComponentFileRead::State::Missing) {
    hasInstanceFile_ = true;
    const InstanceIdentityParse parse =
        read.state == ComponentFileRead::State::Read ? ParseInstanceIdentity(read.bytes) : InstanceIdentityParse{};
    if (parse.identity) {
      productCode_ = parse.identity->productCode;
      revisionCode_ = parse.identity->revisionCode;
      Publish(u"TITLE", parse.identity->title);
    } else {
      // The parser's error is preferred; read.reason explains the unreadable case, where the parse
      // stays empty.
      refusedIdentity_ = path + u": " + (parse.error.empty() ? read.reason : Utf8ToText(parse.error));
      Trace(u"The identity file was not used: " + refusedIdentity_);
    }
  }
  // Published whether or not the file was used, from the script's values when it was not.
  Publish(u"PRODUCTCODE", productCode_);
  Publish(u"REVISIONCODE", revisionCode_);
}

// Program files (as a 32-bit engine sees them) for an administrator, else
// the folder above the user's documents; then the title.
Text WindowsEngineCache::DefaultTargetFolder(bool administrator) const {
  // For a non-administrator with documents at "D:\Home\Documents", this gives "D:\Home\" followed
  // by the title and a backslash.
  const Text base = administrator ? SystemFolderPath(CSIDL_PROGRAM_FILESX86) : ParentFolder(SystemFolderPath(CSIDL_PERSONAL));
  const Text title = VariableExists(u"TITLE") ? GetVariable(u"TITLE") : image_.Title;
  return Slashed(base) + title + u"\\";
}

bool WindowsEngineCache::NeedsUpgrade() {
  // Both the native check (through ProductState) and Windows Installer must report the product
  // installed. Then a package code that differs from the revision code, ignoring case, means an
  // upgrade.
  if (ProductState(productCode_) != kInstalledState) return false;
  if (MsiQueryProductStateW(Wide(productCode_)) != INSTALLSTATE_DEFAULT) return false;
  wchar_t packageCode[64] = {};
  DWORD size = 64;
  // Any failure to read the package code, including one too long for the 64-character buffer,
  // means no upgrade.
  if (MsiGetProductInfoW(Wide(productCode_), L"PackageCode", packageCode, &size) != ERROR_SUCCESS) {
    return false;
  }
  return !EqualsIgnoreCase(FromWide(packageCode), revisionCode_);
}

int WindowsEngineCache::ProductState(TextView productCode) {
  // The native engine's own record is consulted before Windows Installer, and an empty code never
  // reaches Windows Installer.
  if (IsRevisionInstalled()) return kInstalledState;
  if (productCode.empty()) return INSTALLSTATE_UNKNOWN;
  return MsiQueryProductStateW(Wide(Text(productCode)));
}

bool WindowsEngineCache::IsRevisionInstalled() {
  // Without this run's native log in place, nothing counts as installed.
  if (!NativeLogExists(log_.NativeLogBase())) return false;
  const bool perMachine = CachePerMachine(setupDatabasePath_);
  const auto holdsProduct = [&](const std::optional<Text>& folder) {
    return folder && IsExistingFolder(*folder) && NativeLogExists(Slashed(*folder) + productCode_) &&
           IsExistingFile(Slashed(*folder) + u"qvx.lib");
  };
  std::optional<Text> folder = IdentCacheFolder(perMachine, productCode_);
  // The other scope's entry replaces it only when that key can be opened, even if its folder would
  // fail the same test.
  if (!holdsProduct(folder)) {
    if (std::optional<Text> other = IdentCacheFolder(!perMachine, productCode_)) folder = other;
  }
  // Installed means the chosen entry's last folder name is exactly revisionCode_, compared
  // case-sensitively.
  return folder && LastFolderName(*folder) == revisionCode_;
}

void WindowsEngineCache::LoadSelectionOf(TextView file, bool oldData) {
  const SelectionLoad load = LoadSelections(Components(), engine_, files_, file,
                                            oldData ? SelectionLoadMode::OldData : SelectionLoadMode::Replace);
  // Refusals are only traced; the bootstrap goes on.
  if (load.outcome == SelectionLoadOutcome::Refused) Trace(u"The selection file " + load.file + u" was refused: " + load.error);
  for (const Text& name : load.refusedNames) Trace(u"The selection file " + load.file + u" may not set " + name);
}

// An installation of this product that lives elsewhere: the folder its
// Ident.Cache entry names (the machine's first), its native log as
// NATIVE_OLDLOG when it belongs to another revision, and its selection file.
void WindowsEngineCache::LoadEarlierInstallation(const ScriptImage& image, bool loadOldDataNow) {
  const std::optional<Text> machine = IdentCacheFolder(true, productCode_);
  const Text user = IdentCacheFolder(false, productCode_).value_or(Text());
  Text chosen = user;
  if (machine && IsExistingFolder(*machine)) {
    // The machine's folder is preferred unless only the user's folder holds the product's native
    // log: a missing machine log with a present user log picks the user's folder.
    const bool logOnlyForUser =
        !NativeLogExists(Slashed(*machine) + productCode_) && !user.empty() && NativeLogExists(Slashed(user) + productCode_);
    if (!logOnlyForUser) chosen = *machine;
  }
  chosen = chosen.empty() ? chosen : Slashed(chosen);

  Text oldLog;
  // Only a log in a folder named for another revision counts as an old log; this revision's own
  // folder gives none.
  if (!chosen.empty() && NativeLogExists(chosen + productCode_) && LastFolderName(chosen) != revisionCode_) {
    oldLog = chosen + productCode_;
  }
  Publish(u"NATIVE_OLDLOG", oldLog);

  Text oldDataFile;
  if (!chosen.empty() && IsExistingFolder(chosen)) {
    const std::vector<Text> dataFiles = DataFilesOf(files_, chosen);
    // A lone data file is taken without checking its companions. Among several, the first with
    // .exe, .res and .par files wins.
    if (dataFiles.size() == 1) oldDataFile = chosen + dataFiles.front();
    for (const Text& name : dataFiles) {
      if (!oldDataFile.empty()) break;
      // DataFilesOf guarantees the ".dat" suffix, so cutting four characters leaves the stem.
      const Text stem = chosen + name.substr(0, name.size() - 4);
      if (!IsExistingFile(stem + u".exe") || !IsExistingFile(stem + u".res") || !IsExistingFile(stem + u".par")) continue;
      oldDataFile = chosen + name;
      if (IsExistingFile(stem + u".lnk")) {
        if (auto shortcuts = ReadListFile(files_, stem + u".lnk")) installedShortcuts_ = *shortcuts;
      }
    }
    if (loadOldDataNow && !oldDataFile.empty()) {
      LoadSelectionOf(oldDataFile, true);
      // Cleared once loaded so the recommended-upgrade step below does not load it a second time.
      oldDataFile.clear();
    }
  }

  const bool recommended = !oldLog.empty();
  Publish(u"RECOMMENDEDUPGRADE", BoolText(recommended));
  // A pending old selection is loaded here only when an old log exists and LOADOLDDATA expands to
  // TRUE.
  if (recommended && !oldDataFile.empty() &&
      EqualsIgnoreCase(image.Settings.ExpandSettings(u"#LOADOLDDATA#"), u"TRUE")) {
    LoadSelectionOf(oldDataFile, true);
  }
}

bool WindowsEngineCache::OverrideEngineCache(TextView folder) {
  // Only "X:\..." drive paths and "\\..." network paths are accepted; anything else fails without
  // touching the disk.
  const bool absolute = (folder.size() >= 3 && folder[1] == u':' && folder[2] == u'\\') || folder.starts_with(u"\\\\");
  if (!absolute) return false;
  // The missing folders from the deepest existing one up.
  std::vector<Text> missing;
  Text path = Slashed(Text(folder));
  for (;;) {
    Text trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == u'\\') trimmed.pop_back();
    const Text parent = ParentFolder(trimmed);
    // Walk example: for "D:\A\B" with only "D:\A" present, "D:\A\B" is recorded and the walk stops
    // at "D:\A". A bare drive such as "D:", or a step that makes no progress, also ends it.
    if (trimmed.size() <= 2 || parent.empty() || parent == path || IsExistingFolder(trimmed)) break;
    missing.push_back(trimmed);
    path = parent;
  }
  std::vector<Text> created;
  bool madeAll = true;
  // Folders are created shallowest first, since CreateDirectoryW makes one level at a time.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!CreateDirectoryW(Wide(*it), nullptr)) {
      madeAll = IsExistingFolder(*it);  // made by someone else meanwhile, or a file in the way
      if (!madeAll) break;
      continue;
    }
    created.push_back(*it);
  }
  // The requested folder itself must exist at the end, whatever the loop did.
  madeAll = madeAll && IsExistingFolder(folder);
  // Only a test: the folders made for it go again, last made first (one
  // that is not empty stays). Folders that were there are never touched.
  for (auto it = created.rbegin(); it != created.rend(); ++it) RemoveDirectoryW(Wide(*it));
  return madeAll;
}

void WindowsEngineCache::RefreshCachePaths() {
  RefreshInputs inputs{IsTrue(GetVariable(u"ALLUSERS")), GetVariable(u"OVERRIDECACHE"), GetVariable(u"PRODUCTCODE"),
                       GetVariable(u"REVISIONCODE"), registrations_};
  // registrations_ is part of the key, so a changed Ident.Cache entry forces a recompute even when
  // the variables are unchanged.
  if (lastRefresh_ && *lastRefresh_ == inputs) return;
  lastRefresh_ = inputs;
  const Text folder = CacheFolderOf(CacheRoot(inputs.perMachine));
  // Variables are rewritten only when their value changes.
  if (GetVariable(u"ENGINECACHE") != folder) SetVariable(u"ENGINECACHE", folder, kInitializationOrigin);
  const Text link = folder + executableName_;
  if (GetVariable(u"UNINSTALLLINK") != link) SetVariable(u"UNINSTALLLINK", link, kInitializationOrigin);
}

}  // namespace quorvex
