// The ODBC executors: "Create ODBC DSN" (through the ODBC installer, or
// straight into the registry view the installer of this process cannot
// reach) and "Install ODBC Driver" (the driver's files, then its
// registration with a usage count shared by every product that installs
// it), and their undo steps.
#pragma once

// Before the engine's headers, so that the undo kind DeleteFile keeps its
// name (undo_element.h lifts the system's macro of that name).
#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "native/action_executor.h"
#include "native/undo_replay.h"
#include "platform/text.h"

namespace quorvex {

// Block: name, driver, system, attributes (name=value lines).
bool ExecuteCreateOdbcDsn(ExecutorHost& host, const std::vector<Text>& fields);
// Block: header, driver name, target folder, attributes. The group's first
// file is the driver; its second value names the driver's setup file.
bool ExecuteInstallOdbcDriver(ExecutorHost& host, const std::vector<Text>& fields);

UndoStepResult UndoRemoveOdbcDsn(ExecutorHost& host, const RemoveOdbcDsn& element);
UndoStepResult UndoDeleteOdbcDriver(ExecutorHost& host, const DeleteOdbcDriver& element);

// The usage counter a driver's registration gets: one more than the counter
// there is, 2 for a key without a readable counter (one product installed
// it without counting), 1 without a key.
uint32_t RaisedUsageCount(bool keyExists, std::optional<uint32_t> current);

// What an uninstall does with a driver's counter: nothing when the key is
// gone (already removed), else the counter one lower (1 when it cannot be
// read), never below 0; at 0 the driver goes.
struct LoweredUsageCount {
  bool keyMissing = false;
  uint32_t count = 0;
};
LoweredUsageCount LowerUsageCount(bool keyExists, std::optional<uint32_t> current);

// The attribute lines of a block ("name=value", separated by line breaks
// or "$NEWLINE$"), empty lines left out.
std::vector<Text> OdbcAttributeLines(TextView attributes);

}  // namespace quorvex
