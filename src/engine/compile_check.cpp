#include "engine/compile_check.h"

#include <array>
#include <optional>
#include <string_view>

#include "engine/engine_error.h"
#include "engine/expression.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

constexpr TextView kOrigin = u"Compilation";

// A violation: the line it was found on and its message.
struct Violation {
  size_t line;
  Text message;
};
using Check = std::optional<Violation>;

Violation At(size_t line, TextView message) { return Violation{line, Text(message)}; }

// Step 1: the variables every script may use, empty unless a value is given.
constexpr TextView kEmptyDeclarations[] = {
    u"CHARSET_OVERRIDE", u"NATIVE_OLDLOG", u"NATIVE_LOGGING", u"ZARP_COMPRESSCACHE", u"ZARP_DISABLEROLLBACK",
    u"ZARP_DISABLEVISTARESTARTMANAGER", u"IISHOST", u"OVERRIDECACHE", u"ZARPLOGO", u"TIME", u"DATE",
    u"NEWINSTANCE", u"SELECTED", u"WINDOWHANDLE", u"EXEDIR", u"EXEFILE", u"UNINSTALLLINK", u"ENGINECACHE",
    u"COPYWEBLOCK", u"ABORT", u"SILENT", u"LOGGED", u"CMDLINE", u"REBOOTNOW", u"SFXPATH", u"SFXFILE",
    u"LASTERROR", u"PROGRESSMODE", u"CUSTOM_TASKBAR_PROGRESS_ENABLED", u"CUSTOM_TASKBAR_PROGRESS_PERCENT",
    u"CUSTOM_TASKBAR_PROGRESS_MAX", u"PROGRESSTEXT", u"PROGRESS", u"LICENSE", u"USERNAME", u"USERCOMPANY",
    u"REBOOTCOMPUTER", u"RUNAPP", u"WIZARD", u"FX", u"FXGROUND", u"FXTIME", u"VERSION", u"TARGETDIR",
    u"STARTMENU", u"ADVERTISE", u"ALLUSERS", u"COMPLETE", u"MINIMUM", u"PERSONALIZED", u"GLASS", u"MODIFY",
    u"REPAIR", u"REMOVE", u"DATADIR", u"PRODUCTCODE", u"REVISIONCODE", u"ROOTDIR", u"MAINTENANCE", u"NEWLINE",
    u"NEEDSUPGRADE", u"RECOMMENDEDUPGRADE", u"TITLE", u"COMPANY", u"TEMPDIR", u"SUPPORTDIR", u"MSIFILE",
    u"LANGUAGE", u"ABORTONERROR", u"ABORTEDONERROR", u"SAVEDATA",
};

struct ValueDeclaration {
  TextView name;
  TextView value;
};
constexpr ValueDeclaration kValueDeclarations[] = {
    {u"ZARP_TIMEOUT", u"FALSE"},
    {u"GPOPATH", u"FALSE"},
    {u"SETUPPATH", u"FALSE"},
    {u"NATIVE_ENGINE", u"FALSE"},
    {u"NATIVE_OVERWRITE_OLDER", u"FALSE"},
    {u"NATIVE_OVERRIDE_PERMISSIONS", u"FALSE"},
    {u"NATIVE_OVERRIDE_NON_RESTORABLE_PERMISSIONS", u"FALSE"},
    {u"DELAYUNTIL_APPLYCHANGES", u"FALSE"},
    {u"NATIVE_ROLLBACK", u"TRUE"},
    {u"NATIVE_HARDLINK", u"TRUE"},
    {u"NATIVE_ERROR", u"PROMPT"},
    {u"NATIVE_OVERWRITE", u"PROMPT"},
    {u"NATIVE_PROGRESS", u"0"},
};

