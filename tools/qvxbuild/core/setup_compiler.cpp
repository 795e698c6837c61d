/*
 * Compiles a parsed script source into a CompiledSetup, reading section by section and then the
 * script lines. The readers run in a fixed order because later steps use what earlier ones stored:
 * CompileLines needs the setup kind and plug-in commands from [setup], and the PayloadLayout it
 * creates shares the component size map and web block names that [components] and [web media]
 * filled. All faults go to one error list, which the layout also writes to, and CompileSetupSource
 * hands out the setup only when that list stays empty.
 */
#include "qvxbuild/core/setup_compiler.h"

#include <map>

#include "engine/value_helpers.h"
#include "qvxbuild/core/dialog_source.h"
#include "qvxbuild/core/password_scrambling.h"
#include "qvxbuild/core/payload_layout.h"
#include "qvxbuild/core/source_parser.h"

namespace quorvex::builder {
namespace {

// Compared exactly, letter case included; a line running any of these gets a command header even
// when it carries no payload.
constexpr TextView kRecordedCommands[] = {
    u"Write Registry",    u"Create File Type",     u"Advertised File Type", u"Create Folder",
    u"Create Shortcut",   u"Advertised Shortcut",  u"Copy/Move Local Files", u"Delete Files",
    u"Edit INI File",     u"Set Environment",      u"Install Files",        u"Install Assembly",
    u"Control Service",   u"Configure Service",    u"Configure Service Failure",
    u"Install Service",   u"Create ODBC DSN",      u"Install ODBC Driver",
};

constexpr TextView kDisplayDialog = u"Display Dialog";
constexpr TextView kDialogRulesExtension = u".qvxf";

// A key's position here is its slot in publisherBlock, so reordering changes where each value
// lands.
constexpr TextView kPublisherKeys[] = {u"publisher", u"contact", u"help link", u"update link", u"comments", u"version"};

class SetupCompiler {
 public:
  SetupCompiler(const SourceFiles& files, RandomSource& random, std::vector<SourceError>& errors)
      : files_(files), random_(random), errors_(errors) {}

  CompiledSetup Compile(TextView mainPath) {
    const std::optional<ParsedSource> parsed = ParseSetupSource(mainPath, files_, errors_);
    // When parsing fails, no section is read and an empty setup comes back.
    if (!parsed) return {};
    const ParsedSource& source = *parsed;
    mainFile_ = SlashPath(mainPath);
    ReadSetupSection(source.setup);
    ReadPublisherSection(source.publisher);
    ReadSettingsSection(source.settings);
    ReadComponentsSection(source.components);
    ReadWebMediaSection(source.webMedia);
    ReadMediaList(source.mediaList);
    ReadDialogsSection(source.dialogs);
    CompileLines(source.lines);
    // Name and size pairs in declaration order; the sizes are read after CompileLines, whose
    // PayloadLayout holds the map by reference and may have grown it.
    for (const Text& name : componentOrder_) {
      setup_.script.componentPairs.push_back(name);
      setup_.script.componentPairs.push_back(IntToText(static_cast<int64_t>(componentSizes_[name])));
    }
    // Moves setup_ out, so one SetupCompiler compiles only once.
    return std::move(setup_);
  }

 private:
  void Report(const Text& file, int line, Text message) {
    // Reports beyond kMaxReportedErrors are dropped; a single report is already enough to keep the
    // build from succeeding.
    if (errors_.size() < kMaxReportedErrors) errors_.push_back(SourceError{file, line, std::move(message)});
  }

  // A value that the compiled script stores as one line of its own.
  bool OneLineValue(const SectionEntry& entry, Text& out) {
    // A missing value, a line break inside a quoted value and a lone "$" are each refused and
    // reported; out is left untouched then.
    if (!entry.hasValue) {
      Report(entry.file, entry.line, u"\"" + entry.name + u"\" needs a value");
      return false;
    }
    if (entry.value.text.find(u'\n') != Text::npos) {
      Report(entry.file, entry.line, u"the value of \"" + entry.name + u"\" must fit on one line");
      return false;
    }
    if (entry.value.text == u"$") {
      Report(entry.file, entry.line, u"the value of \"" + entry.name + u"\" cannot be \"$\" alone");
      return false;
    }
    out = entry.value.text;
    return true;
  }

  bool FirstTime(const SectionEntry& entry, std::map<Text, int>& seen) {
    // Keyed by entry.key, and the first occurrence wins; callers that need case-insensitive names
    // pass a copy with an upper-cased key.
    if (!seen.emplace(entry.key, entry.line).second) {
      Report(entry.file, entry.line, u"\"" + entry.name + u"\" is given twice");
      return false;
    }
    return true;
  }

