/*
 * Checks a script before it runs and reports the first rule it breaks, with that line and a
 * message. CompileScript first declares the common variables and resolves each line's dispatch row
 * once. It then runs the passes in order: block structure, label collection, declaring every
 * result variable, the per-command checks, and the wizard-loop contents. Each pass stops at its
 * first violation, and the passes after it are skipped. The declared variables go into the
 * engine's variable store and stay there whatever the outcome. Every line also gets an action
 * state: "FALSE" for recorded actions, "SKIP" for all others.
 */
#include "engine/compile_check.h"

#include <array>
#include <optional>
#include <string_view>

#include "engine/command_table.h"
#include "engine/engine_error.h"
#include "engine/expression.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

// The origin passed to SetVariable for every variable this check declares.
constexpr TextView kOrigin = u"Compilation";

// A violation: the line it was found on and its message.
struct Violation {
  // The 0-based line index. For an imbalance found only at the end of the script, it is the line
  // count instead.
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
// Each one takes this value only when the variable does not exist yet, so a value set before the
// check is kept.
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

// In a "Set Variable" name parameter, the text before this marker is the variable's name.
// DeclareResultVariables declares that name when the text after the marker is exactly "TRUE".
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
    // Cuts the name at the marker, dropping the marker and everything after it, so only the
    // variable's own name is declared.
    const size_t marker = name.find(kPersistMarker);
    if (marker != Text::npos) name.resize(marker);
  }
  return UpperText(name);
}

void Declare(TextView name, TextView value = {}) {
  // An empty name, such as an optional result parameter left blank, declares nothing, and an
  // existing variable keeps its value.
  if (!name.empty() && !VariableExists(name)) SetVariable(name, value, kOrigin);
}

// ---- Step 2 and 3: block structure -------------------------------------

enum Kind : size_t { kIf, kWhile, kRepeat, kForEach, kKindCount };
using Depths = std::array<int, kKindCount>;

// depthsAtOpen lets Close find blocks of another kind that opened inside this one and are still
// open when it closes.
struct OpenBlock {
  bool wizardLoop = false;  // an "End"-closed level without structure checks
  Depths depthsAtOpen{};
};

struct KindText {
  TextView closer;            // in the end-of-script messages
  TextView closedOutsideOwn;  // closer without an open block of its kind
  TextView closedOutsideOthers;
};
// Indexed by Kind, so the order must match the enum: If, While, Repeat, For Each.
constexpr KindText kKindTexts[kKindCount] = {
    {u"END", u"IF conditional closed outside of IF conditional scope", u"IF conditional closed outside of LOOP scope"},
    {u"WEND", u"WHILE loop closed outside of WHILE loop scope",
     u"WHILE loop closed outside of CONDITIONAL or REPEAT or FOR EACH loop scope"},
    {u"UNTIL", u"REPEAT loop closed outside of REPEAT loop scope",
     u"REPEAT loop closed outside of CONDITIONAL or WHILE or FOR EACH loop scope"},
    {u"NEXT", u"FOR EACH loop closed outside of FOR EACH loop scope",
     u"FOR EACH loop closed outside of CONDITIONAL or REPEAT or WHILE loop scope"},
};

