#include "commands/installer_assemblies_windows.h"

#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include "platform/wide_text.h"

namespace quorvex {
namespace {

class InstallerHandle {
 public:
  InstallerHandle() = default;
  ~InstallerHandle() {
    if (handle_ != 0) MsiCloseHandle(handle_);
  }
  InstallerHandle(const InstallerHandle&) = delete;
  InstallerHandle& operator=(const InstallerHandle&) = delete;

  MSIHANDLE* Receive() { return &handle_; }
  MSIHANDLE Get() const { return handle_; }

 private:
  MSIHANDLE handle_ = 0;
};

Text RecordString(MSIHANDLE record, UINT field) {
  wchar_t probe[1] = {};
  DWORD length = 0;
  // An empty value fits the empty buffer; any other asks for more room.
  if (MsiRecordGetStringW(record, field, probe, &length) != ERROR_MORE_DATA) return Text();
  std::wstring value(static_cast<size_t>(length) + 1, L'\0');
  DWORD size = length + 1;
  if (MsiRecordGetStringW(record, field, value.data(), &size) != ERROR_SUCCESS) return Text();
  value.resize(size);
  return FromWide(value);
}

// Field 1 of every row the query gives; false with code when it fails.
bool QueryFirstFields(MSIHANDLE database, const Text& query, std::vector<Text>& values, UINT& code) {
  InstallerHandle view;
  code = MsiDatabaseOpenViewW(database, Wide(query), view.Receive());
  if (code != ERROR_SUCCESS) return false;
  code = MsiViewExecute(view.Get(), 0);
  if (code != ERROR_SUCCESS) return false;
  for (;;) {
    InstallerHandle record;
    code = MsiViewFetch(view.Get(), record.Receive());
    if (code == ERROR_NO_MORE_ITEMS) break;
    if (code != ERROR_SUCCESS) return false;
    values.push_back(RecordString(record.Get(), 1));
  }
  MsiViewClose(view.Get());
  code = ERROR_SUCCESS;
  return true;
}

Text QueryFailure(const Text& query, UINT code) {
  return u"the installer database refused \"" + query + u"\" (error " + IntToText(code) + u")";
}

}  // namespace

InstallerAssemblyReading ReadInstallerAssemblies(TextView databasePath) {
  InstallerAssemblyReading reading;
  const Text path(databasePath);
  InstallerHandle database;
  // Read-only: the command only looks, and must not lock the setup's copy.
  if (const UINT opened = MsiOpenDatabaseW(Wide(path), reinterpret_cast<LPCWSTR>(MSIDBOPEN_READONLY), database.Receive());
      opened != ERROR_SUCCESS) {
    reading.failure = u"cannot open the installer database " + path + u" (error " + IntToText(opened) + u")";
    return reading;
  }
  if (MsiDatabaseIsTablePersistentW(database.Get(), L"MsiAssembly") == MSICONDITION_NONE) {
    reading.failure = u"the installer database " + path + u" has no MsiAssembly table";
    return reading;
  }
  std::vector<Text> components;
  UINT code = 0;
  if (!QueryFirstFields(database.Get(), Text(kAssemblyComponentsQuery), components, code)) {
    reading.failure = QueryFailure(Text(kAssemblyComponentsQuery), code);
    return reading;
  }
  for (Text& component : components) {
    InstallerAssembly assembly;
    const Text nameQuery = AssemblyNameQuery(component);
    const Text versionQuery = AssemblyVersionQuery(component);
    if (!QueryFirstFields(database.Get(), nameQuery, assembly.names, code)) {
      reading.failure = QueryFailure(nameQuery, code);
      return reading;
    }
    if (!QueryFirstFields(database.Get(), versionQuery, assembly.versions, code)) {
      reading.failure = QueryFailure(versionQuery, code);
      return reading;
    }
    assembly.component = std::move(component);
    reading.assemblies.push_back(std::move(assembly));
  }
  return reading;
}

}  // namespace quorvex