  void ReadSetupSection(const std::vector<SectionEntry>& entries) {
    CompiledScript& script = setup_.script;
    // Preset so that a source without "default language" still gets English.
    script.defaultLanguage = u"English";
    std::map<Text, int> seen;
    for (const SectionEntry& entry : entries) {
      Text value;
      // Only "plug-in command" may repeat. A key counts as seen before its value is checked, so a
      // refused value is not reported a second time as missing.
      if (entry.key != u"plug-in command" && !FirstTime(entry, seen)) continue;
      if (!OneLineValue(entry, value)) continue;
      if (entry.key == u"product code") {
        if (!IsGuidText(value)) {
          Report(entry.file, entry.line, u"the product code must be a GUID in braces, such as {" +
                                             Text(u"01234567-89AB-CDEF-0123-456789ABCDEF}"));
        }
        // Stored even when refused; the report alone keeps the build from succeeding.
        script.productCode = value;
      } else if (entry.key == u"title") {
        if (value.empty()) Report(entry.file, entry.line, u"the title must not be empty");
        script.title = value;
      } else if (entry.key == u"setup kind") {
        if (!ParseInt32(value, script.setupKind) || script.setupKind < 1 || script.setupKind > 3) {
          Report(entry.file, entry.line, u"the setup kind must be 1, 2 or 3");
        }
      } else if (entry.key == u"language form") {
        if (!EqualsIgnoreCase(value, u"TRUE") && !EqualsIgnoreCase(value, u"FALSE")) {
          Report(entry.file, entry.line, u"\"language form\" is TRUE or FALSE");
        }
        // Other spellings are reported, then read through IsTrue anyway.
        script.showLanguageForm = IsTrue(value);
      } else if (entry.key == u"default language") {
        script.defaultLanguage = value;
      } else if (entry.key == u"plug-in command") {
        script.pluginCommands.push_back(value);
      } else if (entry.key == u"resources") {
        // Relative to the folder of the main source, whichever include file the entry came from.
        setup_.resourceFolder = JoinPath(FolderOf(mainFile_), SlashPath(value));
      } else {
        Report(entry.file, entry.line, u"unknown directive \"" + entry.key + u"\" in [setup]");
      }
    }
    // A value given but refused has been reported already.
    if (!seen.count(u"product code")) Report(mainFile_, 0, u"[setup] needs a product code");
    if (!seen.count(u"title")) Report(mainFile_, 0, u"[setup] needs a title");
  }

  void ReadPublisherSection(const std::vector<SectionEntry>& entries) {
    std::map<Text, int> seen;
    for (const SectionEntry& entry : entries) {
      // Starts one past the last key; if it is still there after the scan, the key is unknown.
      size_t index = std::size(kPublisherKeys);
      for (size_t i = 0; i < std::size(kPublisherKeys); ++i) {
        if (entry.key == kPublisherKeys[i]) index = i;
      }
      if (index == std::size(kPublisherKeys)) {
        Report(entry.file, entry.line, u"unknown directive \"" + entry.key + u"\" in [publisher]");
        continue;
      }
      Text value;
      // A repeated key keeps its first value.
      if (FirstTime(entry, seen) && OneLineValue(entry, value)) setup_.script.publisherBlock[index] = value;
    }
  }

  void ReadSettingsSection(const std::vector<SectionEntry>& entries) {
    std::map<Text, int> seen;
    for (const SectionEntry& entry : entries) {
      if (entry.name.find(u'#') != Text::npos) {
        Report(entry.file, entry.line, u"a setting name is written without \"#\": " + entry.name);
        continue;
      }
      Text value;
      SectionEntry keyed = entry;
      // Duplicates are found case-insensitively, while the output keeps the name as spelled at its
      // first occurrence.
      keyed.key = UpperText(entry.name);
      if (!FirstTime(keyed, seen) || !OneLineValue(entry, value)) continue;
      setup_.script.buildSettingPairs.push_back(entry.name);
      setup_.script.buildSettingPairs.push_back(value);
    }
  }

  void ReadComponentsSection(const std::vector<SectionEntry>& entries) {
    for (const SectionEntry& entry : entries) {
      // Names are upper-cased, so "app" and "APP" collide. A name without a value gets size 0;
      // "app = 2048" stores APP with 2048.
      const Text name = UpperText(entry.name);
      int64_t size = 0;
      if (entry.hasValue) {
        Text value;
        if (!OneLineValue(entry, value)) continue;
        if (!ParseInt64(value, size) || size < 0) {
          Report(entry.file, entry.line, u"a component size is a number of bytes");
          continue;
        }
      }
      // "$" is refused as a name. A duplicate is reported only after its size has parsed, so a bad
      // size hides the duplicate report.
      if (name == u"$" || componentSizes_.count(name)) {
        Report(entry.file, entry.line, u"component \"" + name + u"\" is declared twice");
        continue;
      }
      componentSizes_[name] = static_cast<uint64_t>(size);
      componentOrder_.push_back(name);
    }
  }

