/*
 * Derives the per-kind facts that undo elements carry: the standard progress weight, the kind name
 * written to the log, the root-key handle numbers and names, and the progress text shown during
 * replay. Each function visits the UndoAction variant with one lambda per kind, so adding a kind
 * to the variant requires a branch in every visitor here. MakeUndoElement combines the action with
 * StandardWeight and the caller's bitness. RootHandleValue and RootOfHandleValue form a matched
 * pair, and RootOfHandleValue is computed from RootHandleValue so the two cannot disagree.
 */
#include "native/undo_element.h"

#include <limits>

#include "native/overloaded.h"

namespace quorvex {
namespace {

// Unlike the subkey constant used when unsharing, this text includes the root name and a trailing
// backslash, so a file path can be appended directly for display.
constexpr TextView kSharedDllsKey = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls\\";

// Always appends one backslash, even when the text already ends with one.
Text WithBackslash(TextView text) {
  Text result(text);
  result.push_back(u'\\');
  return result;
}

}  // namespace

UndoElement MakeUndoElement(UndoAction action, BitnessMode bitness) {
  // The weight is taken before the action is moved into the element, because reading it afterwards
  // would read a moved-from variant.
  const uint64_t weight = StandardWeight(action);
  return UndoElement{std::move(action), weight, bitness};
}

// Weights are fixed per kind except for two list-based kinds. A Delete Registry element with two
// created keys weighs 512 + 2 × 512 = 1536. A Delete Folder element with three folders weighs
// 3072, and one with an empty list weighs 0.
uint64_t StandardWeight(const UndoAction& action) {
  return std::visit(
      Overloaded{
          [](const DeleteRegistryValue& value) -> uint64_t { return 512 + 512 * uint64_t{value.createdKeys.size()}; },
          [](const DeleteFile&) -> uint64_t { return 1024; },
          [](const UnregisterFile&) -> uint64_t { return 102400; },
          [](const UnshareFile& file) -> uint64_t { return file.selfRegistering ? 102912 : 512; },
          [](const RemoveAssembly&) -> uint64_t { return 102400; },
          [](const DeleteService&) -> uint64_t { return 5120; },
          [](const DeleteOdbcDriver&) -> uint64_t { return 10240; },
          [](const DeleteEnvironment&) -> uint64_t { return 1024; },
          [](const RemoveIniEntry&) -> uint64_t { return 10240; },
          [](const RemoveOdbcDsn&) -> uint64_t { return 5120; },
          [](const DeleteFolder& folder) -> uint64_t { return 1024 * uint64_t{folder.folders.size()}; },
          [](const RestoreFile&) -> uint64_t { return 1024; },
          [](const RestoreRegistryValue&) -> uint64_t { return 512; },
          [](const RestoreEnvironment&) -> uint64_t { return 1024; },
          [](const RestoreIniEntry&) -> uint64_t { return 10240; },
      },
      action);
}

// These are the names the log stores for each kind, so changing one would make existing logs
// unreadable for that kind.
TextView UndoKindName(const UndoAction& action) {
  return std::visit(Overloaded{
                        [](const DeleteRegistryValue&) -> TextView { return u"Delete Registry"; },
                        [](const DeleteFile&) -> TextView { return u"Delete File"; },
                        [](const UnregisterFile&) -> TextView { return u"Unregister File"; },
                        [](const UnshareFile& file) -> TextView {
                          // The selfRegistering flag is carried by the name, so one struct maps to
                          // two kind names and two weights.
                          return file.selfRegistering ? u"Unshare Self Registering File" : u"Unshare File";
                        },
                        [](const RemoveAssembly&) -> TextView { return u"Remove Assembly"; },
                        [](const DeleteService&) -> TextView { return u"Delete Service"; },
                        [](const DeleteOdbcDriver&) -> TextView { return u"Delete ODBC Driver"; },
                        [](const DeleteEnvironment&) -> TextView { return u"Delete Environment"; },
                        [](const RemoveIniEntry&) -> TextView { return u"Remove INI Entry"; },
                        [](const RemoveOdbcDsn&) -> TextView { return u"Remove ODBC DSN"; },
                        [](const DeleteFolder&) -> TextView { return u"Delete Folder"; },
                        [](const RestoreFile&) -> TextView { return u"Restore File"; },
                        [](const RestoreRegistryValue&) -> TextView { return u"Restore Registry"; },
                        [](const RestoreEnvironment&) -> TextView { return u"Restore Environment"; },
                        [](const RestoreIniEntry&) -> TextView { return u"Restore INI Entry"; },
                    },
                    action);
}

// The predefined keys are the handles 0x80000000 + n, written as signed
// 32-bit numbers.
int32_t RootHandleValue(RegistryRoot root) {
  // The base is INT32_MIN, so LocalMachine yields INT32_MIN + 2.
  constexpr int32_t base = std::numeric_limits<int32_t>::min();
  switch (root) {
    case RegistryRoot::ClassesRoot:
      return base;
    case RegistryRoot::CurrentUser:
      return base + 1;
    case RegistryRoot::LocalMachine:
      return base + 2;
    case RegistryRoot::Users:
      return base + 3;
    case RegistryRoot::CurrentConfig:
      break;
  }
  // CurrentConfig and any value that matches no case both yield base + 5. Base + 4 maps to no
  // root.
  return base + 5;
}

// A linear search over the five roots using RootHandleValue. A handle matching none of them, such
// as base + 4, gives nullopt.
std::optional<RegistryRoot> RootOfHandleValue(int32_t handle) {
  for (RegistryRoot root : {RegistryRoot::ClassesRoot, RegistryRoot::CurrentUser, RegistryRoot::LocalMachine,
                            RegistryRoot::Users, RegistryRoot::CurrentConfig}) {
    if (RootHandleValue(root) == handle) return root;
  }
  return std::nullopt;
}

TextView RootName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot:
      return u"HKEY_CLASSES_ROOT";
    case RegistryRoot::CurrentUser:
      return u"HKEY_CURRENT_USER";
    case RegistryRoot::LocalMachine:
      return u"HKEY_LOCAL_MACHINE";
    case RegistryRoot::Users:
      return u"HKEY_USERS";
    case RegistryRoot::CurrentConfig:
      break;
  }
  // CurrentConfig and any unmatched value fall through to this name.
  return u"HKEY_CURRENT_CONFIG";
}

