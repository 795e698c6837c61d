/*
 * Recursive-descent parser for the dialog text form, producing the FormObject tree directly. One
 * lookahead token sits in token_, and every step inspects it before calling Next(). Integers,
 * strings, child positions and orders are stored at the widths IntegerWidthFor and CanonicalString
 * choose, so the tree matches what CanonicalDialogTree gives for a tree printed as text. Nesting
 * depth and the total count of objects, properties and values are capped by kMaxFormNesting and
 * kMaxFormElements. Every fault throws DialogTextError at the offending token's position.
 */
#include "qvxbuild/core/dialog_text_parser.h"

#include <algorithm>
#include <limits>

#include "qvxbuild/core/dialog_canonical.h"
#include "qvxbuild/core/float_text.h"
#include "wizard/form_stream_reader.h"

namespace quorvex::builder {
namespace {

// This matches the stream writer's limit on names, so a name accepted here can also be written.
constexpr size_t kMaxNameBytes = 255;

bool IsWord(const DialogToken& token, TextView word) {
  return token.kind == DialogTokenKind::Name && EqualsIgnoreCase(token.text, word);
}

bool OpensObject(const DialogToken& token) {
  return IsWord(token, u"object") || IsWord(token, u"inherited") || IsWord(token, u"inline");
}

// Stores the low count bytes of value, least significant first.
void PutLittleEndian(uint8_t* bytes, uint64_t value, size_t count) {
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A currency amount is a 64-bit count of ten-thousandths; the decimal text is
// converted exactly, so an amount with a fifth decimal is refused rather
// than rounded.
std::optional<int64_t> ParseCurrency(const std::string& text) {
  const bool negative = !text.empty() && text[0] == '-';
  const size_t exponentAt = std::min(text.find('E'), text.size());
  const std::string mantissa = text.substr(negative ? 1 : 0, exponentAt - (negative ? 1 : 0));
  const size_t dot = mantissa.find('.');
  const std::string fraction = dot == std::string::npos ? std::string() : mantissa.substr(dot + 1);
  std::string digits = mantissa.substr(0, dot) + fraction;
  int exponent = 0;
  if (exponentAt < text.size() &&
      (!ParseInt32(AsciiText(text.substr(exponentAt + 1)), exponent) || exponent > 40 || exponent < -40)) {
    return std::nullopt;
  }
  // "1.5" gives digits "15" and scale 3, so 15000. "1.5E2" gives scale 5 and 1500000, which is 150
  // in ten-thousandths.
  const int scale = 4 - static_cast<int>(fraction.size()) + exponent;
  if (scale >= 0) {
    digits.append(static_cast<size_t>(scale), '0');
  } else {
    // Only zeros may be dropped below a ten-thousandth.
    const size_t keep = digits.size() > static_cast<size_t>(-scale) ? digits.size() - static_cast<size_t>(-scale) : 0;
    if (digits.find_first_not_of('0', keep) != std::string::npos) return std::nullopt;
    digits.resize(keep);
  }
  // Leading zeros are stripped so the 19-digit check counts significant digits; all zeros leave
  // "0".
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.empty()) digits.push_back('0');
  if (digits.size() > 19) return std::nullopt;
  int64_t value = 0;
  // Values of 19 digits that still exceed int64 are left to ParseInt64 to refuse.
  if (!ParseInt64(AsciiText((negative ? "-" : "") + digits), value)) return std::nullopt;
  return value;
}

class DialogTextParser {
 public:
  explicit DialogTextParser(TextView source) : lexer_(source) {}

  // The first token must open an object, and nothing but the end of the text may follow the root's
  // "end".
  FormObject Parse() {
    Next();
    if (!OpensObject(token_)) Fail(u"a dialog definition starts with \"object\", \"inherited\" or \"inline\"");
    FormObject root = ParseObject(1);
    if (token_.kind != DialogTokenKind::End) Fail(u"text after the \"end\" of the form");
    return root;
  }

 private:
  FormObject ParseObject(int depth) {
    CheckDepth(depth);
    Count();
    FormObject object;
    // Each object counts toward the element limit before its keyword is read. Only "object" leaves
    // the filer flags at 0.
    if (IsWord(token_, u"inherited")) object.filerFlags = kFormInherited;
    if (IsWord(token_, u"inline")) object.filerFlags = kFormInline;
    Next();
    const DialogToken first = Expect(DialogTokenKind::Name, u"a class name or an object name");
    // With one name, that name is the class; with "A: B", A is the object name and B the class.
    if (IsSymbol(u':')) {
      Next();
      const DialogToken second = Expect(DialogTokenKind::Name, u"a class name after \":\"");
      object.name = CheckedName(first, false);
      object.className = CheckedName(second, false);
    } else {
      object.className = CheckedName(first, false);
    }
    // The optional "[n]" sets the child-position flag together with its value.
    if (IsSymbol(u'[')) {
      Next();
      object.filerFlags |= kFormChildPosition;
      object.childPosition = Ordinal(u"a child position");
      object.childPositionType = IntegerWidthFor(object.childPosition);
      ExpectSymbol(u']');
    }
    // The loop repeats until "end": nested objects are parsed at one level deeper, any other name
    // is a property, and any other token is an error.
    for (;;) {
      if (OpensObject(token_)) {
        object.children.push_back(ParseObject(depth + 1));
      } else if (IsWord(token_, u"end")) {
        Next();
        return object;
      } else if (token_.kind == DialogTokenKind::Name) {
        object.properties.push_back(ParseProperty(depth));
      } else {
        Fail(u"expected a property, an object or \"end\"");
      }
    }
  }