  void ReadWebMediaSection(const std::vector<SectionEntry>& entries) {
    std::map<Text, int> seen;
    for (const SectionEntry& entry : entries) {
      if (!FirstTime(entry, seen)) continue;
      Text password;
      if (!OneLineValue(entry, password)) continue;
      // The "offline" key stores its password under that fixed name but does not become a web
      // block, so the media list cannot name it.
      const bool offline = entry.key == u"offline";
      if (!offline && !IsLegalFileName(entry.name)) {
        Report(entry.file, entry.line, u"the web media block name \"" + entry.name + u"\" must be a legal file name");
        continue;
      }
      const std::optional<Text> scrambled = ScramblePassword(password);
      if (!scrambled) {
        Report(entry.file, entry.line, u"a media password holds at most 128 characters, each from U+0001 to U+00FF");
        continue;
      }
      const Text name = offline ? Text(u"offline") : entry.name;
      // The script gets name and scrambled password as pairs; webMediaBlocks keeps the password as
      // it was written.
      setup_.script.webMediaPasswords.push_back(name);
      setup_.script.webMediaPasswords.push_back(*scrambled);
      if (!offline) {
        setup_.webMediaBlocks.push_back(WebMediaBlock{name, password});
        webBlockNames_.push_back(name);
      }
    }
  }

  void ReadMediaList(const std::vector<ListEntry>& entries) {
    for (const ListEntry& entry : entries) {
      if (entry.values.size() != 3) {
        Report(entry.file, entry.line, u"a media list entry is: web media block, path in its archive, destination folder");
        continue;
      }
      // ok turns false if any of the three values spans lines or is a lone "$".
      bool ok = true;
      for (const SourceValue& value : entry.values) {
        if (value.text.find(u'\n') != Text::npos || value.text == u"$") ok = false;
      }
      Text block;
      for (const Text& name : webBlockNames_) {
        // Matched case-insensitively and stored with the spelling from [web media]; if several
        // names match, the last one wins.
        if (EqualsIgnoreCase(name, entry.values[0].text)) block = name;
      }
      if (block.empty()) {
        Report(entry.file, entry.line, u"\"" + entry.values[0].text + u"\" is not a block declared in [web media]");
      } else if (!ok || !IsSafeRelativePath(entry.values[1].text) ||
                 (!entry.values[2].text.empty() && !IsSafeRelativePath(entry.values[2].text))) {
        Report(entry.file, entry.line, u"a media list path must be a relative path on one line");
      } else {
        setup_.script.mediaList.push_back(block);
        setup_.script.mediaList.push_back(entry.values[1].text);
        setup_.script.mediaList.push_back(entry.values[2].text);
      }
    }
  }

  // "NAME = path": the dialog's definition (text, or already compiled),
  // relative to the script source; a rules file beside it ("<path>.qvxf")
  // goes with it.
  void ReadDialogsSection(const std::vector<SectionEntry>& entries) {
    std::map<Text, int> seen;
    for (const SectionEntry& entry : entries) {
      SectionEntry keyed = entry;
      // The upper-cased key makes repeated dialog names collide regardless of letter case.
      keyed.key = UpperText(entry.name);
      Text path;
      if (!FirstTime(keyed, seen) || !OneLineValue(entry, path)) continue;
      if (!IsLegalFileName(entry.name)) {
        Report(entry.file, entry.line, u"the dialog name \"" + entry.name + u"\" must be a legal file name");
        continue;
      }
      // Resolved against the folder of the file that holds the entry, which may be an include
      // script rather than the main source.
      const Text source = JoinPath(FolderOf(SlashPath(entry.file)), SlashPath(path));
      const std::optional<std::string> bytes = files_.ReadFile(source);
      if (!bytes) {
        Report(entry.file, entry.line, u"the dialog definition \"" + path + u"\" cannot be read");
        continue;
      }
      std::vector<SourceError> faults;
      std::optional<std::string> definition = CompileDialogSource(*bytes, source, faults);
      // Dialog faults pass through Report, so the error cap holds for them too.
      for (SourceError& fault : faults) Report(fault.file, fault.line, std::move(fault.message));
      if (!definition) continue;
      setup_.dialogs.push_back(
          CompiledDialog{entry.name, std::move(*definition), files_.ReadFile(source + Text(kDialogRulesExtension))});
    }
  }

