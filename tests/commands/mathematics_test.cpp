/*
 * Checks the "Mathematics" command in two layers: Calculate on its own, and RunMathematics as a
 * command line inside the engine. A table pairs operation numbers and two text operands with the
 * expected text, where a nullopt result counts as failure. The random-number operations share a
 * RandomState that keeps multiplier, increment and seed between calls, so set-up (13) and seeding
 * (14) come before draws (15). In the command form the operands expand $VAR$ first. The result
 * goes to the output named last, which is left empty on failure.
 */
#include "commands/mathematics_command.h"

#include "command_test_support.h"

namespace quorvex::testing {
namespace {

// Expected text for a failed calculation; the loop turns nullopt into this text so that one
// comparison covers results and failures alike.
constexpr TextView kFails = u"<fails>";

TEST(Mathematics, OperationsTable) {
  struct Case {
    int64_t operation;
    TextView a;
    TextView b;
    TextView result;
  };
  // As the rows show: sums and products wrap at 64 bits (2^32 * 2^32 gives 0), division truncates
  // toward zero (-7 / 2 = -3), and a remainder takes the sign of the dividend (-7, 2 gives -1).
  // Minimum / -1 fails, but minimum % -1 gives 0. 5, 6 and 7 act bitwise (12 & 10 = 8, 12 | 3 =
  // 15, 12 ^ 10 = 6). Shifts by 64 or by a negative count give 0, and 9 shifts in zeros (-1 by 60
  // gives 15). 10 inverts the bits (~-43 = 42). 11 gives the first character's code, and 12 gives
  // the character for a code.
  const Case cases[] = {
      {0, u"40", u"2", u"42"},
      {0, u"9223372036854775807", u"1", u"-9223372036854775808"},  // wraps at 64 bits
      {1, u"-9223372036854775808", u"1", u"9223372036854775807"},
      {1, u"5", u"-7", u"12"},
      {2, u"4294967296", u"4294967296", u"0"},
      {2, u"-6", u"7", u"-42"},
      {3, u"-7", u"2", u"-3"},
      {3, u"7", u"0", kFails},
      {3, u"-9223372036854775808", u"-1", kFails},
      {4, u"-7", u"2", u"-1"},
      {4, u"7", u"-2", u"1"},
      {4, u"7", u"0", kFails},
      {4, u"-9223372036854775808", u"-1", u"0"},
      {5, u"12", u"10", u"8"},
      {6, u"12", u"3", u"15"},
      {7, u"12", u"10", u"6"},
      {8, u"1", u"62", u"4611686018427387904"},
      {8, u"1", u"63", u"-9223372036854775808"},
      {8, u"1", u"64", u"0"},
      {8, u"1", u"-1", u"0"},
      {9, u"-1", u"60", u"15"},
      {9, u"-8", u"1", u"9223372036854775804"},
      {9, u"-1", u"64", u"0"},
      {10, u"0", u"", u"-1"},
      {10, u"-43", u"", u"42"},
      {11, u"A", u"", u"65"},
      {11, u"Ärger", u"ignored", u"196"},
      {11, u"", u"", kFails},
      {12, u"65", u"", u"A"},
      {12, u"8364", u"", u"€"},
      {0, u"1", u"x", kFails},
      {0, u"1", u"", kFails},
      {10, u"1.5", u"", kFails},
      {0, u"9223372036854775808", u"0", kFails},
      {10, u"5", u"not needed", u"-6"},
      {16, u"1", u"1", kFails},
      {-1, u"1", u"1", kFails},
  };
  for (const Case& c : cases) {
    // A fresh state per row, so no row depends on the rows before it.
    RandomState random;
    const std::optional<Text> result = Calculate(c.operation, c.a, c.b, random);
    EXPECT_EQ(result.value_or(Text(kFails)), c.result)
        << "op " << c.operation << " " << TextToUtf8(c.a) << ", " << TextToUtf8(c.b);
  }
}

TEST(Mathematics, RandomNumbers) {
  RandomState random;
  // Before any set-up the generator yields 0.
  EXPECT_EQ(Calculate(15, u"100", u"", random), Text(u"0"));
  // The draw is reduced modulo the bound, so a bound of 0 fails instead of dividing by zero.
  EXPECT_EQ(Calculate(15, u"0", u"", random), std::nullopt);

  // Stores multiplier and increment; the text returned, 1103527590, equals their sum.
  EXPECT_EQ(Calculate(13, u"1103515245", u"12345", random), Text(u"1103527590"));
  EXPECT_EQ(random.multiplier, 1103515245);
  EXPECT_EQ(random.increment, 12345);
  // 4294967297 is 2^32 + 1, so keeping the low 32 bits leaves a seed of 1.
  EXPECT_EQ(Calculate(14, u"4294967297", u"", random), Text(u"1"));  // the seed keeps 32 bits
  EXPECT_EQ(random.seed, 1);

  // S = 1103515245 * 1 + 12345 = 1103527590; seed = S mod 32767; result S mod 1000.
  EXPECT_EQ(Calculate(15, u"1000", u"", random), Text(u"590"));
  EXPECT_EQ(random.seed, 1103527590 % 32767);
  // Next: the 32-bit product wraps around and may turn negative.
  const int32_t seed = random.seed;
  // Unsigned arithmetic gives a defined 32-bit wrap, and the cast back to int32_t yields the
  // possibly negative value the generator holds. The int64_t % then keeps that sign in the
  // expected text.
  const int32_t next = static_cast<int32_t>(1103515245u * static_cast<uint32_t>(seed) + 12345u);
  EXPECT_EQ(Calculate(15, u"1000000", u"", random), IntToText(static_cast<int64_t>(next) % 1000000));
  EXPECT_EQ(random.seed, next % 32767);

  // A generator that has run is reproduced by the same set-up and seed.
  RandomState first;
  RandomState second;
  // Both states get the same set-up and seed, so every later draw must match pair by pair.
  for (RandomState* state : {&first, &second}) {
    Calculate(13, u"-7", u"3", *state);
    Calculate(14, u"123456", u"", *state);
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Calculate(15, u"97", u"", first), Calculate(15, u"97", u"", second));
}

class MathematicsCommand : public CommandTest {};

TEST_F(MathematicsCommand, DeclaredOutputAndFailures) {
  Set(u"A", u"20");
  // Arguments are operand a, operand b, operation and output name; $A$ expands to 20, and 20 + 22
  // stores 42.
  Run(RunMathematics, u"Mathematics", {u"$A$", u"22", u"0", u"SUM"});
  EXPECT_EQ(Get(u"SUM"), u"42");
  Set(u"Q", u"old");
  // Division by zero fails: Q still exists afterwards but holds empty text, and its old value is
  // gone.
  Run(RunMathematics, u"Mathematics", {u"1", u"0", u"3", u"Q"});
  EXPECT_TRUE(VariableExists(u"Q"));
  EXPECT_EQ(Get(u"Q"), u"");
  // A non-numeric operation number fails the same way, and the output variable is still created.
  Run(RunMathematics, u"Mathematics", {u"1", u"1", u"add", u"BAD"});
  EXPECT_TRUE(VariableExists(u"BAD"));
  EXPECT_EQ(Get(u"BAD"), u"");
  // The random state lives in the engine across lines.
  Run(RunMathematics, u"Mathematics", {u"3", u"1", u"13", u""});
  Run(RunMathematics, u"Mathematics", {u"5", u"", u"14", u""});
  Run(RunMathematics, u"Mathematics", {u"100", u"", u"15", u"R"});
  EXPECT_EQ(Get(u"R"), u"16");
  EXPECT_EQ(engine.random.seed, 16);
}

}  // namespace
}  // namespace quorvex::testing
