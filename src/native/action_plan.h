// The action plan: the installation commands recorded in delayed mode, in
// recording order, for "Apply Changes" to run in one go, and the planned
// weight that is the progress maximum of that run. Plain data: recording a
// script and reading its plan touches nothing on the machine.
//
// One process-wide plan, like the variable store: the script thread appends
// to it, and the native thread reads it while the script thread waits for
// it, so it needs no lock. Records are never removed: a second delayed run
// in the same process runs the plan again from its first record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bitness_view.h"
#include "platform/text.h"

namespace quorvex {

// One recorded installation command.
struct ActionRecord {
  Text command;          // as in the script: "Install Files", "Write Registry", ...
  size_t lineIndex = 0;  // 0-based script line
  Text parameterBlock;   // comma text of the prepared values (parameter_block.h)
  BitnessMode bitness = BitnessMode::Win32;  // in force when recorded; the executor selects it

  // The parameter block's fields, 0-based, as the executor reads them.
  std::vector<Text> Fields() const;
  bool operator==(const ActionRecord&) const = default;
};

class TActionPlan {
 public:
  void Append(ActionRecord record, uint64_t weight);

  const std::vector<ActionRecord>& Records() const { return records_; }
  uint64_t PlannedWeight() const { return plannedWeight_; }
  // The plan as four lines per record (command, line index, parameter
  // block, bitness mode), the form the execution log shows it in.
  std::vector<Text> Lines() const;

  // Start-up state: empty, weight 0.
  void Clear();

 private:
  std::vector<ActionRecord> records_;
  uint64_t plannedWeight_ = 0;
};

// The process-wide plan.
TActionPlan& ActionPlan();

}  // namespace quorvex
