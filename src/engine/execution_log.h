// The execution log: a diagnostic trace of the engine's phases, written when
// a log path is set (the "/l=" switch, published as LOGGED; the runner copies
// LOGGED into the log path before every line, so a script can start, move or
// stop logging). UTF-16LE without byte-order mark, every line ended by CR LF.
// The file is closed after every line, so it is complete at any moment and
// can be read while the setup runs.
#pragma once

#include <functional>
#include <mutex>

#include "platform/text.h"

namespace quorvex {

class TExecutionLog {
 public:
  // An empty path stops logging.
  void SetPath(TextView path);
  Text Path() const;

  // Appends text and CR LF. The first write of the process truncates the
  // file it writes to; later writes (also to another path) append. Failures
  // to write are swallowed: a log must never break a setup. Writers on
  // several threads are serialised.
  void WriteLogLine(TextView text);

  // Sees every line handed to WriteLogLine, also while no path is set, so
  // the phases can be timed without writing a log. An empty function
  // removes it. Called under the log's lock: it must not log itself.
  using LineObserver = std::function<void(TextView)>;
  void SetObserver(LineObserver observer);

 private:
  mutable std::mutex lock_;
  Text path_;
  bool firstWrite_ = true;
  LineObserver observer_;
};

// The process-wide log.
TExecutionLog& ExecutionLog();

}  // namespace quorvex