Text UndoProgressText(const UndoAction& action) {
  return std::visit(
      Overloaded{
          [](const DeleteRegistryValue& value) {
            // For LocalMachine, key Software\X and value V, this gives
            // HKEY_LOCAL_MACHINE\Software\X\V. An empty value name leaves the text ending in the
            // key's backslash. The computer field is not shown.
            return WithBackslash(RootName(value.root)) + WithBackslash(value.key) + value.valueName;
          },
          [](const DeleteFile& file) { return file.path; },
          [](const UnregisterFile& file) { return u"unregsvr32 " + file.path; },
          [](const UnshareFile& file) { return Text(kSharedDllsKey) + file.path; },
          [](const RemoveAssembly& assembly) { return u"GAC: " + assembly.name; },
          [](const DeleteService& service) { return service.name; },
          [](const DeleteOdbcDriver& driver) { return driver.driver; },
          [](const DeleteEnvironment& variable) { return variable.name; },
          [](const RemoveIniEntry& entry) {
            // For file a.ini, section S and key K, this gives "a.ini: [S] K". The item being
            // removed is not shown.
            return entry.file + u": [" + entry.section + u"] " + entry.key;
          },
          [](const RemoveOdbcDsn& source) { return source.name; },
          [](const DeleteFolder& folder) { return folder.folders.empty() ? Text() : folder.folders.front(); },
          [](const RestoreFile& file) { return file.target; },
          [](const RestoreRegistryValue& value) {
            return WithBackslash(RootName(value.root)) + WithBackslash(value.key) + value.valueName;
          },
          [](const RestoreEnvironment& variable) { return variable.name + u"=" + variable.oldText; },
          [](const RestoreIniEntry& entry) {
            // Same form as Remove INI Entry, followed by "=" and the value that will be written
            // back.
            return entry.file + u": [" + entry.section + u"] " + entry.key + u"=" + entry.oldValue;
          },
      },
      action);
}

}  // namespace quorvex
