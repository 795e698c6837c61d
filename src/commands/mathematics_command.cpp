#include "commands/mathematics_command.h"

#include <limits>

#include "commands/command_conventions.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

enum Operation : int64_t {
  kAdd = 0,
  kSubtract,
  kMultiply,
  kDivide,
  kModulo,
  kAnd,
  kOr,
  kXor,
  kShiftLeft,
  kShiftRight,
  kNot,
  kCharacterCode,
  kCharacter,
  kRandomSetup,
  kRandomSeed,
  kRandomNext,
};

// Sums and products wrap around at 64 bits, as the engine's integer
// arithmetic always has; unsigned arithmetic keeps that defined.
int64_t Wrap(uint64_t value) { return static_cast<int64_t>(value); }

// Shift counts use their low byte; 64 or more shifts everything out.
uint64_t Shift(uint64_t value, int64_t count, bool left) {
  const uint64_t bits = static_cast<uint64_t>(count) & 0xFF;
  if (bits >= 64) return 0;
  return left ? value << bits : value >> bits;
}

int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

bool NeedsSecondOperand(int64_t operation) {
  return (operation >= kAdd && operation <= kShiftRight) || operation == kRandomSetup;
}

}  // namespace

std::optional<Text> Calculate(int64_t operation, TextView first, TextView second, RandomState& random) {
  if (operation == kCharacterCode) {
    if (first.empty()) return std::nullopt;
    return IntToText(first.front());
  }
  int64_t a = 0;
  int64_t b = 0;
  if (!ParseInt64(first, a)) return std::nullopt;
  if (NeedsSecondOperand(operation) && !ParseInt64(second, b)) return std::nullopt;
  const uint64_t ua = static_cast<uint64_t>(a);
  const uint64_t ub = static_cast<uint64_t>(b);

  switch (operation) {
    case kAdd:
      return IntToText(Wrap(ua + ub));
    case kSubtract:
      return IntToText(Wrap(ua - ub));
    case kMultiply:
      return IntToText(Wrap(ua * ub));
    case kDivide:
      // The one quotient that does not fit is a failure like a zero divisor.
      if (b == 0 || (a == std::numeric_limits<int64_t>::min() && b == -1)) return std::nullopt;
      return IntToText(a / b);
    case kModulo:
      if (b == 0) return std::nullopt;
      return IntToText(b == -1 ? 0 : a % b);
    case kAnd:
      return IntToText(a & b);
    case kOr:
      return IntToText(a | b);
    case kXor:
      return IntToText(a ^ b);
    case kShiftLeft:
      return IntToText(Wrap(Shift(ua, b, true)));
    case kShiftRight:
      return IntToText(Wrap(Shift(ua, b, false)));
    case kNot:
      return IntToText(~a);
    case kCharacter:
      return Text(1, static_cast<char16_t>(ua & 0xFFFF));
    case kRandomSetup:
      random.multiplier = Low32(a);
      random.increment = Low32(b);
      return IntToText(Wrap(ua + ub));
    case kRandomSeed:
      random.seed = Low32(a);
      return IntToText(random.seed);
    case kRandomNext: {
      const uint32_t product = static_cast<uint32_t>(random.multiplier) * static_cast<uint32_t>(random.seed) +
                               static_cast<uint32_t>(random.increment);
      const int32_t next = static_cast<int32_t>(product);
      random.seed = next % 32767;
      if (a == 0) return std::nullopt;
      return IntToText(a == -1 ? 0 : static_cast<int64_t>(next) % a);
    }
    default:
      return std::nullopt;
  }
}

void RunMathematics(CommandContext& context) {
  const Text output = RawParameter(context, 4);
  DeclareOutput(output);
  int64_t operation = 0;
  std::optional<Text> result;
  if (ParseInt64(RawParameter(context, 3), operation)) {
    result = Calculate(operation, ExpandedParameter(context, 1), ExpandedParameter(context, 2), context.engine.random);
  }
  StoreDeclaredOutput(output, result.value_or(Text()), OriginOf(context));
}

}  // namespace quorvex