// The result variable each command writes: the parameter that names it, and
// whether it must be given.
enum class Required : uint8_t { No, Yes };
struct ResultParameter {
  TextView command;
  int parameter;
  Required required;
};
constexpr ResultParameter kResultParameters[] = {
    {u"Get Folder Location", 1, Required::Yes},
    {u"Is MSI Setup Installed", 2, Required::Yes},
    {u"Is Native Setup Installed", 2, Required::Yes},
    {u"Is File Locked", 2, Required::Yes},
    {u"Get INI File Settings", 1, Required::Yes},
    {u"Get XML File Settings", 1, Required::Yes},
    {u"Evaluate XPath Query", 3, Required::Yes},
    {u"Extract 7Zip Archive", 3, Required::No},
    {u"Compress 7Zip Archive", 10, Required::No},
    {u"Delete 7Zip Archive", 4, Required::No},
    {u"Test 7Zip Archive", 3, Required::No},
    {u"List 7Zip Archive", 3, Required::No},
    {u"Run Light Mode Setup", 2, Required::No},
    {u"Read from Text File", 2, Required::Yes},
    {u"Read from Text File", 3, Required::No},
    {u"Check File Version", 1, Required::Yes},
    {u"Get System Settings", 1, Required::Yes},
    {u"Get OS or SP Level", 1, Required::Yes},
    {u"Evaluate Expression", 2, Required::Yes},
    {u"Read Registry", 1, Required::Yes},
    {u"Check Registry", 1, Required::Yes},
    {u"Find All Registry", 1, Required::Yes},
    {u"Find All Computers", 1, Required::Yes},
    {u"Remote Run Program", 6, Required::No},
    {u"Does File/Folder Exist", 1, Required::Yes},
    {u"Run Program", 5, Required::No},
    {u"Restart Applications", 5, Required::No},
    {u"Run Program As", 8, Required::No},
    {u"Set Variable", 1, Required::Yes},
    {u"Localization Variable", 1, Required::Yes},
    {u"Get Temporary File", 1, Required::Yes},
    {u"Get IIS Property", 6, Required::Yes},
    {u"Get File Version", 2, Required::Yes},
    {u"Get Environment", 2, Required::Yes},
    {u"Get IIS Site Index", 2, Required::Yes},
    {u"Get IIS Site List", 1, Required::Yes},
    {u"Find All Files", 4, Required::Yes},
    {u"Check Disk Space", 1, Required::Yes},
    {u"For Each", 1, Required::Yes},
    {u"MessageBox", 5, Required::No},
    {u"Check Service", 3, Required::Yes},
    {u"Check Process", 2, Required::Yes},
    {u"Check Computer", 2, Required::Yes},
    {u"Terminate Process", 2, Required::No},
    {u"Register Library", 3, Required::No},
    {u"Apply Changes", 2, Required::No},
    {u"Apply Patch", 1, Required::No},
    {u"Display Dialog", 2, Required::No},
    {u"Get Component State", 2, Required::Yes},
    {u"Get Component Space", 2, Required::Yes},
    {u"IIS Anonymous User", 1, Required::Yes},
    // Conditionally required; checked on their own below.
    {u"Mathematics", 4, Required::No},
    {u"Parse String", 3, Required::No},
    {u"Parse String", 4, Required::No},
    {u"System Restore", 3, Required::No},
};

constexpr TextView kRecordedActionCommands[] = {
    u"Write Registry",    u"Create Folder",       u"Delete Files",      u"Copy/Move Local Files",
    u"Edit INI File",     u"Set Environment",     u"Create Shortcut",   u"Advertised Shortcut",
    u"Create File Type",  u"Advertised File Type", u"Install Files",    u"Install Assembly",
    u"Install Service",   u"Control Service",     u"Configure Service", u"Configure Service Failure",
    u"Create ODBC DSN",   u"Install ODBC Driver",
};

constexpr TextView kPersistMarker = u"$ZARP$ZARP$";
constexpr TextView kVariableRequired = u"Variable required";
constexpr TextView kVariableNotDefined = u"Variable not defined: ";

// Reads a parameter without failing past the end of the parameter list: the
// check must report on scripts however they were written.
Text ParameterOf(const ScriptImage& image, size_t line, int n) {
  try {
    return GetParameter(image, image.LineKeys[line], n);
  } catch (const EEngineError&) {
    return Text();
  }
}

// NAME of a $NAME$ text, otherwise the text itself.
Text NameOf(TextView text) {
  Text name = VariableNameOf(text);
  return name.empty() ? Text(text) : name;
}

Text OutputNameOf(TextView command, TextView parameter) {
  Text name = NameOf(parameter);
  if (command == u"Set Variable") {
    const size_t marker = name.find(kPersistMarker);
    if (marker != Text::npos) name.resize(marker);
  }
  return UpperText(name);
}

