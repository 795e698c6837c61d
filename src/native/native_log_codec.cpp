/*
 * Turns native undo log entries into their four text lines (kind, data, weight and bitness) and
 * reads them back. Encoding collects each action's data items through UndoDataItems and joins them
 * as comma text. It accepts the lines only when DecodeLogEntry reads them back as the same entry.
 * Decoding checks the bitness line, then sends the three marker kinds to DecodeMarker and element
 * kinds to their parser in kParsers. Every parse failure becomes an UnreadableEntry that carries
 * the kind and a reason. Some kinds store their fields as one nested comma-text item and others as
 * flat items, and each parser expects the shape its UndoDataItems branch writes.
 */
#include "native/native_log_codec.h"

#include "commands/bitness_commands.h"
#include "engine/comma_text.h"
#include "engine/value_helpers.h"
#include "native/overloaded.h"

namespace quorvex {
namespace {

// These are the two states a run-end marker's second data item may hold; DecodeMarker accepts
// exactly these texts, case included, and reads anything else as unreadable.
constexpr TextView kCompleted = u"COMPLETE";
constexpr TextView kRolledBack = u"ROLLEDBACK";

// A registry root is stored as the decimal text of its handle value; ParseRoot reverses it through
// ParseInt32 and RootOfHandleValue.
Text HandleText(RegistryRoot root) { return IntToText(RootHandleValue(root)); }

// The computer name follows the first bar; ParseRootAndComputer splits at that bar, so a computer
// name that holds a further bar stays whole in the second part.
Text HandleAndComputer(RegistryRoot root, TextView computer) { return HandleText(root) + u"|" + Text(computer); }

// Writes two uppercase digits per byte, high nibble first: the bytes 0x0A, 0xFF give "0AFF", and
// an empty vector gives an empty text.
Text HexText(const std::vector<uint8_t>& bytes) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  Text text;
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

// Maps one UTF-16 unit to its value 0 to 15 and accepts either case; -1 marks a non-digit so that
// ParseHex can reject the whole text.
int HexDigit(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  return -1;
}

// An odd length or any non-hex unit gives nullopt rather than a partial vector; "0aff" and "0AFF"
// both give 0x0A, 0xFF, and an empty text gives an empty vector.
std::optional<std::vector<uint8_t>> ParseHex(TextView text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return bytes;
}

// ---- Reading data items -------------------------------------------------

// Every failure of a data parser goes through here, with the reason the
// replay reports.
struct DataError {
  Text reason;
};

using Items = std::vector<Text>;

// The handle has to parse as a 32-bit number and then be mapped by RootOfHandleValue; when either
// step yields nothing, so does this.
std::optional<RegistryRoot> ParseRoot(TextView text) {
  int32_t handle = 0;
  if (!ParseInt32(text, handle)) return std::nullopt;
  return RootOfHandleValue(handle);
}

// "handle|computer" of a registry element.
std::optional<std::pair<RegistryRoot, Text>> ParseRootAndComputer(TextView text) {
  // Without a bar, substr(0, npos) is the whole text and the computer is empty; with "h|PC" the
  // root comes from "h" and the computer is "PC".
  const size_t bar = text.find(u'|');
  const auto root = ParseRoot(text.substr(0, bar));
  if (!root) return std::nullopt;
  return std::pair{*root, bar == TextView::npos ? Text() : Text(text.substr(bar + 1))};
}

std::optional<EnvironmentValueType> ParseEnvironmentType(TextView text) {
  if (text == u"1") return EnvironmentValueType::String;
  if (text == u"2") return EnvironmentValueType::Expandable;
  return std::nullopt;
}

// The one item of data that holds a comma text of fields, as the older
// engine writes the elements with several fields.
std::optional<Items> NestedFields(const Items& items) {
  // Exactly one item is required; zero or several items mean the data line is not in the nested
  // shape, and the caller reports a DataError.
  if (items.size() != 1) return std::nullopt;
  return DecodeCommaText(items[0]);
}

// A list that holds a single item which is itself a list is unwrapped, as
// the replay of "Delete Registry" does. Bounded: an item that decodes to
// itself stops it.
Items Unwrapped(Items items) {
  // Each pass decodes the single item as comma text again; the eight-pass cap also ends a text
  // that keeps decoding to a different single item.
  for (int depth = 0; depth < 8 && items.size() == 1; ++depth) {
    Items inner = DecodeCommaText(items[0]);
    if (inner == items) break;
    items = std::move(inner);
  }
  return items;
}

using ActionResult = std::variant<UndoAction, DataError>;

// make builds the action from the one path; an empty path or any item count other than one is a
// DataError, so a replay is never handed an empty path.
ActionResult SinglePath(const Items& items, auto make) {
  if (items.size() != 1 || items[0].empty()) return DataError{u"expected one non-empty item"};
  return UndoAction{make(items[0])};
}

// The first three items are the root with its computer, the key and the value name; every further
// item is a key the change created, kept in order, and an empty one makes the whole entry
// unreadable.
ActionResult ParseDeleteRegistry(Items items) {
  items = Unwrapped(std::move(items));
  if (items.size() < 3) return DataError{u"expected the root, key and value name"};
  const auto root = ParseRootAndComputer(items[0]);
  if (!root) return DataError{u"not a predefined root key: " + items[0]};
  DeleteRegistryValue value{root->first, root->second, items[1], items[2], {}};
  for (size_t i = 3; i < items.size(); ++i) {
    if (items[i].empty()) return DataError{u"an empty key in the list of created keys"};
    value.createdKeys.push_back(items[i]);
  }
  return UndoAction{std::move(value)};
}

ActionResult ParseOdbcDriver(const Items& items) {
  const auto fields = NestedFields(items);
  // Two or three fields are accepted: the setup file is optional and becomes empty when absent,
  // while the driver name must be non-empty.
  if (!fields || fields->size() < 2 || fields->size() > 3 || (*fields)[0].empty()) {
    return DataError{u"expected the driver, its file and its setup file"};
  }
  return UndoAction{DeleteOdbcDriver{(*fields)[0], (*fields)[1], fields->size() == 3 ? (*fields)[2] : Text()}};
}

ActionResult ParseDeleteEnvironment(const Items& items) {
  const auto fields = NestedFields(items);
  // The field order matches UndoDataItems: root handle, key, name, value, type and replace flag;
  // the flag goes through IsTrue, so any text it does not take as true gives false.
  if (!fields || fields->size() != 6) return DataError{u"expected root, key, name, value, type and replace flag"};
  const auto root = ParseRoot((*fields)[0]);
  const auto type = ParseEnvironmentType((*fields)[4]);
  if (!root || !type || (*fields)[2].empty()) return DataError{u"not a root key, type or name"};
  return UndoAction{DeleteEnvironment{*root, (*fields)[1], (*fields)[2], (*fields)[3], *type, IsTrue((*fields)[5])}};
}

ActionResult ParseRemoveIniEntry(const Items& items) {
  const auto fields = NestedFields(items);
  // The fourth field, the item, is optional and becomes empty when missing; the file must be
  // non-empty.
  if (!fields || fields->size() < 3 || fields->size() > 4 || (*fields)[0].empty()) {
    return DataError{u"expected file, section, key and item"};
  }
  return UndoAction{
      RemoveIniEntry{(*fields)[0], (*fields)[1], (*fields)[2], fields->size() == 4 ? (*fields)[3] : Text()}};
}

ActionResult ParseRemoveOdbcDsn(const Items& items) {
  const auto fields = NestedFields(items);
  if (!fields || fields->size() != 3 || (*fields)[0].empty()) return DataError{u"expected name, driver and flag"};
  return UndoAction{RemoveOdbcDsn{(*fields)[0], (*fields)[1], IsTrue((*fields)[2])}};
}

ActionResult ParseDeleteFolder(const Items& items) {
  // At least one folder must be present and none may be empty; the list keeps its written order.
  if (items.empty()) return DataError{u"no folder"};
  for (const Text& folder : items) {
    if (folder.empty()) return DataError{u"an empty folder"};
  }
  return UndoAction{DeleteFolder{items}};
}

// An empty kept copy stands for a target that was in use and could not be
// moved aside: its replacement waits for the next restart.
ActionResult ParseRestoreFile(const Items& items) {
  if (items.size() != 2 || items[0].empty()) return DataError{u"expected target and kept copy"};
  return UndoAction{RestoreFile{items[0], items[1]}};
}

ActionResult ParseRestoreRegistry(const Items& items) {
  // The items are root with computer, key, value name, type and hex data; the type must lie in
  // 0..0xFFFFFFFF so the cast to uint32_t loses nothing, and the data may be empty but not
  // odd-length.
  if (items.size() != 5) return DataError{u"expected root, key, value name, type and data"};
  const auto root = ParseRootAndComputer(items[0]);
  int64_t type = 0;
  const auto data = ParseHex(items[4]);
  if (!root || !ParseInt64(items[3], type) || type < 0 || type > 0xFFFFFFFF || !data) {
    return DataError{u"not a root key, type or hexadecimal data"};
  }
  return UndoAction{RestoreRegistryValue{root->first, root->second, items[1], items[2], static_cast<uint32_t>(type),
                                         *data}};
}

ActionResult ParseRestoreEnvironment(const Items& items) {
  // Unlike the registry restore, the root here carries no computer part, and the old text comes
  // last, after the type.
  if (items.size() != 5) return DataError{u"expected root, key, name, type and old text"};
  const auto root = ParseRoot(items[0]);
  const auto type = ParseEnvironmentType(items[3]);
  if (!root || !type || items[2].empty()) return DataError{u"not a root key, type or name"};
  return UndoAction{RestoreEnvironment{*root, items[1], items[2], items[4], *type}};
}

ActionResult ParseRestoreIniEntry(const Items& items) {
  if (items.size() != 4 || items[0].empty()) return DataError{u"expected file, section, key and old value"};
  return UndoAction{RestoreIniEntry{items[0], items[1], items[2], items[3]}};
}

// Binds a kind name to its data parser; DecodeLogEntry compares names exactly and takes the first
// match.
struct KindParser {
  TextView kind;
  ActionResult (*parse)(const Items&);
};

// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// constexpr; both "Unshare" kinds build UnshareFile and differ only in its flag.
constexpr KindParser kParsers[] = {
    {u"Delete Registry", [](const Items& items) { return ParseDeleteRegistry(items); }},
    {u"Delete File", [](const Items& items) { return SinglePath(items, [](const Text& t) { return DeleteFile{t}; }); }},
    {u"Unregister File",
     [](const Items& items) { return SinglePath(items, [](const Text& t) { return UnregisterFile{t}; }); }},
    {u"Unshare File",
     [](const Items& items) { return SinglePath(items, [](const Text& t) { return UnshareFile{t, false}; }); }},
    {u"Unshare Self Registering File",
     [](const Items& items) { return SinglePath(items, [](const Text& t) { return UnshareFile{t, true}; }); }},
    {u"Remove Assembly",
     [](const Items& items) { return SinglePath(items, [](const Text& t) { return RemoveAssembly{t}; }); }},
    {u"Delete Service",
     [](const Items& items) { return SinglePath(items, [](const Text& t) { return DeleteService{t}; }); }},
    {u"Delete ODBC Driver", ParseOdbcDriver},
    {u"Delete Environment", ParseDeleteEnvironment},
    {u"Remove INI Entry", ParseRemoveIniEntry},
    {u"Remove ODBC DSN", ParseRemoveOdbcDsn},
    {u"Delete Folder", ParseDeleteFolder},
    {u"Restore File", ParseRestoreFile},
    {u"Restore Registry", ParseRestoreRegistry},
    {u"Restore Environment", ParseRestoreEnvironment},
    {u"Restore INI Entry", ParseRestoreIniEntry},
};

// The data of a start or withdraw marker is exactly one non-empty run id.
std::optional<Text> SingleRunId(const Items& items) {
  if (items.size() != 1 || items[0].empty()) return std::nullopt;
  return items[0];
}

// This is reached only for the three marker kinds, so a kind that is neither start nor withdraw is
// read as a run end, which needs a non-empty run id and one of the two state texts.
LogEntry DecodeMarker(const LogLines& lines, const Items& items) {
  const auto unreadable = [&](TextView reason) { return UnreadableEntry{lines.kind, Text(reason)}; };
  if (lines.kind == kRunStartKind) {
    const auto id = SingleRunId(items);
    return id ? LogEntry{RunStartMarker{*id}} : LogEntry{unreadable(u"expected a run id")};
  }
  if (lines.kind == kWithdrawKind) {
    const auto id = SingleRunId(items);
    return id ? LogEntry{WithdrawMarker{*id}} : LogEntry{unreadable(u"expected a run id")};
  }
  if (items.size() != 2 || items[0].empty() || (items[1] != kCompleted && items[1] != kRolledBack)) {
    return unreadable(u"expected a run id and how the run ended");
  }
  return RunEndMarker{items[0], items[1] == kCompleted ? RunEndState::Completed : RunEndState::RolledBack};
}

// A CR directly followed by LF is skipped as one pair, and any other CR or LF counts: "a\r\nb"
// gives false, while "a\nb" and "a\rb" give true.
bool HasLoneLineBreak(TextView text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      ++i;
    } else if (text[i] == u'\r' || text[i] == u'\n') {
      return true;
    }
  }
  return false;
}

