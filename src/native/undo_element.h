// Undo elements: what the native engine records before each change it makes,
// so that rollback and uninstall can take the change back. Each kind is a
// plain typed record; the native log (native_log_codec.h) writes it as four
// text lines (kind, data, weight, bitness) and reads it back.
//
// The kinds an older engine writes keep their names and data layouts, so its
// logs stay readable. Four kinds put back what a change replaced ("Restore
// File", "Restore Registry", "Restore Environment", "Restore INI Entry"): an
// executor logs one of them instead of the plain removal when the object
// existed before, so a rollback never destroys what was there.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "commands/registry_access.h"
#include "platform/bitness_view.h"
#include "platform/text.h"

// <windows.h> makes DeleteFile a macro for DeleteFileA or DeleteFileW; the
// undo kind keeps its own name in every unit (Windows code calls the
// system's DeleteFileW by its full name).
#ifdef DeleteFile
#undef DeleteFile
#endif

namespace quorvex {

// ---- Kinds an older engine writes too ----------------------------------

// Logged before a registry value is written that did not exist: deletes the
// value, then each listed key (deepest first) while it is empty. createdKeys
// are the keys on the path from the written key upwards that did not exist
// yet, the deepest first; listing stopped at the first key that existed.
struct DeleteRegistryValue {
  RegistryRoot root = RegistryRoot::CurrentUser;
  Text computer;  // as written by "Write Registry"; used with LocalMachine and Users only
  Text key;
  Text valueName;
  std::vector<Text> createdKeys;
  bool operator==(const DeleteRegistryValue&) const = default;
};

// Logged before a payload file is copied to a path where no file was, and
// for a shortcut that is created.
struct DeleteFile {
  Text path;
  bool operator==(const DeleteFile&) const = default;
};

// Logged when a file has been registered (self-registration).
struct UnregisterFile {
  Text path;
  bool operator==(const UnregisterFile&) const = default;
};

// Logged when the shared-file counter of a file was raised: lowers it and
// deletes the file (unregistering it first when selfRegistering) at 0.
struct UnshareFile {
  Text path;
  bool selfRegistering = false;
  bool operator==(const UnshareFile&) const = default;
};

// Logged when an assembly went into the global assembly cache.
struct RemoveAssembly {
  Text name;
  bool operator==(const RemoveAssembly&) const = default;
};

// Logged for a service the engine creates, right after the service manager
// created it and only then: a service of that name that existed before
// (the creation fails) is never deleted by a replay.
struct DeleteService {
  Text name;
  bool operator==(const DeleteService&) const = default;
};

// Logged when an ODBC driver was registered: lowers its usage counter and
// removes the driver at 0.
struct DeleteOdbcDriver {
  Text driver;
  Text driverFile;
  Text setupFile;  // "" when the driver has none
  bool operator==(const DeleteOdbcDriver&) const = default;
};

// Environment variable roots are predefined registry keys as well.
enum class EnvironmentValueType : int32_t { String = 1, Expandable = 2 };

// Logged by "Set Environment" (with its remove-at-uninstall flag): takes
// value out of the variable again, or deletes the variable when replace.
struct DeleteEnvironment {
  RegistryRoot root = RegistryRoot::CurrentUser;
  Text key;
  Text name;
  Text value;
  EnvironmentValueType type = EnvironmentValueType::String;
  bool replace = false;
  bool operator==(const DeleteEnvironment&) const = default;
};

// Logged by "Edit INI File": removes item from the key's comma list, or the
// key when item is empty.
struct RemoveIniEntry {
  Text file;
  Text section;
  Text key;
  Text item;
  bool operator==(const RemoveIniEntry&) const = default;
};

// Logged when the ODBC installer created a data source.
struct RemoveOdbcDsn {
  Text name;
  Text driver;
  bool system = false;
  bool operator==(const RemoveOdbcDsn&) const = default;
};

// Logged before a folder is created: the folders on the path from the
// created folder upwards that did not exist yet, the deepest first. Replay
// removes them while they are empty.
struct DeleteFolder {
  std::vector<Text> folders;
  bool operator==(const DeleteFolder&) const = default;
};

// ---- Kinds that put back what a change replaced ------------------------

// Logged before a file that existed at target is moved aside to keptCopy (a
// free name on the same volume, so the move is a rename) and replaced.
// Replay within the run that logged it (rollback, or recovery of an
// interrupted run): when keptCopy exists, the file at target is deleted and
// keptCopy moved back; when it does not, the move never happened and target
// is left alone. Replay of a completed run (uninstall) deletes target like
// "Delete File" and deletes keptCopy when a crash left it behind.
struct RestoreFile {
  Text target;
  Text keptCopy;
  bool operator==(const RestoreFile&) const = default;
};

// Logged before a registry value that existed is overwritten: its type (the
// registry's type number) and data, written back on replay.
struct RestoreRegistryValue {
  RegistryRoot root = RegistryRoot::CurrentUser;
  Text computer;
  Text key;
  Text valueName;
  uint32_t type = 0;
  std::vector<uint8_t> data;
  bool operator==(const RestoreRegistryValue&) const = default;
};

// Logged by "Set Environment" before it replaces or deletes a variable that
// existed: its old text and type, written back (and the change broadcast)
// on replay.
struct RestoreEnvironment {
  RegistryRoot root = RegistryRoot::CurrentUser;
  Text key;
  Text name;
  Text oldText;
  EnvironmentValueType type = EnvironmentValueType::String;
  bool operator==(const RestoreEnvironment&) const = default;
};

// Logged by "Edit INI File" before it overwrites or removes a key that had a
// value: the old value, written back on replay.
struct RestoreIniEntry {
  Text file;
  Text section;
  Text key;
  Text oldValue;
  bool operator==(const RestoreIniEntry&) const = default;
};

using UndoAction = std::variant<DeleteRegistryValue, DeleteFile, UnregisterFile, UnshareFile, RemoveAssembly,
                                DeleteService, DeleteOdbcDriver, DeleteEnvironment, RemoveIniEntry, RemoveOdbcDsn,
                                DeleteFolder, RestoreFile, RestoreRegistryValue, RestoreEnvironment, RestoreIniEntry>;

// One undo element: the action, its progress units and the bitness mode in
// force when it was logged (the replay selects that registry view and file
// system redirection for it).
struct UndoElement {
  UndoAction action;
  uint64_t weight = 0;
  BitnessMode bitness = BitnessMode::Win32;
  bool operator==(const UndoElement&) const = default;
};

// The element for action with its standard weight: "Delete Registry" 512
// plus 512 per created key, "Delete Folder" 1024 per folder, the others the
// fixed weight of their kind.
UndoElement MakeUndoElement(UndoAction action, BitnessMode bitness);
uint64_t StandardWeight(const UndoAction& action);

// The kind's name as the log's elements file holds it ("Delete Registry",
// "Delete File", ...).
TextView UndoKindName(const UndoAction& action);

// The texts of the predefined root keys in undo data and messages.
int32_t RootHandleValue(RegistryRoot root);
std::optional<RegistryRoot> RootOfHandleValue(int32_t handle);
TextView RootName(RegistryRoot root);  // "HKEY_LOCAL_MACHINE", ...

// The text the replay shows as progress for an element whose executor
// gives none: for most kinds the object it works on.
Text UndoProgressText(const UndoAction& action);

}  // namespace quorvex
