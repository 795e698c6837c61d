/*
 * Reads a selection file into the component model, the folder variables and the persisted
 * variables, and writes the current selection back. LoadSelections finds the file, falling back to
 * a cached setup when not merging. It parses the whole file first, then applies the lists, the
 * first folder lines and the name/value pairs in that order. SaveSelections either composes a
 * whole file from CurrentSelection, or in Update mode rewrites only the pairs of an existing file.
 * The pairs are always written as the persisted variables, then the bitness entry, then
 * OVERRIDECACHE and NATIVE_ENGINE. ApplyPairs relies on that order when reading them back.
 */
#include "components/component_selections.h"

#include <algorithm>
#include <array>
#include <utility>

#include "commands/bitness_commands.h"
#include "components/selection_file.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

// The origin passed to SetVariable for every value a load sets.
constexpr TextView kLoadOrigin = u"LoadComponents";
// Their order is the order of the file's folder lines. A fourth line, for the engine cache,
// follows them when saving, but loading reads back only these three.
constexpr std::array<TextView, 3> kFolderVariables{u"TARGETDIR", u"ALLUSERS", u"STARTMENU"};
// The entries that follow the bitness mode, in this order.
constexpr std::array<TextView, 2> kSettingsAfterBitness{u"OVERRIDECACHE", u"NATIVE_ENGINE"};

using Pairs = std::vector<std::pair<Text, Text>>;

// Keeps the trailing separator: "C:\Setup\sel.dat" gives "C:\Setup\". A path with no separator
// gives "".
Text FolderOf(TextView path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == TextView::npos ? Text() : Text(path.substr(0, slash + 1));
}

// An empty folder stays empty rather than becoming "\".
Text WithBackslash(TextView folder) {
  Text result(folder);
  if (!result.empty() && result.back() != u'\\' && result.back() != u'/') result += u'\\';
  return result;
}

// Compares case-insensitively, so loading the same file twice does not list a variable twice.
// Existing order is kept and a new name goes last.
void RememberPersisted(EngineState& engine, TextView name) {
  auto& names = engine.persistedVariables;
  const bool known = std::any_of(names.begin(), names.end(), [&](const Text& n) { return EqualsIgnoreCase(n, name); });
  if (!known) names.emplace_back(name);
}

// Sections 8 and 9 as this run would write them.
Pairs CurrentPairs(const EngineState& engine) {
  Pairs pairs;
  for (const Text& name : engine.persistedVariables) pairs.emplace_back(name, GetVariable(name));
  // Position matters: ApplyPairs accepts OVERRIDECACHE and NATIVE_ENGINE only in the two slots
  // right after this entry.
  pairs.emplace_back(kBitnessEntry, BitnessModeText(engine.bitnessView.mode));
  for (const TextView name : kSettingsAfterBitness) pairs.emplace_back(name, GetVariable(name));
  return pairs;
}

// Prefers the 8.3 form of ENGINECACHE and falls back to the long path when the system gives none.
// It is "" when the variable is unset.
Text CacheLine(ComponentSystem& system) {
  const Text cache = GetVariable(u"ENGINECACHE");
  if (cache.empty()) return cache;
  Text shortPath = system.ShortPathName(cache);
  return shortPath.empty() ? cache : shortPath;
}

SelectionFile CurrentSelection(const ComponentModel& model, const EngineState& engine, ComponentSystem& system,
                               bool cacheLine) {
  SelectionFile file;
  file.names = model.names;
  file.states = model.states;
  file.deleted = model.deleted;
  file.hidden = model.hidden;
  file.fixed = model.fixed;
  file.sizes = model.sizes;
  for (const TextView name : kFolderVariables) file.folderLines.push_back(GetVariable(name));
  // Only Full mode fills the cache line. The other modes still write an empty line, so the line
  // count stays the same.
  file.folderLines.push_back(cacheLine ? CacheLine(system) : Text());
  file.pairs = CurrentPairs(engine);
  return file;
}

