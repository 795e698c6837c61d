// "Write Registry" and WriteRegistryStep, which the other executors use for
// the registry values they write.
#pragma once

#include <vector>

#include "native/action_executor.h"
#include "platform/text.h"

namespace quorvex {

// Block: permanent, root digit|computer, key, value name, data, type.
bool ExecuteWriteRegistry(ExecutorHost& host, const std::vector<Text>& fields);

// A "Write Registry" record (type "STRING" or "INTEGER") run as a nested
// action; its result is the nested result. rootDigit is "0" to "3".
bool WriteRegistryStep(ExecutorHost& host, TextView rootDigit, TextView key, bool permanent, TextView valueName,
                       TextView data, TextView type);

}  // namespace quorvex