  void CompileLines(const std::vector<ParsedLine>& lines) {
    CompiledScript& script = setup_.script;
    // Draws happen in a fixed order, one for the revision code and then one per line, so a fixed
    // RandomSource gives identical keys on every build.
    script.revisionCode = NewGuidText(random_);
    // The layout keeps references to webBlockNames_, componentSizes_ and errors_, so those
    // sections must be read before this point.
    PayloadLayout layout(files_, webBlockNames_, componentSizes_, errors_);
    int headerCount = 0;
    for (size_t index = 0; index < lines.size(); ++index) {
      const ParsedLine& parsed = lines[index];
      CompiledScriptLine line;
      line.command = parsed.command;
      line.lineKey = NewGuidText(random_);
      line.parameters = parsed.parameters;
      line.commentedOut = parsed.commentedOut;
      line.sourceFile = parsed.mapFile;
      // parsed.line counts from 1; the compiled script stores it counting from 0.
      line.sourceLine = parsed.line - 1;
      line.includeDepth = parsed.includeDepth;
      line.returnVariable = parsed.returnVariable;
      // Only active lines with a non-empty first parameter become references, which
      // CheckSetupDialogs later matches against carried dialogs.
      if (!parsed.commentedOut && parsed.command == kDisplayDialog && !parsed.parameters.empty() &&
          !parsed.parameters[0].empty()) {
        setup_.dialogReferences.push_back(DialogReference{parsed.parameters[0], parsed.file, parsed.line});
      }
      const bool plugin = IsPluginCommand(parsed.command);
      // Commented-out lines never get a header. Recorded commands and non-plug-in lines with
      // payload do get one, while a plug-in command's payload takes the else branch and is laid
      // out with no header and no file table group. Example: the third qualifying line gets header
      // 0003, paired with its index among all lines, commented-out ones included.
      if (!parsed.commentedOut && (IsRecordedCommand(parsed.command) || (parsed.payload && !plugin))) {
        // A short hexadecimal identifier, unique in the script.
        Text header = IntToHex(++headerCount);
        script.commandHeaderPairs.push_back(header);
        script.commandHeaderPairs.push_back(IntToText(static_cast<int64_t>(index)));
        // A recorded command without payload takes only the header.
        if (parsed.payload) line.sourceFolder = layout.AddBlock(parsed, header, true);
      } else if (!parsed.commentedOut && parsed.payload) {
        line.sourceFolder = layout.AddBlock(parsed, Text(), false);
      }
      // Checked after AddBlock, whose empty result shows that the files were not placed in a
      // block's sub-folder.
      if (!parsed.commentedOut && parsed.payload && script.setupKind == 2 && line.sourceFolder.empty()) {
        // The engine fetches a kind 2 setup's payload into its cache block by
        // block; files outside a block would never get there.
        Report(parsed.file, parsed.payload->line,
               u"setup kind 2 keeps its payload in the engine cache: give the block a media (OFFLINE or a web "
               u"media block)");
      }
      script.lines.push_back(std::move(line));
    }
    // Taken only after the loop, because every AddBlock call appends to the same lists.
    setup_.payload = std::move(layout.Files());
    script.payloadFileTable = std::move(layout.FileTable());
    script.nativeProgressTotal = static_cast<int64_t>(layout.FileTableBytes());
  }

  // An exact, case-sensitive match against the [setup] plug-in command values.
  bool IsPluginCommand(TextView command) const {
    for (const Text& name : setup_.script.pluginCommands) {
      if (name == command) return true;
    }
    return false;
  }

  // Gives at least four upper-case digits; for values above 0xFFFF it prepends the digits of value
  // >> 16 recursively. Examples: 26 gives 001A, and 0x12345 gives 0001 followed by 2345, that is
  // 00012345.
  static Text IntToHex(int value) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    Text text;
    for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
    if (value > 0xFFFF) text = IntToHex(value >> 16) + text;
    return text;
  }

  const SourceFiles& files_;
  RandomSource& random_;
  std::vector<SourceError>& errors_;
  Text mainFile_;
  CompiledSetup setup_;
  // Keyed by upper-cased name. The map sorts its keys, so componentOrder_ keeps the declaration
  // order.
  std::map<Text, uint64_t> componentSizes_;
  std::vector<Text> componentOrder_;
  std::vector<Text> webBlockNames_;
};

}  // namespace

// A linear, case-sensitive scan of kRecordedCommands.
bool IsRecordedCommand(TextView command) {
  for (TextView name : kRecordedCommands) {
    if (name == command) return true;
  }
  return false;
}

BuildResult CompileSetupSource(TextView mainPath, const SourceFiles& files, RandomSource& random) {
  BuildResult result;
  CompiledSetup setup = SetupCompiler(files, random, result.errors).Compile(mainPath);
  // The setup stays empty whenever any fault was reported, including those from the layout and the
  // dialog compiler.
  if (result.errors.empty()) result.setup = std::move(setup);
  return result;
}

}  // namespace quorvex::builder