SelectionSave Failure(Text error) { return SelectionSave{SelectionSaveOutcome::Failed, std::move(error)}; }

SelectionSave Write(ComponentSystem& system, TextView file, std::string_view bytes) {
  // WriteFile reports a failure as a message and success as nothing.
  if (auto failure = system.WriteFile(file, bytes)) return Failure(std::move(*failure));
  return SelectionSave{SelectionSaveOutcome::Written, {}};
}

void ApplyLists(ComponentModel& model, SelectionFile& file, SelectionLoadMode mode) {
  if (mode == SelectionLoadMode::Merge) {
    // Only entries that have both a name and a state take part. Names the model does not know are
    // skipped. The model's states are padded with "" up to the matched index.
    for (size_t loaded = 0; loaded < std::min(file.names.size(), file.states.size()); ++loaded) {
      const size_t index = model.IndexOf(file.names[loaded]);
      if (index == static_cast<size_t>(-1)) continue;
      if (model.states.size() <= index) model.states.resize(index + 1);
      model.states[index] = file.states[loaded];
    }
  } else {
    model.names = std::move(file.names);
    model.states = std::move(file.states);
    // States stay parallel to names: a name without a state has an empty one.
    model.states.resize(model.names.size());
    // OldData keeps the model's sizes; only Replace takes the file's.
    if (mode == SelectionLoadMode::Replace) model.sizes = std::move(file.sizes);
  }
  // In every mode, Merge included, the deleted, hidden and fixed lists are replaced wholesale.
  model.deleted = std::move(file.deleted);
  model.hidden = std::move(file.hidden);
  model.fixed = std::move(file.fixed);
}

// The pairs of sections 8 and 9: the bitness mode and the two settings that
// follow it under their own names only, every other entry as a persisted
// variable unless its name is refused.
void ApplyPairs(EngineState& engine, const Pairs& pairs, std::vector<Text>& refused) {
  // A counter equal to the list size means no setting is due. The bitness entry resets it to 0, so
  // the next two pairs must be OVERRIDECACHE and then NATIVE_ENGINE. A wrong name in either slot
  // is refused, but it still uses up the slot. Outside these slots both names are refused by
  // IsRefusedSelectionName.
  size_t settingsDue = kSettingsAfterBitness.size();
  for (const auto& [name, value] : pairs) {
    if (settingsDue < kSettingsAfterBitness.size()) {
      const TextView expected = kSettingsAfterBitness[settingsDue++];
      if (EqualsIgnoreCase(name, expected)) {
        SetVariable(expected, value, kLoadOrigin);
      } else {
        refused.push_back(name);
      }
    } else if (EqualsIgnoreCase(name, kBitnessEntry)) {
      if (const auto mode = ParseBitnessMode(value)) {
        engine.bitnessView.mode = *mode;
      } else {
        refused.push_back(name);
      }
      // Reset even when the mode was refused, so the two following settings are still expected.
      settingsDue = 0;
    } else if (IsRefusedSelectionName(name)) {
      refused.push_back(name);
    } else {
      SetVariable(name, value, kLoadOrigin);
      RememberPersisted(engine, name);
    }
  }
}

}  // namespace

