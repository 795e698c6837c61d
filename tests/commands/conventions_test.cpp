/*
 * Checks the parameter readers, output naming, localisation and origin helpers by running
 * one-parameter probe handlers through CommandTest::Run on a fresh one-line script. The probe
 * lambda passed to Run captures nothing, so it reaches the test's reading lambda through the
 * static current_, which SetUp points at the running fixture. Each probe stores its result into a
 * local that the test then checks.
 */
#include "commands/command_conventions.h"

#include <functional>

#include "command_test_support.h"
#include "engine/engine_error.h"

namespace quorvex::testing {
namespace {

class Conventions : public CommandTest {
 protected:
  // Runs a handler that reads P1 in one form into `seen`.
  template <typename Read>
  void ReadFirst(TextView parameter, Read read) {
    read_ = read;
    // Captureless on purpose: the per-call reader is reached only through current_ and read_,
    // which must be set before Run.
    Run([](CommandContext& context) { current_->read_(context); }, u"Probe", {parameter});
  }

  void SetUp() override {
    CommandTest::SetUp();
    current_ = this;
  }

  std::function<void(CommandContext&)> read_;
  static inline Conventions* current_ = nullptr;
};

TEST_F(Conventions, ParameterForms) {
  Set(u"DIR", u"C:\\App\\");
  Text seen;
  ReadFirst(u"$DIR$\\bin", [&](CommandContext& c) { seen = RawParameter(c, 1); });
  EXPECT_EQ(seen, u"$DIR$\\bin");
  // Expansion substitutes "C:\App\" literally, leaving a doubled backslash. PathParameter below
  // collapses it to a single one.
  ReadFirst(u"$DIR$\\bin", [&](CommandContext& c) { seen = ExpandedParameter(c, 1); });
  EXPECT_EQ(seen, u"C:\\App\\\\bin");
  ReadFirst(u"$DIR$\\bin", [&](CommandContext& c) { seen = PathParameter(c, 1); });
  EXPECT_EQ(seen, u"C:\\App\\bin");

  bool flag = false;
  // Only "true" and "-1" read as set. "1" and empty text read as false.
  for (auto [text, expected] : {std::pair<TextView, bool>{u"true", true}, {u"-1", true}, {u"1", false}, {u"", false}}) {
    ReadFirst(text, [&](CommandContext& c) { flag = FlagParameter(c, 1); });
    EXPECT_EQ(flag, expected) << TextToUtf8(text);
  }

  int64_t number = 0;
  ReadFirst(u"-9000000000", [&](CommandContext& c) { number = Number64Parameter(c, 1); });
  EXPECT_EQ(number, -9000000000);
  // NumberParameter throws EConvertError both for -9000000000, which Number64Parameter accepts
  // above, and for the trailing letter in "12a".
  EXPECT_THROW(ReadFirst(u"-9000000000", [&](CommandContext& c) { number = NumberParameter(c, 1); }), EConvertError);
  EXPECT_THROW(ReadFirst(u"12a", [&](CommandContext& c) { number = NumberParameter(c, 1); }), EConvertError);
}

TEST_F(Conventions, LocalisedParameterIsTranslatedOnlyWhileALanguageIsActive) {
  engine.translations = {HashedTextList({Text(kLineKey)}), {u"Hello $USER$"}, {u"Hallo $USER$"}};
  Set(u"USER", u"Ann");
  // With LANGUAGE empty the built text is only expanded, not translated.
  Set(u"LANGUAGE", u"");
  Text seen;
  ReadFirst(u"Hello $USER$", [&](CommandContext& c) { seen = LocalizedParameter(c, 1); });
  EXPECT_EQ(seen, u"Hello Ann");
  Set(u"LANGUAGE", u"German");
  ReadFirst(u"Hello $USER$", [&](CommandContext& c) { seen = LocalizedParameter(c, 1); });
  EXPECT_EQ(seen, u"Hallo Ann");
  // The default mode translates only values the script left as built.
  ReadFirst(u"Changed $USER$", [&](CommandContext& c) { seen = LocalizedParameter(c, 1); });
  EXPECT_EQ(seen, u"Changed Ann");
}

TEST_F(Conventions, OutputNameAndDeclaredOutput) {
  // A single surrounding pair of $ is stripped and the name uppercased. "$a$b$" is not one
  // reference, so all its dollars stay.
  EXPECT_EQ(OutputName(u"$result$"), u"RESULT");
  EXPECT_EQ(OutputName(u"result"), u"RESULT");
  EXPECT_EQ(OutputName(u"$a$b$"), u"$A$B$");

  StoreOutput(u"$out$", u"1", u"Probe Action");
  EXPECT_EQ(Get(u"OUT"), u"1");

  // A declared output is named exactly as written: no reference is removed.
  StoreDeclaredOutput(u"$decl$", u"2", u"Probe Action");
  EXPECT_TRUE(VariableExists(u"$DECL$"));
  EXPECT_FALSE(VariableExists(u"DECL"));
  // The value is found even when looked up in lowercase, under the uppercase name it was stored
  // as.
  EXPECT_EQ(Get(u"$decl$"), u"2");

  // Declared outputs honour the command line's NAME:VALUE protection.
  CommandLineLists().colonList = {{u"KEPT", u"cmd"}};
  Set(u"KEPT", u"cmd");
  // The lowercase "kept" still matches the protected KEPT, so the value from the command line
  // survives.
  StoreDeclaredOutput(u"kept", u"script", u"Probe Action");
  EXPECT_EQ(Get(u"KEPT"), u"cmd");

  StoreDeclaredOutput(u"", u"x", u"Probe Action");
  // An empty name stores nothing.
  EXPECT_FALSE(VariableExists(u""));
}

TEST_F(Conventions, OriginAndLines) {
  Run([](CommandContext& c) { SetVariable(u"ORIGIN", OriginOf(c), u"Test"); }, u"Get Environment", {});
  EXPECT_EQ(Get(u"ORIGIN"), u"Get Environment Action");
  // Empty items are kept, giving two markers in a row; an empty list gives empty text.
  EXPECT_EQ(JoinLines({u"a", u"", u"b"}), u"a$NEWLINE$$NEWLINE$b");
  EXPECT_EQ(JoinLines({}), u"");
}

TEST_F(Conventions, SystemBackedCommandWithoutServicesIsAnInternalFault) {
  // The fixture's engine has no system services, so SystemOf throws EEngineError instead of
  // returning.
  EXPECT_THROW(Run([](CommandContext& c) { SystemOf(c); }, u"Get Temporary File", {u"T"}), EEngineError);
}

}  // namespace
}  // namespace quorvex::testing
