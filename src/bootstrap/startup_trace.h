// A timing trace of the start-up and the run, for measuring where a setup's
// time goes. When the environment variable QUORVEX_STARTUP_TRACE names a
// file, the entry of the start-up and every execution-log phase line (also
// when no log is written) are recorded with the milliseconds since the
// process was created, and written to that file, one "<ms>\t<line>" per
// line in UTF-8, when the trace ends. Without the variable nothing is
// recorded. The trace observes the process-wide execution log for its life.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace quorvex {

inline constexpr wchar_t kStartupTraceVariable[] = L"QUORVEX_STARTUP_TRACE";

class StartupTrace {
 public:
  StartupTrace();
  ~StartupTrace();
  StartupTrace(const StartupTrace&) = delete;
  StartupTrace& operator=(const StartupTrace&) = delete;

  bool Active() const { return !path_.empty(); }
  void Mark(TextView label);

  // Writes what was recorded so far; the process may end before the trace.
  void Write() const;

 private:
  double MillisecondsSinceProcessCreation() const;

  Text path_;
  LARGE_INTEGER frequency_{};
  LARGE_INTEGER counterAtStart_{};
  double millisecondsAtStart_ = 0;
  std::vector<std::pair<double, Text>> marks_;
};

}  // namespace quorvex