// The last branch covers elements and unreadable entries, which EncodeLogEntry handles before it
// asks for marker items.
Items MarkerItems(const LogEntry& entry) {
  return std::visit(Overloaded{
                        [](const RunStartMarker& marker) { return Items{marker.runId}; },
                        [](const RunEndMarker& marker) {
                          return Items{marker.runId,
                                       Text(marker.state == RunEndState::Completed ? kCompleted : kRolledBack)};
                        },
                        [](const WithdrawMarker& marker) { return Items{marker.runId}; },
                        [](const auto&) { return Items{}; },
                    },
                    entry);
}

// Only markers reach this, so anything that is neither a start nor an end is written as a
// withdrawal.
TextView MarkerKind(const LogEntry& entry) {
  if (std::holds_alternative<RunStartMarker>(entry)) return kRunStartKind;
  if (std::holds_alternative<RunEndMarker>(entry)) return kRunEndKind;
  return kWithdrawKind;
}

}  // namespace

// Each branch writes the shape its parser in kParsers expects: some kinds list their fields as
// flat items, others pack them into one comma-text item.
std::vector<Text> UndoDataItems(const UndoAction& action) {
  return std::visit(
      Overloaded{
          [](const DeleteRegistryValue& value) {
            // The created keys follow the value name as flat items, which ParseDeleteRegistry
            // reads from index 3 on.
            Items items{HandleAndComputer(value.root, value.computer), value.key, value.valueName};
            items.insert(items.end(), value.createdKeys.begin(), value.createdKeys.end());
            return items;
          },
          [](const DeleteFile& file) { return Items{file.path}; },
          [](const UnregisterFile& file) { return Items{file.path}; },
          [](const UnshareFile& file) { return Items{file.path}; },
          [](const RemoveAssembly& assembly) { return Items{assembly.name}; },
          [](const DeleteService& service) { return Items{service.name}; },
          [](const DeleteOdbcDriver& driver) {
            return Items{EncodeCommaText({driver.driver, driver.driverFile, driver.setupFile})};
          },
          [](const DeleteEnvironment& variable) {
            return Items{EncodeCommaText({HandleText(variable.root), variable.key, variable.name, variable.value,
                                          IntToText(static_cast<int32_t>(variable.type)),
                                          Text(BoolText(variable.replace))})};
          },
          [](const RemoveIniEntry& entry) {
            return Items{EncodeCommaText({entry.file, entry.section, entry.key, entry.item})};
          },
          [](const RemoveOdbcDsn& source) {
            return Items{EncodeCommaText({source.name, source.driver, Text(BoolText(source.system))})};
          },
          [](const DeleteFolder& folder) { return folder.folders; },
          [](const RestoreFile& file) { return Items{file.target, file.keptCopy}; },
          [](const RestoreRegistryValue& value) {
            return Items{HandleAndComputer(value.root, value.computer), value.key, value.valueName,
                         IntToText(value.type), HexText(value.data)};
          },
          [](const RestoreEnvironment& variable) {
            return Items{HandleText(variable.root), variable.key, variable.name,
                         IntToText(static_cast<int32_t>(variable.type)), variable.oldText};
          },
          [](const RestoreIniEntry& entry) { return Items{entry.file, entry.section, entry.key, entry.oldValue}; },
      },
      action);
}

