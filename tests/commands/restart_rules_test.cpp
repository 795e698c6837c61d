/*
 * Checks the two pure rules behind a resume entry: how the registry value name is derived from a
 * product code, and how a command line is built by quoting the program and appending the tail.
 */
#include "commands/restart_rules.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

TEST(RestartRules, TheResumeValueIsNamedAfterTheProductCode) {
  EXPECT_EQ(ResumeValueName(u"{1A2B3C4D-0000-4000-8000-000000000001}"), Text(u"1A2B3C4D"));
  // A code with only seven characters after its brace yields no name.
  EXPECT_EQ(ResumeValueName(u"{1A2B3C4"), std::nullopt);
}

TEST(RestartRules, TheProgramOfACommandLineIsQuoted) {
  struct Case {
    TextView program;
    TextView tail;
    TextView commandLine;
  };
  const Case cases[] = {
      {u"C:\\Program Files\\Example\\setup.exe", u"", u"\"C:\\Program Files\\Example\\setup.exe\""},
      {u"C:\\Program Files\\Example\\setup.exe", u"/S LANG=1", u"\"C:\\Program Files\\Example\\setup.exe\" /S LANG=1"},
      {u"C:\\setup.exe", u"\"A B\"", u"\"C:\\setup.exe\" \"A B\""},
  };
  // In each row the program is wrapped in quotes. An empty tail adds no trailing space, and quotes
  // already in the tail are kept as given.
  for (const Case& c : cases) EXPECT_EQ(QuotedCommandLine(c.program, c.tail), c.commandLine) << TextToUtf8(c.tail);
}

}  // namespace
}  // namespace quorvex
