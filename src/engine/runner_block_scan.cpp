// Moving the program counter over blocks: the conditional skips and the
// loop seeks. Lines flagged "C" are never stopped at or counted; window
// messages are processed every few hundred lines scanned.
#include "engine/runner.h"

namespace quorvex {
namespace {

constexpr uint32_t kLinesPerMessagePump = 313;

}  // namespace

void ScriptRunner::CountScannedLine() {
  if (++scannedLines_ % kLinesPerMessagePump == 0) host_.PumpMessages();
}

// From the line after the current one: "If" and "Wizard Loop" open a level,
// "End" closes one. At level 0 a skip to the "Else" stops at "Else",
// "Else If" or "End"; a skip to the "End" only at "End". Without a stop the
// run ends.
void ScriptRunner::SkipConditional(bool stopAtElse) {
  BlockState& block = state_.block;
  block.skipToElse = false;
  block.skipToEnd = false;
  int64_t level = 0;
  for (size_t line = state_.programCounter; line < lines_.size(); ++line) {
    CountScannedLine();
    const LineInfo& info = lines_[line];
    if (info.commentedOut) continue;
    switch (info.scan) {
      case BlockRole::If:
      case BlockRole::WizardLoop:
        ++level;
        break;
      case BlockRole::End:
        if (level > 0) {
          --level;
          break;
        }
        state_.programCounter = line;  // the "End" runs next
        block.endReached = true;
        return;
      case BlockRole::Else:
        if (level == 0 && stopAtElse) {
          state_.programCounter = line + 1;  // the "Else" branch runs
          return;
        }
        break;
      case BlockRole::ElseIf:
        if (level == 0 && stopAtElse) {
          state_.programCounter = line;  // evaluated next
          state_.evaluateElseIf = true;
          return;
        }
        break;
      default:
        break;
    }
  }
  state_.programCounter = lines_.size();
}

// The index of the closer at this loop level after the current line, nested
// loops passed over whole; npos when there is none.
size_t ScriptRunner::SeekForward(BlockRole closer) {
  int64_t nesting = 0;
  for (size_t line = state_.programCounter; line < lines_.size(); ++line) {
    CountScannedLine();
    const LineInfo& info = lines_[line];
    if (info.commentedOut) continue;
    const BlockRole kind = info.scan;
    if (kind == BlockRole::While || kind == BlockRole::Repeat || kind == BlockRole::ForEach) {
      ++nesting;
    } else if (kind == BlockRole::Wend || kind == BlockRole::Until || kind == BlockRole::Next) {
      if (nesting == 0 && kind == closer) return line;
      if (nesting > 0) --nesting;
    }
  }
  return TextView::npos;
}

// The index of the opener at this loop level before the current line.
size_t ScriptRunner::SeekBackward(BlockRole opener) {
  int64_t nesting = 0;
  for (size_t line = state_.programCounter - 1; line-- > 0;) {
    CountScannedLine();
    const LineInfo& info = lines_[line];
    if (info.commentedOut) continue;
    const BlockRole kind = info.scan;
    if (kind == BlockRole::Wend || kind == BlockRole::Until || kind == BlockRole::Next) {
      ++nesting;
    } else if (kind == BlockRole::While || kind == BlockRole::Repeat || kind == BlockRole::ForEach) {
      if (nesting == 0 && kind == opener) return line;
      if (nesting > 0) --nesting;
    }
  }
  return TextView::npos;
}

}  // namespace quorvex