void Declare(TextView name, TextView value = {}) {
  if (!name.empty() && !VariableExists(name)) SetVariable(name, value, kOrigin);
}

// ---- Step 2 and 3: block structure -------------------------------------

enum Kind : size_t { kIf, kWhile, kRepeat, kForEach, kKindCount };
using Depths = std::array<int, kKindCount>;

struct OpenBlock {
  bool wizardLoop = false;  // an "End"-closed level without structure checks
  Depths depthsAtOpen{};
};

struct KindText {
  TextView closer;            // in the end-of-script messages
  TextView closedOutsideOwn;  // closer without an open block of its kind
  TextView closedOutsideOthers;
};
constexpr KindText kKindTexts[kKindCount] = {
    {u"END", u"IF conditional closed outside of IF conditional scope", u"IF conditional closed outside of LOOP scope"},
    {u"WEND", u"WHILE loop closed outside of WHILE loop scope",
     u"WHILE loop closed outside of CONDITIONAL or REPEAT or FOR EACH loop scope"},
    {u"UNTIL", u"REPEAT loop closed outside of REPEAT loop scope",
     u"REPEAT loop closed outside of CONDITIONAL or WHILE or FOR EACH loop scope"},
    {u"NEXT", u"FOR EACH loop closed outside of FOR EACH loop scope",
     u"FOR EACH loop closed outside of CONDITIONAL or REPEAT or WHILE loop scope"},
};

class StructureCheck {
 public:
  Check Line(const ScriptImage& image, size_t line) {
    const Text& command = image.Commands[line];
    if (command == u"If") return Open(kIf, false);
    if (command == u"Wizard Loop") return Open(kIf, true);
    if (command == u"While") return Open(kWhile, false);
    if (command == u"Repeat") return Open(kRepeat, false);
    if (command == u"For Each") {
      const Text variable = UpperText(NameOf(ParameterOf(image, line, 1)));
      for (const Text& enclosing : forEachVariables_) {
        if (enclosing == variable) return At(line, u"FOR EACH variable re-used inside nested FOR EACH loop");
      }
      forEachVariables_.push_back(variable);
      return Open(kForEach, false);
    }
    if (command == u"End") return Close(kIf, line);
    if (command == u"Wend") return Close(kWhile, line);
    if (command == u"Until") return Close(kRepeat, line);
    if (command == u"Next") {
      Check violation = Close(kForEach, line);
      if (!violation) forEachVariables_.pop_back();
      return violation;
    }
    if (command == u"Break" || command == u"Continue") {
      if (depths_[kWhile] + depths_[kRepeat] + depths_[kForEach] == 0) {
        return At(line, command + Text(u" not allowed outside of LOOP scope"));
      }
      return std::nullopt;
    }
    if (command == u"Label" && TotalDepth() > 0) {
      return At(line, u"LABEL statements cannot be nested inside loops/conditionals");
    }
    return std::nullopt;
  }

  Check AtEnd(size_t lineCount) const {
    for (size_t kind = 0; kind < kKindCount; ++kind) {
      const TextView closer = kKindTexts[kind].closer;
      if (openers_[kind] > closers_[kind]) return At(lineCount, u"Insufficient " + Text(closer) + u" statements");
      if (openers_[kind] < closers_[kind]) return At(lineCount, u"Too many " + Text(closer) + u" statements");
    }
    return std::nullopt;
  }

 private:
  Check Open(Kind kind, bool wizardLoop) {
    stacks_[kind].push_back(OpenBlock{wizardLoop, depths_});
    ++openers_[kind];
    if (!wizardLoop) ++depths_[kind];
    return std::nullopt;
  }

  Check Close(Kind kind, size_t line) {
    ++closers_[kind];
    std::vector<OpenBlock>& stack = stacks_[kind];
    if (stack.empty()) return At(line, kKindTexts[kind].closedOutsideOwn);
    const OpenBlock block = stack.back();
    stack.pop_back();
    if (block.wizardLoop) return std::nullopt;
    --depths_[kind];
    for (size_t other = 0; other < kKindCount; ++other) {
      if (other != kind && depths_[other] != block.depthsAtOpen[other]) {
        return At(line, kKindTexts[kind].closedOutsideOthers);
      }
    }
    return std::nullopt;
  }