  FormProperty ParseProperty(int depth) {
    Count();
    FormProperty property;
    property.name = CheckedName(token_, true);
    // Only the part before the first dot is checked, so a property named after a reserved word
    // fails even when dotted.
    if (IsFormTextKeyword(TextView(property.name).substr(0, property.name.find(u'.')))) {
      Fail(u"a property name cannot start with the reserved word \"" + property.name.substr(0, property.name.find(u'.')) +
           u"\"");
    }
    Next();
    ExpectSymbol(u'=');
    property.value = ParseValue(depth);
    return property;
  }

  FormValue ParseValue(int depth) {
    Count();
    // The token is copied because Next() overwrites token_ before the value is built.
    const DialogToken token = token_;
    switch (token.kind) {
      case DialogTokenKind::Integer:
        Next();
        return CanonicalInteger(token.integer);
      case DialogTokenKind::Float:
        Next();
        return FloatValue(token);
      case DialogTokenKind::String:
        // StringValue advances past the string and any "+" pieces by itself.
        return StringValue();
      case DialogTokenKind::Name:
        Next();
        if (EqualsIgnoreCase(token.text, u"True")) return FormValue::Boolean(true);
        if (EqualsIgnoreCase(token.text, u"False")) return FormValue::Boolean(false);
        if (EqualsIgnoreCase(token.text, u"nil")) return FormValue::NilValue();
        // Identifier values may be dotted, unlike class and object names.
        return FormValue::Identifier(CheckedName(token, true));
      case DialogTokenKind::Symbol:
        if (token.symbol == u'[') return SetValue();
        if (token.symbol == u'(') return ListValue(depth + 1);
        if (token.symbol == u'<') return CollectionValue(depth + 1);
        if (token.symbol == u'{') {
          // The lexer has consumed only "{", so ReadBinary must run before Next(), or the hex
          // digits would be lexed as tokens.
          FormValue binary = FormValue::Bytes(FormValueType::Binary, lexer_.ReadBinary());
          Next();
          return binary;
        }
        break;
      case DialogTokenKind::End:
        break;
    }
    Fail(u"expected a value");
  }

  FormValue FloatValue(const DialogToken& token) {
    const std::string text = TextToUtf8(token.text);
    FormValue value;
    // A "c" suffix is parsed as exact currency, "s" as single bits, and "d" as a date stored as
    // double bits. No suffix gives the 10-byte Extended.
    if (token.suffix == u'c') {
      const std::optional<int64_t> amount = ParseCurrency(text);
      if (!amount) FailAt(token, u"the currency amount " + token.text + u" needs more than four decimals or 64 bits");
      return FormValue::Currency(*amount);
    }
    if (token.suffix == u's') {
      const std::optional<uint32_t> bits = ParseSingle(text);
      if (!bits) FailAt(token, u"the number " + token.text + u" is out of range for a single float");
      value.type = FormValueType::Single;
      PutLittleEndian(value.floatBytes.data(), *bits, 4);
      return value;
    }
    if (token.suffix == u'd') {
      const std::optional<uint64_t> bits = ParseDouble(text);
      if (!bits) FailAt(token, u"the date " + token.text + u" is out of range");
      value.type = FormValueType::Date;
      PutLittleEndian(value.floatBytes.data(), *bits, 8);
      return value;
    }
    const std::optional<ExtendedBytes> extended = ParseExtended(text);
    if (!extended) FailAt(token, u"the number " + token.text + u" is out of range");
    return FormValue::Float(FormValueType::Extended, extended->data());
  }

  // Strings joined with "+", across lines.
  FormValue StringValue() {
    Text text = token_.text;
    Next();
    // Each piece must be a string token. The joined text is converted only once, so its encoding
    // depends on all the pieces.
    while (IsSymbol(u'+')) {
      Next();
      if (token_.kind != DialogTokenKind::String) Fail(u"expected a string after \"+\"");
      text += token_.text;
      Next();
    }
    return CanonicalString(text);
  }

