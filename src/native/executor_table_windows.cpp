// ExecuteAction's table: one row per installation command the native
// engine carries out. Commands without a row (the service, ODBC and
// assembly commands) are not built into this engine; the thread fails
// their records with a clear error.
#include <array>
#include <utility>

#include "native/executor_folders_windows.h"
#include "native/executor_registry_windows.h"
#include "native/executors.h"

namespace quorvex {
namespace {

struct ExecutorRow {
  TextView command;
  ActionExecutor executor;
};

const std::array<ExecutorRow, 3>& ExecutorRows() {
  static const std::array<ExecutorRow, 3> rows{{
      {u"Write Registry", ExecuteWriteRegistry},
      {u"Create Folder", ExecuteCreateFolder},
      {u"Delete Files", ExecuteDeleteFiles},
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
