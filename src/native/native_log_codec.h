// One entry of the native log as its four text lines, and back. An entry is
// an undo element or one of the log's own markers:
//   "$ZARPRUN$"       a run starts; data (run id)
//   "$ZARPRUNEND$"    a run ended; data (run id, "COMPLETE" or "ROLLEDBACK")
//   "$ZARPWITHDRAW$"  the run's last live element is void (its change failed
//                     after the element had reached the disk); data (run id)
// An engine that does not know the markers skips them, and this reader
// skips (and reports) a kind it does not know, so logs stay readable in both
// directions.
#pragma once

#include <optional>
#include <variant>

#include "native/undo_element.h"
#include "platform/text.h"

namespace quorvex {

inline constexpr TextView kRunStartKind = u"$ZARPRUN$";
inline constexpr TextView kRunEndKind = u"$ZARPRUNEND$";
inline constexpr TextView kWithdrawKind = u"$ZARPWITHDRAW$";

struct RunStartMarker {
  Text runId;
  bool operator==(const RunStartMarker&) const = default;
};

enum class RunEndState { Completed, RolledBack };

struct RunEndMarker {
  Text runId;
  RunEndState state = RunEndState::Completed;
  bool operator==(const RunEndMarker&) const = default;
};

struct WithdrawMarker {
  Text runId;
  bool operator==(const WithdrawMarker&) const = default;
};

// An entry the reader could not use: an unknown kind, data that does not
// parse for its kind, a bitness it does not know, text that is not UTF-8.
// It keeps its place (a withdrawal may refer to it) but is never replayed.
struct UnreadableEntry {
  Text kind;
  Text reason;
  bool operator==(const UnreadableEntry&) const = default;
};

using LogEntry = std::variant<UndoElement, RunStartMarker, RunEndMarker, WithdrawMarker, UnreadableEntry>;

// The four lines of an entry, without line ends. Line breaks inside the data
// are carried as "$NEWLINE$".
struct LogLines {
  Text kind;
  Text data;
  Text weight;
  Text bitness;
  bool operator==(const LogLines&) const = default;
};

// The lines of an entry; nothing when the entry would not read back as
// itself: a text with a carriage return or line feed outside a CR LF pair
// (the log is line-based), an empty path or name, a weight beyond the
// signed 64-bit range. Markers are written with weight 0.
std::optional<LogLines> EncodeLogEntry(const LogEntry& entry, BitnessMode bitness = BitnessMode::Win32);

// The entry of four lines. A weight that is not a decimal number reads as 0
// (it only drives progress); anything else that does not parse gives an
// UnreadableEntry with the reason.
LogEntry DecodeLogEntry(const LogLines& lines);

// The data items of an undo action (the comma text's items, before line
// breaks are replaced).
std::vector<Text> UndoDataItems(const UndoAction& action);

}  // namespace quorvex