// Takes one active line at a time, in script order. Each kind keeps its own stack of open blocks,
// and "End" closes the latest kIf entry, whether an "If" or a wizard loop opened it. Wizard loops
// are pushed but never counted in depths_, so they neither allow "Break" or "Continue" nor trigger
// the interleaving check. TotalDepth counts them, so a label inside one is still refused.
class StructureCheck {
 public:
  Check Line(const ScriptImage& image, size_t line, const CommandRow* row) {
    // A command the table does not know plays no part in the structure.
    if (row == nullptr) return std::nullopt;
    const Text& command = image.Commands[line];
    switch (row->block) {
      case BlockRole::If:
        return Open(kIf, false);
      case BlockRole::WizardLoop:
        return Open(kIf, true);
      case BlockRole::While:
        return Open(kWhile, false);
      case BlockRole::Repeat:
        return Open(kRepeat, false);
      case BlockRole::ForEach:
        return OpenForEach(image, line);
      case BlockRole::End:
        return Close(kIf, line);
      case BlockRole::Wend:
        return Close(kWhile, line);
      case BlockRole::Until:
        return Close(kRepeat, line);
      case BlockRole::Next: {
        Check violation = Close(kForEach, line);
        // The loop's variable stops blocking reuse once its "Next" has closed the loop.
        if (!violation) forEachVariables_.pop_back();
        return violation;
      }
      case BlockRole::Label:
        if (TotalDepth() > 0) return At(line, u"LABEL statements cannot be nested inside loops/conditionals");
        return std::nullopt;
      default:
        break;
    }
    // Only the three loop kinds count, so a "Break" inside an "If" that sits in no loop is
    // refused.
    if (row->flow == ControlFlow::Break || row->flow == ControlFlow::Continue) {
      if (depths_[kWhile] + depths_[kRepeat] + depths_[kForEach] == 0) {
        return At(line, command + Text(u" not allowed outside of LOOP scope"));
      }
    }
    return std::nullopt;
  }

  // Runs after all lines and reports at the line count, one past the last line. Kinds are tested
  // in the order If, While, Repeat, For Each, so with both an unclosed "If" and an unclosed
  // "While" the If message comes back. Example: two While lines and one Wend give "Insufficient
  // WEND statements".
  Check AtEnd(size_t lineCount) const {
    for (size_t kind = 0; kind < kKindCount; ++kind) {
      const TextView closer = kKindTexts[kind].closer;
      if (openers_[kind] > closers_[kind]) return At(lineCount, u"Insufficient " + Text(closer) + u" statements");
      if (openers_[kind] < closers_[kind]) return At(lineCount, u"Too many " + Text(closer) + u" statements");
    }
    return std::nullopt;
  }

 private:
  Check OpenForEach(const ScriptImage& image, size_t line) {
    // Names are compared upper-cased, so "$i$" in an inner loop clashes with "$I$" in an outer
    // one.
    const Text variable = UpperText(NameOf(ParameterOf(image, line, 1)));
    for (const Text& enclosing : forEachVariables_) {
      if (enclosing == variable) return At(line, u"FOR EACH variable re-used inside nested FOR EACH loop");
    }
    forEachVariables_.push_back(variable);
    return Open(kForEach, false);
  }

  // Snapshots the depths before this block is counted, so Close can compare against them.
  Check Open(Kind kind, bool wizardLoop) {
    stacks_[kind].push_back(OpenBlock{wizardLoop, depths_});
    ++openers_[kind];
    if (!wizardLoop) ++depths_[kind];
    return std::nullopt;
  }