  FormValue SetValue() {
    Next();  // "["
    std::vector<Text> elements;
    // "[]" gives an empty set. Elements are plain names that each count toward the element limit.
    if (!IsSymbol(u']')) {
      for (;;) {
        const DialogToken element = Expect(DialogTokenKind::Name, u"a set element");
        Count();
        elements.push_back(CheckedName(element, false));
        if (IsSymbol(u']')) break;
        ExpectSymbol(u',');
      }
    }
    // The loop leaves on "]", and this call consumes it.
    Next();  // "]"
    return FormValue::SetOf(std::move(elements));
  }

  FormValue ListValue(int depth) {
    CheckDepth(depth);
    Next();  // "("
    // An end of text before ")" reaches ParseValue's "expected a value", so the loop cannot run
    // forever.
    std::vector<FormValue> items;
    while (!IsSymbol(u')')) items.push_back(ParseValue(depth));
    Next();
    return FormValue::ListOf(std::move(items));
  }

  FormValue CollectionValue(int depth) {
    CheckDepth(depth);
    Next();  // "<"
    std::vector<FormCollectionItem> items;
    while (!IsSymbol(u'>')) {
      // Each item is "item", an optional "[order]", then properties up to "end"; the items end at
      // ">".
      if (!IsWord(token_, u"item")) Fail(u"expected \"item\" or \">\" in a collection");
      Count();
      Next();
      FormCollectionItem item;
      if (IsSymbol(u'[')) {
        Next();
        item.order = Ordinal(u"an item's order");
        item.orderType = IntegerWidthFor(item.order);
        ExpectSymbol(u']');
      }
      // Item properties pass the collection's depth, so values nested inside them are checked
      // against the same limit.
      while (!IsWord(token_, u"end")) {
        if (token_.kind != DialogTokenKind::Name) Fail(u"expected a property or \"end\" in a collection item");
        item.properties.push_back(ParseProperty(depth));
      }
      Next();
      items.push_back(std::move(item));
    }
    Next();
    return FormValue::CollectionOf(std::move(items));
  }

  int32_t Ordinal(TextView what) {
    const DialogToken token = Expect(DialogTokenKind::Integer, what);
    // The writer carries child positions and orders only as 8, 16 or 32-bit integers, so wider
    // values are refused here.
    if (token.integer < std::numeric_limits<int32_t>::min() || token.integer > std::numeric_limits<int32_t>::max()) {
      FailAt(token, Text(what) + u" must fit 32 bits");
    }
    return static_cast<int32_t>(token.integer);
  }

  // A name as the stream stores it: at most 255 bytes of UTF-8, dotted only
  // where dotted names belong (properties and identifier values).
  Text CheckedName(const DialogToken& token, bool dotted) {
    // The dotted flag selects which identifier rule applies.
    if (dotted ? !IsDottedFormIdentifier(token.text) : !IsFormIdentifier(token.text)) {
      FailAt(token, u"\"" + token.text + u"\" is not a valid name here");
    }
    // The limit counts UTF-8 bytes, as the stream stores names, not characters.
    if (TextToUtf8(token.text).size() > kMaxNameBytes) FailAt(token, u"a name is longer than 255 bytes");
    return token.text;
  }

  // Returns the token it matched and moves past it.
  DialogToken Expect(DialogTokenKind kind, TextView what) {
    if (token_.kind != kind) Fail(u"expected " + Text(what));
    DialogToken token = token_;
    Next();
    return token;
  }

  void ExpectSymbol(char16_t symbol) {
    if (!IsSymbol(symbol)) Fail(u"expected \"" + Text(1, symbol) + u"\"");
    Next();
  }

  bool IsSymbol(char16_t symbol) const { return token_.kind == DialogTokenKind::Symbol && token_.symbol == symbol; }
  void Next() { token_ = lexer_.Next(); }

  // Only objects, lists and collections add depth; the root object is depth 1.
  void CheckDepth(int depth) const {
    if (depth > kMaxFormNesting) {
      Fail(u"objects and values are nested more than " + IntToText(kMaxFormNesting) + u" deep");
    }
  }
  // The count covers the whole parse, not one object.
  void Count() {
    if (++elements_ > kMaxFormElements) {
      Fail(u"the dialog holds more than " + IntToText(static_cast<int64_t>(kMaxFormElements)) +
           u" objects and values");
    }
  }

  // Faults are reported at the current lookahead token.
  [[noreturn]] void Fail(Text message) const { FailAt(token_, std::move(message)); }
  [[noreturn]] static void FailAt(const DialogToken& token, Text message) {
    throw DialogTextError{token.line, token.column, std::move(message)};
  }

  DialogTextLexer lexer_;
  DialogToken token_;
  size_t elements_ = 0;
};

}  // namespace

FormObject ParseDialogText(TextView source) { return DialogTextParser(source).Parse(); }

}  // namespace quorvex::builder