// The outcome stays NoFile until a file has actually been read. It becomes Refused for an
// unreadable or unparsable file, and Loaded only after every change is applied.
SelectionLoad LoadSelections(ComponentModel& model, EngineState& engine, ComponentSystem& system, TextView file,
                             SelectionLoadMode mode) {
  SelectionLoad load;
  load.file = Text(file);
  if (!system.FileExists(file)) {
    // A merge never falls back to a cached setup.
    if (mode == SelectionLoadMode::Merge) return load;
    load.file = FindCachedSetup(system, FolderOf(file));
    if (load.file.empty()) return load;
  }
  const ComponentFileRead read = system.ReadFile(load.file);
  // A file that vanished between the existence check and the read also counts as no file.
  if (read.state == ComponentFileRead::State::Missing) return load;
  // Set before either failure return, so both carry Refused.
  load.outcome = SelectionLoadOutcome::Refused;
  if (read.state == ComponentFileRead::State::Unreadable) {
    load.error = read.reason;
    return load;
  }
  // Parsing completes before the model or any variable is touched.
  SelectionFileParse parse = ParseSelectionFile(read.bytes);
  if (!parse.file) {
    load.error = Utf8ToText(parse.error);
    return load;
  }

  SelectionFile& loaded = *parse.file;
  ApplyLists(model, loaded, mode);
  // A file with fewer folder lines sets fewer variables. The fourth line, for the cache folder, is
  // never applied.
  for (size_t line = 0; line < std::min(loaded.folderLines.size(), kFolderVariables.size()); ++line) {
    SetVariable(kFolderVariables[line], loaded.folderLines[line], kLoadOrigin);
  }
  ApplyPairs(engine, loaded.pairs, load.refusedNames);
  load.outcome = SelectionLoadOutcome::Loaded;
  return load;
}

SelectionSave SaveSelections(const ComponentModel& model, const EngineState& engine, ComponentSystem& system,
                             TextView file, SelectionSaveMode mode) {
  // Full and FullWithoutCacheLine both write a fresh file and differ only in the cache line.
  if (mode != SelectionSaveMode::Update) {
    const bool cacheLine = mode == SelectionSaveMode::Full;
    return Write(system, file, ComposeSelectionFile(CurrentSelection(model, engine, system, cacheLine)));
  }
  const ComponentFileRead read = system.ReadFile(file);
  // In Update mode a missing file gives the default NoFile, and nothing is created.
  if (read.state == ComponentFileRead::State::Missing) return SelectionSave{};
  if (read.state == ComponentFileRead::State::Unreadable) return Failure(read.reason);
  // Only the pairs section is replaced, inside the bytes read from disk.
  SelectionFileUpdate update = ReplaceSelectionPairs(read.bytes, CurrentPairs(engine));
  if (!update.bytes) return Failure(Utf8ToText(update.error));
  return Write(system, file, *update.bytes);
}

Text FindCachedSetup(ComponentSystem& system, TextView folder) {
  // It only searches when the folder exists and holds qvx.lib.
  const Text base = WithBackslash(folder);
  if (!system.FolderExists(base) || !system.FileExists(base + u"qvx.lib")) return Text();
  constexpr TextView kExtension = u".dat";
  for (const Text& name : system.ListFiles(base, u"*.dat")) {
    // A wildcard also matches through short names ("x.data" is "X~1.DAT").
    if (name.size() < kExtension.size() || !EqualsIgnoreCase(TextView(name).substr(name.size() - 4), kExtension)) {
      continue;
    }
    // For "setup.dat" the stem is base plus "setup", and setup.exe, setup.res and setup.par must
    // all exist.
    const Text stem = base + name.substr(0, name.size() - kExtension.size());
    const bool complete = system.FileExists(stem + u".exe") && system.FileExists(stem + u".res") &&
                          system.FileExists(stem + u".par");
    // The first complete match in listing order wins.
    if (complete) return base + name;
  }
  return Text();
}

// Matches case-insensitively. An empty name, "zarp_x", "Native_Mode" or "Silent" are all refused.
bool IsRefusedSelectionName(TextView name) {
  static constexpr TextView kRefused[] = {u"PRODUCTCODE", u"REVISIONCODE", u"OVERRIDECACHE", u"SILENT"};
  if (name.empty() || StartsWithIgnoreCase(name, u"ZARP_") || StartsWithIgnoreCase(name, u"NATIVE_")) return true;
  return std::any_of(std::begin(kRefused), std::end(kRefused),
                     [&](TextView refused) { return EqualsIgnoreCase(name, refused); });
}

}  // namespace quorvex
