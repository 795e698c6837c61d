// The parts other subsystems play in a run: the runner calls them at fixed
// points of its initialisation and of every line. Each is provided in the
// engine's services by the subsystem that owns it (engine_services.h); where
// none is provided, the runner does what a first run on a plain machine
// does, as written beside each one.
#pragma once

#include <cstdint>

#include "engine/script/script_image.h"
#include "platform/text.h"

namespace quorvex {

struct RunnerState;

// The engine cache and the installed product (bootstrap step, cache
// override, patch setups). Without it: a first run without a cache
// (RunFirstRunBootStrap).
class EngineCacheSteps {
 public:
  virtual ~EngineCacheSteps() = default;
  // Detects an earlier installation and the engine cache and publishes what
  // it found.
  virtual void BootStrap(const ScriptImage& image) = 0;
  // Loads what a patch setup needs from the installed product's cache.
  virtual void ApplyPatchSetup() = 0;
  // Moves the engine cache to folder (with a trailing backslash); false when
  // it cannot be moved.
  virtual bool OverrideEngineCache(TextView folder) = 0;
  // Recomputes UNINSTALLLINK and ENGINECACHE for the current ALLUSERS.
  virtual void RefreshCachePaths() = 0;
};

// The component model. Without it there are no components.
class ComponentSteps {
 public:
  virtual ~ComponentSteps() = default;
  virtual void ResetComponents() = 0;
  // Defines "ZARP-PREDEF-COMPONENT" as selected.
  virtual void DefinePredefinedComponent() = 0;
};

// The language module. Without it the engine speaks its own English and
// never asks for a language.
class LanguageSteps {
 public:
  virtual ~LanguageSteps() = default;
  // Clears the translation lists of an earlier run.
  virtual void ResetTranslations() = 0;
  // Chooses the setup language; false when the user cancelled.
  virtual bool ChooseLanguage() = 0;
  // Loads a language's translation lists; returns the language now active.
  virtual Text LoadLanguage(TextView language) = 0;
};

// The wizard's part in the main loop. Without it nothing is on screen.
class WizardSteps {
 public:
  virtual ~WizardSteps() = default;
  // In a wizard, chooses the next line (moves the program counter) and
  // returns true; false advances as outside a wizard.
  virtual bool AdvanceInWizard(RunnerState& state) = 0;
  // Whether a non-waiting progress page is up, and showing progress on it.
  virtual bool ProgressPageUp() = 0;
  virtual void ShowProgress(TextView text, int32_t position) = 0;
};

// The Windows Installer property list. Without it properties go nowhere.
class InstallerProperties {
 public:
  virtual ~InstallerProperties() = default;
  virtual void SetInstallerProperty(TextView name, TextView value) = 0;
};

// The bootstrap step of a first run without an engine cache: the product's
// identity from the script image and nothing installed.
void RunFirstRunBootStrap(const ScriptImage& image);

}  // namespace quorvex