  size_t TotalDepth() const {
    size_t total = 0;
    for (const std::vector<OpenBlock>& stack : stacks_) total += stack.size();
    return total;
  }

  std::array<std::vector<OpenBlock>, kKindCount> stacks_;
  Depths depths_{};  // open blocks of each kind, wizard loops not counted
  Depths openers_{};
  Depths closers_{};
  std::vector<Text> forEachVariables_;  // of the open "For Each" loops, upper-cased
};

// ---- Step 6: per-command checks -----------------------------------------

bool IsLegalFileName(TextView name) {
  if (name == u"." || name == u"..") return false;
  for (const char16_t unit : name) {
    if (unit < 32 || TextView(u"\\/:*?\"<>|").find(unit) != TextView::npos) return false;
  }
  return true;
}

Check VariableDefined(size_t line, TextView name) {
  if (VariableExists(name)) return std::nullopt;
  return At(line, Text(kVariableNotDefined) + Text(name));
}

Check ConditionCheck(const ScriptImage& image, size_t line) {
  const Text subject = ParameterOf(image, line, 1);
  if (subject.empty()) return At(line, kVariableRequired);
  if (ParameterOf(image, line, 2) == u"5") return std::nullopt;
  if (Check violation = VariableDefined(line, NameOf(subject))) return violation;
  const Text comparisonName = VariableNameOf(ParameterOf(image, line, 3));
  if (!comparisonName.empty()) return VariableDefined(line, comparisonName);
  return std::nullopt;
}

class CommandChecks {
 public:
  CommandChecks(const ScriptImage& image, const HashedTextList& labels) : image_(image), labels_(labels) {}

  Check Line(size_t line) const {
    const Text& command = image_.Commands[line];
    if (Check violation = RequiredResults(command, line)) return violation;
    auto parameter = [&](int n) { return ParameterOf(image_, line, n); };

    if (command == u"If" || command == u"Else If" || command == u"While" || command == u"Until") {
      return ConditionCheck(image_, line);
    }
    if (command == u"Web Media Block") {
      const Text name = parameter(1);
      if (!IsLegalFileName(name)) return At(line, u"Web Media Block name must be a legal file name");
      if (!name.empty() && parameter(2).empty()) {
        return At(line, u"Web Media Block must have at least one download URL");
      }
    } else if (command == u"Delete Files") {
      if (!IsTrue(parameter(3)) && !IsTrue(parameter(4))) {
        return At(line, u"At least one delete mode must be selected");
      }
    } else if (command == u"Install Files") {
      if (parameter(3).empty()) {
        return At(line,
                  u"A target folder must be specified for files that are being installed.\r"
                  u"The value $TARGETDIR$ represents the destination folder chosen by the user.");
      }
    } else if (command == u"Display Dialog") {
      if (parameter(1).empty()) return At(line, u"Dialog name not specified");
      const Text bound = VariableNameOf(parameter(4));
      if (!bound.empty()) return VariableDefined(line, bound);
    } else if (command == u"Convert Path" || command == u"Convert Case" || command == u"Extract Path" ||
               command == u"Replace String") {
      return VariableDefined(line, NameOf(parameter(1)));
    } else if (command == u"GoTo Label") {
      const Text label = UpperText(parameter(1));
      if (!labels_.Contains(label)) return At(line, u"LABEL undefined: " + label);
    } else if (command == u"Evaluate Expression") {
      if (!ExpressionIsValid(parameter(1))) {
        return At(line,
                  u"Syntax error in expression. Please review the help topic \"Evaluate Expression\" for the "
                  u"correct syntax.");
      }
    }
    return std::nullopt;
  }

 private:
  Check RequiredResults(TextView command, size_t line) const {
    auto parameter = [&](int n) { return ParameterOf(image_, line, n); };
    for (const ResultParameter& result : kResultParameters) {
      if (result.command == command && result.required == Required::Yes && parameter(result.parameter).empty()) {
        return At(line, kVariableRequired);
      }
    }
    const bool missing =
        (command == u"Mathematics" && parameter(4).empty() && parameter(3) != u"13" && parameter(3) != u"14") ||
        (command == u"Parse String" && parameter(3).empty() && parameter(4).empty()) ||
        (command == u"System Restore" && IsTrue(parameter(1)) && parameter(3).empty());
    if (missing) return At(line, kVariableRequired);
    return std::nullopt;
  }

