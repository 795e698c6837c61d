// The runner's state while a script runs: the program counter, the block
// state of conditionals and loops (saved and restored per include level),
// the label table and how the run ends. Handlers that move the program
// counter or end the run (wizard navigation, reboot commands) reach it
// through EngineState::runner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/hashed_text_list.h"
#include "platform/text.h"

namespace quorvex {

enum class LoopKind : uint8_t { While, Repeat, ForEach };

struct LoopFrame {
  LoopKind kind;
  // The conditional depth when the loop was entered: "Break" and "Continue"
  // leave the conditionals they jump out of.
  int64_t conditionalDepth = 0;
};

// The loop variable, the rest of the list still to hand out, the delimiter.
struct ForEachFrame {
  Text variable;
  Text remaining;
  Text delimiter;
};

struct BlockState {
  std::vector<LoopFrame> loops;  // innermost last
  std::vector<ForEachFrame> forEach;
  int64_t conditionalDepth = 0;
  bool skipToElse = false;   // a condition was false: skip to its "Else", "Else If" or "End"
  bool skipToEnd = false;    // a branch has run: skip to the "End"
  bool endReached = false;   // a skip stopped before the "End", which runs next
  bool inWizard = false;
  bool justLeftWizard = false;
};

// How a run ended.
enum class RunEnd : uint8_t {
  Completed,              // past the last line, "Terminate Install", "Terminate with Exit Code", a reboot command
  CompileCheckFailed,     // the process must end at once with the exit code, nothing shown
  SingleInstanceRefused,  // another instance of the product runs; no exit-script step was run
  LanguageCancelled,
  RuntimeError,
};

struct RunnerState {
  // Lines consumed; while a line runs, its 1-based index.
  size_t programCounter = 0;
  BlockState block;
  // A skip stopped at an "Else If": it is evaluated as a condition next.
  bool evaluateElseIf = false;
  // A backward seek left the program counter before a loop's opener: the
  // opener runs again for a further pass and adds no loop entry.
  bool loopReentry = false;

  int32_t includeDepth = 0;
  Text returnVariable;  // of the current line; "" in the main script
  std::vector<BlockState> includeSaveStack;

  // Upper-cased label names and the zero-based index of each "Label" line.
  HashedTextList labelNames;
  std::vector<size_t> labelLines;

  // Per line: "FALSE" for an installation command not yet executed, "SKIP"
  // for every other line.
  std::vector<Text> actionStates;

  bool endRequested = false;
  int32_t exitCode = 0;
  // A reboot command asked Windows to restart.
  bool restartRequested = false;

  // Ends the run once the current line has returned, as if the last line had
  // passed.
  void EndRun() { endRequested = true; }
};

}  // namespace quorvex
