// What the registry commands need from the machine's registry. The engine
// installs the Windows implementation (registry_access_windows.h) in its
// EngineState; every call works in the registry view of the engine's bitness
// mode, selected when the call starts and reset when it ends, on every path.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/command_context.h"
#include "platform/text.h"

namespace quorvex {

// The root keys a script can name, by their numbers 0 to 4.
enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// A key on this computer (computer empty) or on another one ("\\NAME").
struct RegistryKeyPath {
  RegistryRoot root = RegistryRoot::CurrentUser;
  Text computer;
  Text key;
};

enum class RegistryReadStatus { Read, NoComputer, NoKey, NoValue };

struct RegistryRead {
  RegistryReadStatus status = RegistryReadStatus::NoKey;
  uint32_t type = 0;  // the registry's type number
  std::vector<uint8_t> data;
};

class RegistryAccess {
 public:
  virtual ~RegistryAccess() = default;

  // The type and data of the value valueName ("" for the default value) of
  // the key, opened for reading; the status says which step failed.
  virtual RegistryRead ReadValue(EngineState& engine, const RegistryKeyPath& path, TextView valueName) = 0;

  // The names of the key's sub-keys (subKeys) or values in the order the
  // registry returns them, the default value as ""; nothing when the
  // computer cannot be reached or the key cannot be opened for reading.
  virtual std::optional<std::vector<Text>> ListNames(EngineState& engine, const RegistryKeyPath& path,
                                                     bool subKeys) = 0;

  // Deletes the key with all its sub-keys. Failures are silent. When
  // overridePermissions is set the key's owner and access are first taken
  // over for the current user and not given back.
  virtual void DeleteKey(EngineState& engine, const RegistryKeyPath& path, bool overridePermissions) = 0;

  // Deletes the value valueName of the key when the key exists. Failures are
  // silent. When overridePermissions is set the key's owner and access are
  // taken over for the deletion and given back afterwards.
  virtual void DeleteValue(EngineState& engine, const RegistryKeyPath& path, TextView valueName,
                           bool overridePermissions) = 0;
};

}  // namespace quorvex
