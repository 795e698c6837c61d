// The engine cache of the Windows engine: the bootstrap step that works out
// at start-up whether this revision, another one or nothing is installed
// and publishes it; the cache override and the per-line refresh of the
// cache's paths; the cache and registration step of a completed "Apply
// Changes"; and the housekeeping at the end of the run. One object per run,
// provided in the engine's services by the start-up sequence.
#pragma once

#include <optional>
#include <vector>

#include "components/component_system.h"
#include "engine/command_context.h"
#include "engine/runner_services.h"
#include "engine/script/script_image.h"
#include "native/instance_identity.h"
#include "native/native_apply_services.h"
#include "native/native_log.h"

namespace quorvex {

class WindowsEngineCache final : public EngineCacheSteps, public CacheRegistration {
 public:
  // executableFile: the running setup; setupDatabasePath: MSIFILE (its base
  // name is the setup's).
  WindowsEngineCache(EngineState& engine, const ScriptImage& image, TNativeLog& log, ComponentSystem& files,
                     TextView executableFile, TextView setupDatabasePath);

  void BootStrap(const ScriptImage& image) override;
  // Patch setups are not built by this engine: nothing to load.
  void ApplyPatchSetup() override {}
  // Creates folder (and its missing parents) to prove it can hold the cache,
  // then removes only the folders it created. False when it cannot be made.
  bool OverrideEngineCache(TextView folder) override;
  void RefreshCachePaths() override;

  void AfterApplyChanges(bool install, bool uninstall) override;

  // After the runner returns (normalEnd) or when the setup's medium has
  // gone: stale cached sources go (setup kind 2), and unless this run
  // removed the cache, its folder is hidden and its selection file saved.
  void CacheHousekeeping(bool normalEnd);

  // This revision is installed through the native engine.
  bool IsRevisionInstalled();
  // 5 (installed) or the state Windows Installer reports for productCode.
  int ProductState(TextView productCode);

  // The shortcut list of the earlier installation.
  const std::vector<Text>& InstalledShortcuts() const { return installedShortcuts_; }
  // The identity file beside the setup that was refused, and why; "" when
  // there was none or it was accepted.
  const Text& RefusedIdentity() const { return refusedIdentity_; }

 private:
  // Bootstrap steps.
  void ReadIdentity(const ScriptImage& image);
  Text DefaultTargetFolder(bool administrator) const;
  bool NeedsUpgrade();
  void LoadSelectionOf(TextView file, bool oldData);
  void LoadEarlierInstallation(const ScriptImage& image, bool loadOldDataNow);

  // Cache and registration steps.
  void StoreCache(const Text& cacheFolder);
  void RemoveCache(const Text& cacheFolder);
  void Register(const Text& root, const Text& cacheFolder);
  void Unregister(bool cacheRemoved);

  Text CacheFolderOf(const Text& root) const { return root + revisionCode_ + u"\\"; }

  EngineState& engine_;
  const ScriptImage& image_;
  TNativeLog& log_;
  ComponentSystem& files_;
  Text executableFile_;
  Text executableFolder_;  // with a trailing backslash
  Text executableName_;
  Text baseName_;
  Text setupDatabasePath_;

  Text productCode_;
  Text revisionCode_;
  bool hasInstanceFile_ = false;
  Text refusedIdentity_;
  Text startTitle_;  // TITLE when the bootstrap step ran: what an earlier run registered

  bool completed_ = false;     // "Apply Changes" stored the cache in this run
  bool cacheRemoved_ = false;  // "Apply Changes" removed it
  std::vector<Text> installedShortcuts_;

  // The per-line refresh recomputes the cache folder only when what it
  // depends on has changed.
  struct RefreshInputs {
    bool perMachine = false;
    Text overrideFolder, productCode, revisionCode;
    unsigned registrations = 0;
    bool operator==(const RefreshInputs&) const = default;
  };
  std::optional<RefreshInputs> lastRefresh_;
  unsigned registrations_ = 0;  // bumped whenever this run changes the Ident.Cache entry
};

// Compression state of an engine cache folder: NTFS compression on when
// ZARP_COMPRESS_INSTALLER_CACHE is true, off otherwise. Returns whether the
// file system accepted the request (failures are otherwise ignored).
bool SetCacheCompression(TextView folder);

}  // namespace quorvex