  const ScriptImage& image_;
  const HashedTextList& labels_;
};

// ---- The passes ---------------------------------------------------------

void DeclareCommonVariables() {
  for (const TextView name : kEmptyDeclarations) Declare(name);
  for (const ValueDeclaration& declaration : kValueDeclarations) Declare(declaration.name, declaration.value);
}

template <typename Body>
Check ForEachActiveLine(const ScriptImage& image, Body&& body) {
  for (size_t line = 0; line < image.LineCount(); ++line) {
    if (image.IsCommentedOut(line)) continue;
    if (Check violation = body(line)) return violation;
  }
  return std::nullopt;
}

Check CheckStructure(const ScriptImage& image) {
  StructureCheck structure;
  if (Check violation = ForEachActiveLine(image, [&](size_t line) { return structure.Line(image, line); })) {
    return violation;
  }
  return structure.AtEnd(image.LineCount());
}

Check CollectLabels(const ScriptImage& image, HashedTextList& labels) {
  std::vector<Text> names;
  Check violation = ForEachActiveLine(image, [&](size_t line) -> Check {
    if (image.Commands[line] != u"Label") return std::nullopt;
    const Text name = UpperText(ParameterOf(image, line, 1));
    for (const Text& known : names) {
      if (known == name) return At(line, u"LABEL re-defined: " + name);
    }
    names.push_back(name);
    return std::nullopt;
  });
  labels = HashedTextList(std::move(names));
  return violation;
}

void DeclareResultVariables(const ScriptImage& image) {
  ForEachActiveLine(image, [&](size_t line) -> Check {
    const Text& command = image.Commands[line];
    if (command == u"Set Variable") {
      const Text first = ParameterOf(image, line, 1);
      const size_t marker = first.find(kPersistMarker);
      if (marker != Text::npos && TextView(first).substr(marker + kPersistMarker.size()) == u"TRUE") {
        Declare(UpperText(TextView(first).substr(0, marker)));
      }
    }
    for (const ResultParameter& result : kResultParameters) {
      if (result.command == command) Declare(OutputNameOf(command, ParameterOf(image, line, result.parameter)));
    }
    return std::nullopt;
  });
}

Check CheckWizardLoops(const ScriptImage& image) {
  bool inWizardLoop = false;
  return ForEachActiveLine(image, [&](size_t line) -> Check {
    const Text& command = image.Commands[line];
    if (!inWizardLoop) {
      inWizardLoop = command == u"Wizard Loop";
      return std::nullopt;
    }
    if (command == u"End") {
      inWizardLoop = false;
    } else if (command != u"Display Dialog" && command != u"Comment" && command != u"Ignore") {
      return At(line, u"Statements other than DISPLAY DIALOG not allowed inside WIZARD LOOP");
    }
    return std::nullopt;
  });
}

Check RunChecks(const ScriptImage& image) {
  if (Check violation = CheckStructure(image)) return violation;
  HashedTextList labels;
  if (Check violation = CollectLabels(image, labels)) return violation;
  DeclareResultVariables(image);
  const CommandChecks commands(image, labels);
  if (Check violation = ForEachActiveLine(image, [&](size_t line) { return commands.Line(line); })) {
    return violation;
  }
  return CheckWizardLoops(image);
}

}  // namespace

bool IsRecordedActionCommand(TextView command) {
  for (const TextView action : kRecordedActionCommands) {
    if (action == command) return true;
  }
  return false;
}

CompileCheckResult CompileScript(const ScriptImage& image) {
  CompileCheckResult result;
  DeclareCommonVariables();
  if (Check violation = RunChecks(image)) {
    result.succeeded = false;
    result.line = violation->line;
    result.message = std::move(violation->message);
  }
  result.actionStates.reserve(image.LineCount());
  for (size_t line = 0; line < image.LineCount(); ++line) {
    result.actionStates.emplace_back(IsRecordedActionCommand(image.Commands[line]) ? u"FALSE" : u"SKIP");
  }
  return result;
}

}  // namespace quorvex
