/*
 * Creates ODBC data sources and installs ODBC drivers, and undoes both. A data source goes through
 * the ODBC installer API when that API reaches the registry view of the bitness mode; otherwise
 * its values are written to the registry as logged registry steps. A driver's payload files are
 * copied first. Its ODBCINST.INI key then gets a raised UsageCount, its attributes, its Driver and
 * Setup paths and an entry in the driver list, and a DeleteOdbcDriver element is logged last.
 * Undoing a driver lowers the count, and it deletes files and keys only when the count reaches
 * zero.
 */
#include "native/executor_odbc_windows.h"

#include <odbcinst.h>

#include "engine/comma_text.h"
#include "engine/value_helpers.h"
#include "native/executor_registry_windows.h"
#include "native/executor_text.h"
#include "native/executor_windows_support.h"
#include "native/file_copy_windows.h"
#include "native/payload_files.h"
#include "native/undo_steps_windows.h"
#include "platform/wide_text.h"
#include "platform/wow64.h"

namespace quorvex {
namespace {

const Text kDriversKey = u"SOFTWARE\\ODBC\\ODBCINST.INI\\";
const Text kDriverListKey = u"SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers";
const Text kDataSourcesKey = u"SOFTWARE\\ODBC\\ODBC.INI\\";
const Text kDataSourceListKey = u"SOFTWARE\\ODBC\\ODBC.INI\\ODBC Data Sources";

// The ODBC installer of this process works in the process's own registry
// view; a bitness mode whose view is the other one is written directly.
bool InstallerReachesView(BitnessMode mode) {
  // A 64-bit process reaches only the 64-bit view. A 32-bit process outside WOW64 has just one
  // view. Under WOW64, a 32-bit process reaches only the 32-bit view.
  if constexpr (sizeof(void*) == 8) return !Uses32BitViews(mode);
  return !RunningUnderWow64() || Uses32BitViews(mode);
}

// The ODBC installer's first error message and code, after a call failed.
std::pair<Text, uint32_t> InstallerError() {
  DWORD code = 0;
  wchar_t message[SQL_MAX_MESSAGE_LENGTH] = {};
  WORD length = 0;
  // Only the first error record is read. If reading it fails, the result is an empty message and
  // code 0.
  if (SQLInstallerErrorW(1, &code, message, SQL_MAX_MESSAGE_LENGTH, &length) != SQL_SUCCESS) return {Text(), 0};
  // A code of 0 becomes 1, so the reported failure code is never 0.
  return {FromWide(message), code == 0 ? 1u : static_cast<uint32_t>(code)};
}

// "DSN=name", then each attribute, each ended by a zero, the list by another.
std::wstring DataSourceAttributes(const Text& name, const std::vector<Text>& lines) {
  // Example: name "Sales" with lines {"Server=db"} gives L"DSN=Sales\0Server=db\0\0".
  std::wstring text = L"DSN=" + WideCopy(name) + L'\0';
  for (const Text& line : lines) text += WideCopy(line) + L'\0';
  text += L'\0';
  return text;
}

std::pair<Text, Text> SplitAttribute(const Text& line) {
  // The split is at the first '=', so any later '=' stays in the value. A line without '=' gives a
  // value name with an empty value.
  const size_t equals = line.find(u'=');
  if (equals == Text::npos) return {line, Text()};
  return {line.substr(0, equals), line.substr(equals + 1)};
}

HKEY RootOf(bool system) { return system ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

StepOutcome RunInstallerStep(ExecutorHost& host, const Text& objectText, const std::function<BOOL()>& call) {
  return RunSystemStep(host, SystemStep{[&] {
                                          if (call()) return StepAttempt::Success();
                                          const auto [message, code] = InstallerError();
                                          return StepAttempt::Failure(code == 0 ? 1u : code, message);
                                        },
                                        objectText});
}

}  // namespace

// The UsageCount to write on install. A new key gets 1, and an existing key without a readable
// count gets 2. Otherwise the result is current + 1, so 3 becomes 4.
uint32_t RaisedUsageCount(bool keyExists, std::optional<uint32_t> current) {
  if (!keyExists) return 1;
  if (!current) return 2;
  return *current + 1;
}

// The count for undo. A missing key reports keyMissing, and a missing count is taken as 1, so it
// lowers to 0. A count of 0 stays 0 instead of wrapping. Example: 2 lowers to 1.
LoweredUsageCount LowerUsageCount(bool keyExists, std::optional<uint32_t> current) {
  if (!keyExists) return LoweredUsageCount{true, 0};
  const uint32_t count = current.value_or(1);
  return LoweredUsageCount{false, count == 0 ? 0 : count - 1};
}

std::vector<Text> OdbcAttributeLines(TextView attributes) {
  // "$NEWLINE$" and CRLF both become LF before the split.
  Text text = ReplaceAll(attributes, u"$NEWLINE$", u"\n");
  text = ReplaceAll(text, u"\r\n", u"\n");
  std::vector<Text> lines;
  size_t start = 0;
  // The condition start <= size lets the piece after the last LF be taken, and empty pieces are
  // skipped. Example: "A=1$NEWLINE$$NEWLINE$B=2" gives {"A=1", "B=2"}.
  for (size_t at; start <= text.size(); start = at + 1) {
    at = text.find(u'\n', start);
    if (at == Text::npos) at = text.size();
    if (at > start) lines.push_back(text.substr(start, at - start));
  }
  return lines;
}

bool ExecuteCreateOdbcDsn(ExecutorHost& host, const std::vector<Text>& fields) {
  const Text name = FieldAt(fields, 0);
  const Text driver = FieldAt(fields, 1);
  const bool system = IsTrue(FieldAt(fields, 2));
  const Text attributes = FieldAt(fields, 3);
  const std::vector<Text> lines = OdbcAttributeLines(attributes);
  if (!host.NativeProgress(name, 5120)) return false;

  if (!InstallerReachesView(host.Bitness())) {
    // Straight into the registry view of the bitness mode, each value with
    // its undo element, so a rollback takes the data source back.
    const Text root = system ? u"2" : u"1";
    // Each attribute value goes into the data source's own key first. Its entry in the list of
    // data sources is written after them.
    for (const Text& line : lines) {
      const auto [valueName, value] = SplitAttribute(line);
      if (!WriteRegistryStep(host, root, kDataSourcesKey + name, false, valueName, value, u"STRING")) return false;
    }
    if (!WriteRegistryStep(host, root, kDataSourceListKey, false, name, driver, u"STRING")) return false;
    host.WriteLogLine(u"        < " + name + u" >");
    return true;
  }

  const std::wstring attributeList = DataSourceAttributes(name, lines);
  const StepOutcome outcome = RunInstallerStep(host, driver + u"=" + attributes, [&] {
    return SQLConfigDataSourceW(nullptr, system ? ODBC_ADD_SYS_DSN : ODBC_ADD_DSN, Wide(driver), attributeList.c_str());
  });
  if (outcome == StepOutcome::Aborted) return false;
  // A failure the user ignored ends the action successfully, and no undo is logged.
  if (outcome == StepOutcome::Failed) return true;
  // The undo element is logged only after the data source exists. If logging fails, the data
  // source is removed again and a step failing with kUndoLogFailedCode reports it. The action goes
  // on unless that report is aborted.
  if (!host.LogUndo(RemoveOdbcDsn{name, driver, system})) {
    // Not logged, so not kept: no rollback could remove it.
    const std::wstring removal = DataSourceAttributes(name, {});
    SQLConfigDataSourceW(nullptr, system ? ODBC_REMOVE_SYS_DSN : ODBC_REMOVE_DSN, Wide(driver), removal.c_str());
    return RunSystemStep(host, SystemStep{[] { return StepAttempt::Failure(kUndoLogFailedCode); }, name}) !=
           StepOutcome::Aborted;
  }
  host.WriteLogLine(u"        < " + name + u" >");
  return true;
}

bool ExecuteInstallOdbcDriver(ExecutorHost& host, const std::vector<Text>& fields) {
  host.SetByteProgress(true);
  const Text driver = FieldAt(fields, 1);
  const Text targetFolder = WithTrailingBackslash(FieldAt(fields, 2));
  const std::vector<Text> lines = OdbcAttributeLines(FieldAt(fields, 3));
  const PayloadFileTable& table =
      host.Engine().services.Require<PayloadFileTable>(u"payload file table for \"Install ODBC Driver\"");
  const Text sourceFolder = WithTrailingBackslash(host.SourceFolder());
  const std::vector<PayloadFile> files = PayloadGroup(table.Entries(), FieldAt(fields, 0));

  // A file the overwrite rules left alone is in place as much as a copied
  // one: the driver is counted whenever its files are there, once.
  bool filesInPlace = !files.empty();
  // Files are copied without their own undo. DeleteOdbcDriver deletes the driver and setup files
  // when the count reaches zero.
  for (const PayloadFile& file : files) {
    CommonCopyOptions options;
    options.logUndo = false;
    const Text fileName = PayloadFileName(file.relativePath);
    const CommonCopyResult copy = CommonCopy(host, sourceFolder + file.relativePath, targetFolder, fileName, options);
    if (copy.aborted) return false;
    if (!copy.installed && !PathExists(targetFolder + fileName)) filesInPlace = false;
  }
  // An empty group, or a file that is not in place, leaves the registry untouched, and the action
  // still succeeds.
  if (!filesInPlace) return true;

  // The group's first file is the driver. Its second value, if any, names the setup file in the
  // same target folder.
  const Text driverFile = targetFolder + PayloadFileName(files.front().relativePath);
  const Text setupFile = files.front().secondValue.empty() ? Text() : targetFolder + files.front().secondValue;
  const REGSAM view = RegistryViewFlag(host.Bitness());
  const Text key = kDriversKey + driver;
  // The key and its count are read before any write, so the raised count reflects the state before
  // this install.
  const bool keyExists = KeyExists(HKEY_LOCAL_MACHINE, key, view);
  const std::optional<StoredValue> counter = ReadStoredValue(HKEY_LOCAL_MACHINE, key, u"UsageCount", view);
  std::optional<uint32_t> current;
  // Only a REG_DWORD of exactly four bytes counts as a count. Anything else is taken as no count.
  if (counter && counter->type == REG_DWORD && counter->data.size() == 4) {
    current = *reinterpret_cast<const uint32_t*>(counter->data.data());
  }
  const uint32_t count = RaisedUsageCount(keyExists, current);

  if (!WriteRegistryStep(host, u"2", key, true, u"UsageCount", IntToText(count), u"INTEGER")) return false;
  for (const Text& line : lines) {
    const auto [valueName, value] = SplitAttribute(line);
    if (!WriteRegistryStep(host, u"2", key, true, valueName, value, u"STRING")) return false;
  }
  if (!WriteRegistryStep(host, u"2", key, true, u"Driver", driverFile, u"STRING")) return false;
  if (!setupFile.empty() && !WriteRegistryStep(host, u"2", key, true, u"Setup", setupFile, u"STRING")) return false;
  if (!WriteRegistryStep(host, u"2", kDriverListKey, true, driver, u"Installed", u"STRING")) return false;
  host.WriteLogLine(u"        < " + driver + u" >");
  // Failing to log the undo is reported through a failing step, but the driver stays installed.
  if (!host.LogUndo(DeleteOdbcDriver{driver, driverFile, setupFile})) {
    return RunSystemStep(host, SystemStep{[] { return StepAttempt::Failure(kUndoLogFailedCode); }, driver}) !=
           StepOutcome::Aborted;
  }
  return true;
}

UndoStepResult UndoRemoveOdbcDsn(ExecutorHost& host, const RemoveOdbcDsn& element) {
  const std::wstring attributes = DataSourceAttributes(element.name, {});
  // The installer removes the data source, and a missing entry in the list of data sources means
  // it is already gone.
  const StepOutcome outcome = RunSystemStep(
      host, SystemStep{[&] {
                         if (SQLConfigDataSourceW(nullptr, element.system ? ODBC_REMOVE_SYS_DSN : ODBC_REMOVE_DSN,
                                                  Wide(element.driver), attributes.c_str())) {
                           return StepAttempt::Success();
                         }
                         const auto [message, code] = InstallerError();
                         return StepAttempt::Failure(code == 0 ? 1u : code, message);
                       },
                       element.name,
                       [&] {
                         // Gone already: its entry in the list of data sources is missing.
                         const REGSAM view = RegistryViewFlag(host.Bitness());
                         return !ReadStoredValue(RootOf(element.system), kDataSourceListKey, element.name, view);
                       }});
  if (outcome == StepOutcome::Done) host.WriteLogLine(u"        < " + element.name + u" >");
  return UndoStepResult{AsUndoOutcome(outcome), Text()};
}

UndoStepResult UndoDeleteOdbcDriver(ExecutorHost& host, const DeleteOdbcDriver& element) {
  const REGSAM view = RegistryViewFlag(host.Bitness());
  const Text key = kDriversKey + element.driver;
  const bool keyExists = KeyExists(HKEY_LOCAL_MACHINE, key, view);
  const std::optional<StoredValue> counter = ReadStoredValue(HKEY_LOCAL_MACHINE, key, u"UsageCount", view);
  std::optional<uint32_t> current;
  if (counter && counter->type == REG_DWORD && counter->data.size() == 4) {
    current = *reinterpret_cast<const uint32_t*>(counter->data.data());
  }
  const LoweredUsageCount lowered = LowerUsageCount(keyExists, current);
  // A driver whose key is gone was removed already: nothing is re-created.
  if (lowered.keyMissing) return UndoStepResult{UndoOutcome::Done, Text()};

  UndoOutcome result = UndoOutcome::Done;
  // A count still above zero after lowering is written back on its own, and the files and keys
  // stay in place.
  if (lowered.count > 0) {
    const Text objectText = key + u"\\UsageCount\\" + IntToText(lowered.count);
    uint32_t count = lowered.count;
    const StepOutcome outcome = RunSystemStep(
        host, SystemStep{[&] {
                           std::vector<uint8_t> bytes(4);
                           memcpy(bytes.data(), &count, 4);
                           const LONG error = WriteStoredValue(HKEY_LOCAL_MACHINE, key, u"UsageCount",
                                                               StoredValue{REG_DWORD, bytes}, view);
                           return error == ERROR_SUCCESS ? StepAttempt::Success() : StepAttempt::Failure(error);
                         },
                         objectText});
    if (outcome == StepOutcome::Done) host.WriteLogLine(u"          < " + objectText + u" >");
    return UndoStepResult{AsUndoOutcome(outcome), Text()};
  }

  // At zero, the driver and setup files are deleted now or at restart, and an empty setup path is
  // skipped. A file that is already missing counts as done.
  for (const Text& file : {element.driverFile, element.setupFile}) {
    if (file.empty()) continue;
    const StepOutcome outcome = RunSystemStep(
        host, SystemStep{[&] {
                           const uint32_t error = DeleteFileNowOrAtRestart(host, file);
                           return error == 0 ? StepAttempt::Success() : StepAttempt::Failure(error);
                         },
                         file,
                         [&] { return !PathExists(file); }});
    if (outcome == StepOutcome::Aborted) return UndoStepResult{UndoOutcome::Abort, Text()};
    if (outcome == StepOutcome::Done) host.WriteLogLine(u"          < " + file + u" >");
    // Worse keeps the worst outcome, so a failed deletion shows in the result while the remaining
    // steps still run.
    result = Worse(result, AsUndoOutcome(outcome));
  }
  const StepOutcome keyRemoved = RunSystemStep(
      host, SystemStep{[&] {
                         // The driver's key is deleted in the bitness mode's view.
                         const LONG error = RegDeleteKeyExW(HKEY_LOCAL_MACHINE, Wide(key), view, 0);
                         return error == ERROR_SUCCESS ? StepAttempt::Success() : StepAttempt::Failure(error);
                       },
                       key, [&] { return !KeyExists(HKEY_LOCAL_MACHINE, key, view); }});
  if (keyRemoved == StepOutcome::Aborted) return UndoStepResult{UndoOutcome::Abort, Text()};
  if (keyRemoved == StepOutcome::Done) host.WriteLogLine(u"          < " + element.driver + u" >");
  const StepOutcome listed = RunSystemStep(
      host, SystemStep{[&] {
                         const LONG error = DeleteStoredValue(HKEY_LOCAL_MACHINE, kDriverListKey, element.driver, view);
                         return error == ERROR_SUCCESS ? StepAttempt::Success() : StepAttempt::Failure(error);
                       },
                       key});
  if (listed == StepOutcome::Done) host.WriteLogLine(u"          < " + element.driver + u" >");
  // The result is the worst of the file deletions, the key removal and the removal of the driver
  // list entry.
  return UndoStepResult{Worse(Worse(result, AsUndoOutcome(keyRemoved)), AsUndoOutcome(listed)), Text()};
}

}  // namespace quorvex
