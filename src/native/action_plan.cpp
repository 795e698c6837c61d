/*
 * Keeps the recorded installation commands with their summed weight. It decodes a record's comma
 * text into fields only when they are asked for, and flattens the plan into four log lines per
 * record.
 */
#include "native/action_plan.h"

#include "commands/bitness_commands.h"
#include "engine/comma_text.h"

namespace quorvex {

std::vector<Text> ActionRecord::Fields() const { return DecodeCommaText(parameterBlock); }

void TActionPlan::Append(ActionRecord record, uint64_t weight) {
  records_.push_back(std::move(record));
  plannedWeight_ += weight;
}

std::vector<Text> TActionPlan::Lines() const {
  std::vector<Text> lines;
  // Four lines per record, so this one reservation covers every push below.
  lines.reserve(records_.size() * 4);
  for (const ActionRecord& record : records_) {
    lines.push_back(record.command);
    lines.push_back(IntToText(static_cast<int64_t>(record.lineIndex)));
    lines.push_back(record.parameterBlock);
    lines.emplace_back(BitnessModeText(record.bitness));
  }
  return lines;
}

void TActionPlan::Clear() {
  records_.clear();
  plannedWeight_ = 0;
}

TActionPlan& ActionPlan() {
  static TActionPlan plan;
  return plan;
}

}  // namespace quorvex