  Check Close(Kind kind, size_t line) {
    // The close is counted even when it is refused, so it still feeds the balance that AtEnd
    // compares.
    ++closers_[kind];
    std::vector<OpenBlock>& stack = stacks_[kind];
    if (stack.empty()) return At(line, kKindTexts[kind].closedOutsideOwn);
    const OpenBlock block = stack.back();
    stack.pop_back();
    // A wizard loop never changed depths_, so there is nothing to undo or compare.
    if (block.wizardLoop) return std::nullopt;
    --depths_[kind];
    // Example: While, If, Wend. At the Wend the If depth is 1, but it was 0 when the While opened,
    // so the While closed inside an open If and the "outside of" message for the other scopes is
    // returned.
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
  // Rejects the two dot names, units below the space, and the characters Windows file names may
  // not contain. An empty name passes.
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

// The parameters of the line being checked.
struct CheckedLine {
  const ScriptImage& image;
  size_t line;
  Text Parameter(int n) const { return ParameterOf(image, line, n); }
};

// Parameter 1, bare or as $NAME$, names the tested variable and must be present. When parameter 2
// is "5", nothing further is checked. Otherwise the tested variable must be defined, and parameter
// 3 must be defined only when it is written as $NAME$, so a literal comparison value is never
// checked.
Check ConditionCheck(const CheckedLine& at) {
  const Text subject = at.Parameter(1);
  if (subject.empty()) return At(at.line, kVariableRequired);
  if (at.Parameter(2) == u"5") return std::nullopt;
  if (Check violation = VariableDefined(at.line, NameOf(subject))) return violation;
  const Text comparisonName = VariableNameOf(at.Parameter(3));
  if (!comparisonName.empty()) return VariableDefined(at.line, comparisonName);
  return std::nullopt;
}

Check WebMediaBlockCheck(const CheckedLine& at) {
  const Text name = at.Parameter(1);
  if (!IsLegalFileName(name)) return At(at.line, u"Web Media Block name must be a legal file name");
  // A block without a name, which IsLegalFileName lets through, also needs no URL.
  if (!name.empty() && at.Parameter(2).empty()) {
    return At(at.line, u"Web Media Block must have at least one download URL");
  }
  return std::nullopt;
}

Check DeleteFilesCheck(const CheckedLine& at) {
  // At least one of parameters 3 and 4 must be true.
  if (!IsTrue(at.Parameter(3)) && !IsTrue(at.Parameter(4))) {
    return At(at.line, u"At least one delete mode must be selected");
  }
  return std::nullopt;
}

Check InstallFilesCheck(const CheckedLine& at) {
  if (!at.Parameter(3).empty()) return std::nullopt;
  // The "\r" splits the message into two lines.
  return At(at.line,
            u"A target folder must be specified for files that are being installed.\r"
            u"The value $TARGETDIR$ represents the destination folder chosen by the user.");
}

Check DisplayDialogCheck(const CheckedLine& at) {
  if (at.Parameter(1).empty()) return At(at.line, u"Dialog name not specified");
  // The bound variable in parameter 4 is checked only when it is written as $NAME$.
  const Text bound = VariableNameOf(at.Parameter(4));
  if (!bound.empty()) return VariableDefined(at.line, bound);
  return std::nullopt;
}

// Parameter 1 may be bare or $NAME$; either way the variable must be defined.
Check TargetVariableCheck(const CheckedLine& at) { return VariableDefined(at.line, NameOf(at.Parameter(1))); }

Check ExpressionCheck(const CheckedLine& at) {
  if (ExpressionIsValid(at.Parameter(1))) return std::nullopt;
  return At(at.line,
            u"Syntax error in expression. Please review the help topic \"Evaluate Expression\" for the correct "
            u"syntax.");
}

// Result variables that are required in some uses of their command only.
Check MathematicsResultCheck(const CheckedLine& at) {
  const Text operation = at.Parameter(3);
  // The result in parameter 4 may stay empty only when parameter 3 is "13" or "14".
  if (at.Parameter(4).empty() && operation != u"13" && operation != u"14") return At(at.line, kVariableRequired);
  return std::nullopt;
}

Check ParseStringResultCheck(const CheckedLine& at) {
  // At least one of parameters 3 and 4 must name a result variable.
  if (at.Parameter(3).empty() && at.Parameter(4).empty()) return At(at.line, kVariableRequired);
  return std::nullopt;
}

Check SystemRestoreResultCheck(const CheckedLine& at) {
  // The result in parameter 3 is needed only when parameter 1 is true.
  if (IsTrue(at.Parameter(1)) && at.Parameter(3).empty()) return At(at.line, kVariableRequired);
  return std::nullopt;
}

// The checks of single commands, beyond their rows' result variables.
struct CommandCheck {
  TextView command;
  Check (*check)(const CheckedLine&);
};
// Searched in order, and the first entry matching the command decides the result. A command listed
// here never reaches the GoTo Label test in CommandChecks::Line.
constexpr CommandCheck kCommandChecks[] = {
    {u"If", ConditionCheck},
    {u"Else If", ConditionCheck},
    {u"While", ConditionCheck},
    {u"Until", ConditionCheck},
    {u"Web Media Block", WebMediaBlockCheck},
    {u"Delete Files", DeleteFilesCheck},
    {u"Install Files", InstallFilesCheck},
    {u"Display Dialog", DisplayDialogCheck},
    {u"Convert Path", TargetVariableCheck},
    {u"Convert Case", TargetVariableCheck},
    {u"Extract Path", TargetVariableCheck},
    {u"Replace String", TargetVariableCheck},
    {u"Evaluate Expression", ExpressionCheck},
    {u"Mathematics", MathematicsResultCheck},
    {u"Parse String", ParseStringResultCheck},
    {u"System Restore", SystemRestoreResultCheck},
};

// Commands the checks single out by name without a check of their own.
constexpr TextView kNamedCommands[] = {u"Set Variable", u"GoTo Label", u"Comment", u"Ignore"};

class CommandChecks {
 public:
  CommandChecks(const ScriptImage& image, const HashedTextList& labels) : image_(image), labels_(labels) {}

  // The row's required result parameters are tested first, so a missing result is reported ahead
  // of the command's own check.
  Check Line(size_t line, const CommandRow* row) const {
    const Text& command = image_.Commands[line];
    const CheckedLine at{image_, line};
    if (row != nullptr) {
      for (const ResultParameter& result : row->results) {
        if (result.number != 0 && result.rule == ResultRule::Required && at.Parameter(result.number).empty()) {
          return At(line, kVariableRequired);
        }
      }
    }
    for (const CommandCheck& check : kCommandChecks) {
      if (check.command == command) return check.check(at);
    }
    if (command == u"GoTo Label") {
      // Labels were upper-cased when they were collected, so the match ignores case.
      const Text label = UpperText(at.Parameter(1));
      if (!labels_.Contains(label)) return At(line, u"LABEL undefined: " + label);
    }
    return std::nullopt;
  }

 private:
  const ScriptImage& image_;
  const HashedTextList& labels_;
};

// ---- The passes ---------------------------------------------------------

void DeclareCommonVariables() {
  for (const TextView name : kEmptyDeclarations) Declare(name);
  for (const ValueDeclaration& declaration : kValueDeclarations) Declare(declaration.name, declaration.value);
}

// Each line with its row (null for a name the table does not know).
class CheckedScript {
 public:
  // Resolves every line's row once, commented-out lines included, because CompileScript reads each
  // line's row for its action state.
  CheckedScript(const ScriptImage& image, CommandTable table) : image_(image) {
    rows_.reserve(image.LineCount());
    for (size_t line = 0; line < image.LineCount(); ++line) rows_.push_back(FindCommand(table, image.Commands[line]));
  }

  const ScriptImage& Image() const { return image_; }
  const CommandRow* Row(size_t line) const { return rows_[line]; }
  BlockRole Block(size_t line) const { return rows_[line] == nullptr ? BlockRole::None : rows_[line]->block; }

  template <typename Body>
  Check ForEachActiveLine(Body&& body) const {
    for (size_t line = 0; line < image_.LineCount(); ++line) {
      // Commented-out lines are left out of every pass, and the first violation ends the walk.
      if (image_.IsCommentedOut(line)) continue;
      if (Check violation = body(line)) return violation;
    }
    return std::nullopt;
  }

 private:
  const ScriptImage& image_;
  std::vector<const CommandRow*> rows_;
};

Check CheckStructure(const CheckedScript& script) {
  StructureCheck structure;
  if (Check violation = script.ForEachActiveLine(
          [&](size_t line) { return structure.Line(script.Image(), line, script.Row(line)); })) {
    return violation;
  }
  return structure.AtEnd(script.Image().LineCount());
}

// Collects upper-cased names from active Label lines. A name seen twice, in any case, is refused
// at its second line, and labels then holds only the names gathered up to that point.
Check CollectLabels(const CheckedScript& script, HashedTextList& labels) {
  std::vector<Text> names;
  Check violation = script.ForEachActiveLine([&](size_t line) -> Check {
    if (script.Block(line) != BlockRole::Label) return std::nullopt;
    const Text name = UpperText(ParameterOf(script.Image(), line, 1));
    for (const Text& known : names) {
      if (known == name) return At(line, u"LABEL re-defined: " + name);
    }
    names.push_back(name);
    return std::nullopt;
  });
  labels = HashedTextList(std::move(names));
  return violation;
}

void DeclareResultVariables(const CheckedScript& script) {
  const ScriptImage& image = script.Image();
  // The body never returns a violation; it only declares variables.
  script.ForEachActiveLine([&](size_t line) -> Check {
    const Text& command = image.Commands[line];
    if (command == u"Set Variable") {
      const Text first = ParameterOf(image, line, 1);
      // Example: in "total$ZARP$ZARP$TRUE" the 11-unit marker starts at 5 and the text after it is
      // "TRUE", so "TOTAL" is declared. Any other text after the marker means this test declares
      // nothing.
      const size_t marker = first.find(kPersistMarker);
      if (marker != Text::npos && TextView(first).substr(marker + kPersistMarker.size()) == u"TRUE") {
        Declare(UpperText(TextView(first).substr(0, marker)));
      }
    }
    if (const CommandRow* row = script.Row(line)) {
      for (const ResultParameter& result : row->results) {
        // Every line's result variables are declared before any command check runs, so a variable
        // written only on a later line already counts as defined on an earlier one.
        if (result.number != 0) Declare(OutputNameOf(command, ParameterOf(image, line, result.number)));
      }
    }
    return std::nullopt;
  });
}

// Inside a wizard loop only pages and lines that do nothing.
Check CheckWizardLoops(const CheckedScript& script) {
  // A flag rather than a count: the first End after a wizard-loop line ends the loop, and the
  // opening line itself is not checked.
  bool inWizardLoop = false;
  return script.ForEachActiveLine([&](size_t line) -> Check {
    const Text& command = script.Image().Commands[line];
    if (!inWizardLoop) {
      inWizardLoop = script.Block(line) == BlockRole::WizardLoop;
      return std::nullopt;
    }
    if (script.Block(line) == BlockRole::End) {
      inWizardLoop = false;
    } else if (command != u"Display Dialog" && command != u"Comment" && command != u"Ignore") {
      return At(line, u"Statements other than DISPLAY DIALOG not allowed inside WIZARD LOOP");
    }
    return std::nullopt;
  });
}

// Labels must be collected before GoTo Label is checked, and result variables declared before the
// checks that require defined variables.
Check RunChecks(const CheckedScript& script) {
  if (Check violation = CheckStructure(script)) return violation;
  HashedTextList labels;
  if (Check violation = CollectLabels(script, labels)) return violation;
  DeclareResultVariables(script);
  const CommandChecks commands(script.Image(), labels);
  if (Check violation = script.ForEachActiveLine([&](size_t line) { return commands.Line(line, script.Row(line)); })) {
    return violation;
  }
  return CheckWizardLoops(script);
}

}  // namespace

// Lists the commands this check singles out: those with a check of their own, in table order, then
// those named only inside the passes.
std::vector<TextView> CompileCheckCommandNames() {
  std::vector<TextView> names;
  for (const CommandCheck& check : kCommandChecks) names.push_back(check.command);
  for (const TextView name : kNamedCommands) names.push_back(name);
  return names;
}

CompileCheckResult CompileScript(const ScriptImage& image, CommandTable table) {
  CompileCheckResult result;
  DeclareCommonVariables();
  const CheckedScript script(image, table);
  // Only the first violation is reported.
  if (Check violation = RunChecks(script)) {
    result.succeeded = false;
    result.line = violation->line;
    result.message = std::move(violation->message);
  }
  result.actionStates.reserve(image.LineCount());
  // Filled for every line, commented out or not, and whether or not the check failed. A line whose
  // command the table does not know gets "SKIP".
  for (size_t line = 0; line < image.LineCount(); ++line) {
    const CommandRow* row = script.Row(line);
    const bool recorded = row != nullptr && row->kind == CommandKind::RecordedAction;
    result.actionStates.emplace_back(recorded ? u"FALSE" : u"SKIP");
  }
  return result;
}

}  // namespace quorvex
