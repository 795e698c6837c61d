// ExecuteAction's table: one row per installation command the native
// engine carries out. A command without a row is not built into this
// engine; the thread fails its records with a clear error.
#include <array>
#include <utility>

#include "native/executor_assembly_windows.h"
#include "native/executor_files_windows.h"
#include "native/executor_folders_windows.h"
#include "native/executor_odbc_windows.h"
#include "native/executor_registry_windows.h"
#include "native/executor_services_windows.h"
#include "native/executor_settings_windows.h"
#include "native/executor_shell_windows.h"
#include "native/executors.h"

namespace quorvex {
namespace {

struct ExecutorRow {
  TextView command;
  ActionExecutor executor;
};

const std::array<ExecutorRow, 17>& ExecutorRows() {
  static const std::array<ExecutorRow, 17> rows{{
      {u"Write Registry", ExecuteWriteRegistry},
      {u"Create Folder", ExecuteCreateFolder},
      {u"Delete Files", ExecuteDeleteFiles},
      {u"Copy/Move Local Files", ExecuteCopyMoveLocalFiles},
      {u"Edit INI File", ExecuteEditIniFile},
      {u"Set Environment", ExecuteSetEnvironment},
      {u"Create Shortcut", ExecuteCreateShortcut},
      {u"Advertised Shortcut", ExecuteAdvertisedShortcut},
      {u"Create File Type", ExecuteCreateFileType},
      {u"Install Files", ExecuteInstallFiles},
      {u"Install Service", ExecuteInstallService},
      {u"Control Service", ExecuteControlService},
      {u"Configure Service", ExecuteConfigureService},
      {u"Configure Service Failure", ExecuteConfigureServiceFailure},
      {u"Create ODBC DSN", ExecuteCreateOdbcDsn},
      {u"Install ODBC Driver", ExecuteInstallOdbcDriver},
      {u"Install Assembly", ExecuteInstallAssembly},
  }};
  return rows;
}

}  // namespace

const ActionExecutor* FindActionExecutor(TextView command) {
  for (const ExecutorRow& row : ExecutorRows()) {
    if (row.command == command) return &row.executor;
  }
  return nullptr;
}

}  // namespace quorvex
