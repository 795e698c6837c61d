#include "engine/expression.h"

#include "engine/engine_error.h"

namespace quorvex {
namespace {

enum Truth : int { kError = -1, kFalse = 0, kTrue = 1 };

// A recursive-descent parser over the wrapped text. On an error the parser
// stops where it is and the text reads as "ERROR". The one error that is not
// malformed input is an empty pair of parentheses: that is how an empty
// expression evaluates to "".
class Parser {
 public:
  explicit Parser(TextView text) : text_(text) {}

  int Expression(int depth) {
    if (depth > kMaxDepth) return Fail();
    int result = Term(depth);
    if (result == kError) return kError;
    SkipBlanks();
    while (!AtEnd() && Peek() != u')') {
      const Text operatorWord = ReadWord();
      const bool isAnd = operatorWord == u"and";
      if (!isAnd && operatorWord != u"or") return Fail();
      const int right = Term(depth);
      if (right == kError) return kError;
      result = isAnd ? (result == kTrue && right == kTrue) : (result == kTrue || right == kTrue);
      SkipBlanks();
    }
    return result;
  }

  bool AtEnd() const { return position_ >= text_.size(); }
  bool Malformed() const { return malformed_; }

 private:
  // Nesting deeper than this is refused rather than exhausting the stack.
  static constexpr int kMaxDepth = 256;

  int Term(int depth) {
    SkipBlanks();
    if (AtEnd()) return Fail();
    if (Peek() == u'(') {
      ++position_;
      SkipBlanks();
      if (!AtEnd() && Peek() == u')') {  // empty parentheses: an error, consumed
        ++position_;
        return kError;
      }
      const int result = Expression(depth + 1);
      if (result == kError) return kError;
      SkipBlanks();
      if (AtEnd() || Peek() != u')') return Fail();
      ++position_;
      return result;
    }
    if (Peek() == u'"') return Comparison();
    return Fail();
  }

  int Fail() {
    malformed_ = true;
    return kError;
  }

  int Comparison() {
    Text left;
    if (!ReadLiteral(left)) return Fail();
    SkipBlanks();
    const Text relation = ReadWord();
    int wanted = 0;  // bit 1: less, bit 2: equal, bit 4: greater
    if (relation == u"=") {
      wanted = 2;
    } else if (relation == u"<>") {
      wanted = 1 | 4;
    } else if (relation == u"<") {
      wanted = 1;
    } else if (relation == u"<=") {
      wanted = 1 | 2;
    } else if (relation == u">") {
      wanted = 4;
    } else if (relation == u">=") {
      wanted = 4 | 2;
    } else {
      return Fail();
    }
    SkipBlanks();
    Text right;
    if (!ReadLiteral(right)) return Fail();
    const int order = Compare(left, right);
    const int outcome = order < 0 ? 1 : (order == 0 ? 2 : 4);
    return (wanted & outcome) != 0 ? kTrue : kFalse;
  }

  static int Compare(const Text& left, const Text& right) {
    if (IsIntegerText(left) && IsIntegerText(right)) {
      int32_t leftNumber = 0;
      int32_t rightNumber = 0;
      if (!ParseInt32(left, leftNumber)) throw EConvertError::NotAnInteger(left);
      if (!ParseInt32(right, rightNumber)) throw EConvertError::NotAnInteger(right);
      return leftNumber < rightNumber ? -1 : (leftNumber == rightNumber ? 0 : 1);
    }
    const int order = left.compare(right);  // UTF-16 code units, case-sensitive
    return order < 0 ? -1 : (order == 0 ? 0 : 1);
  }

  // A literal is consumed only when it is closed.
  bool ReadLiteral(Text& literal) {
    if (AtEnd() || Peek() != u'"') return false;
    literal.clear();
    for (size_t at = position_ + 1; at < text_.size(); ++at) {
      if (text_[at] != u'"') {
        literal.push_back(text_[at]);
      } else if (at + 1 < text_.size() && text_[at + 1] == u'"') {
        literal.push_back(u'"');
        ++at;
      } else {
        position_ = at + 1;
        return true;
      }
    }
    return false;
  }

  // Relations and operator words run up to the next double quote or space.
  Text ReadWord() {
    const size_t start = position_;
    while (!AtEnd() && Peek() != u'"' && Peek() != u' ') ++position_;
    return Text(text_.substr(start, position_ - start));
  }

  void SkipBlanks() {
    while (!AtEnd() && Peek() == u' ') ++position_;
  }

  char16_t Peek() const { return text_[position_]; }

  TextView text_;
  size_t position_ = 0;
  bool malformed_ = false;
};

}  // namespace

Text EvaluateExpression(TextView text) {
  const Text wrapped = u"(" + Text(text) + u")";
  Parser parser(wrapped);
  const int result = parser.Expression(0);
  if (!parser.AtEnd() || parser.Malformed()) return u"ERROR";
  if (result == kError) return Text();
  return result == kTrue ? u"TRUE" : u"FALSE";
}

bool ExpressionIsValid(TextView text) {
  return EvaluateExpression(ReplaceAll(text, u"$", u"\"")) != u"ERROR";
}

}  // namespace quorvex