// The bitness argument is used only for markers, which also always carry weight "0"; an element
// writes its own bitness mode and weight.
std::optional<LogLines> EncodeLogEntry(const LogEntry& entry, BitnessMode bitness) {
  LogLines lines;
  if (const auto* element = std::get_if<UndoElement>(&entry)) {
    lines.kind = Text(UndoKindName(element->action));
    lines.data = EncodeCommaText(UndoDataItems(element->action));
    // A weight above the int64_t range is written as a negative number, which DecodeLogEntry reads
    // as 0, so the round-trip check below refuses such an element.
    lines.weight = IntToText(static_cast<int64_t>(element->weight));
    lines.bitness = Text(BitnessModeText(element->bitness));
  } else if (std::holds_alternative<UnreadableEntry>(entry)) {
    return std::nullopt;  // only what was read is unreadable; it is never written
  } else {
    lines.kind = Text(MarkerKind(entry));
    lines.data = EncodeCommaText(MarkerItems(entry));
    lines.weight = u"0";
    lines.bitness = Text(BitnessModeText(bitness));
  }
  // Line breaks other than CR-LF pairs cannot be carried on the data line, so such an entry is
  // refused before NewlinesToText converts the pairs.
  if (HasLoneLineBreak(lines.data)) return std::nullopt;
  lines.data = NewlinesToText(lines.data);
  // Only what reads back as itself is written: an element that would read
  // differently (an empty path, a text that looks like "$NEWLINE$") must
  // never reach a replay.
  if (DecodeLogEntry(lines) != entry) return std::nullopt;
  return lines;
}

LogEntry DecodeLogEntry(const LogLines& lines) {
  // The bitness line is checked first, for markers too, so an unknown mode makes any entry
  // unreadable whatever its kind.
  const auto bitness = ParseBitnessMode(lines.bitness);
  if (!bitness) return UnreadableEntry{lines.kind, u"unknown bitness mode: " + lines.bitness};
  const Items items = DecodeCommaText(TextToNewlines(lines.data));

  if (lines.kind == kRunStartKind || lines.kind == kRunEndKind || lines.kind == kWithdrawKind) {
    return DecodeMarker(lines, items);
  }
  for (const KindParser& parser : kParsers) {
    if (parser.kind != lines.kind) continue;
    ActionResult result = parser.parse(items);
    if (auto* error = std::get_if<DataError>(&result)) return UnreadableEntry{lines.kind, std::move(error->reason)};
    int64_t weight = 0;
    // An unparsable or negative weight does not make the entry unreadable; it is read as 0.
    if (!ParseInt64(lines.weight, weight) || weight < 0) weight = 0;
    return UndoElement{std::move(std::get<UndoAction>(result)), static_cast<uint64_t>(weight), *bitness};
  }
  // A kind that is neither a marker nor in kParsers is kept as an unreadable entry carrying its
  // kind text, not dropped.
  return UnreadableEntry{lines.kind, u"unknown kind"};
}

}  // namespace quorvex
