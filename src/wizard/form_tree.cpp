/*
 * Implements the form tree's value and object types. It provides factories that fill only the
 * member each value type uses, member-by-member equality, typed accessors, name lookups over the
 * object tree, conversion of 80-bit Extended bytes to double, and the identifier rules the stream
 * reader applies to names. Floats stay as little-endian byte arrays and become numbers only in
 * FloatValue, so the stored bytes are exactly the streamed ones. Lookups compare names without
 * regard to case and return pointers into the tree's vectors. Those pointers stay valid only while
 * the vectors are not changed.
 */
#include "wizard/form_tree.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace quorvex {
namespace {

// The array is indexed by FormValueType's numeric value, so its order must match the enumeration,
// from Null at 0 to Double at 21. Its size also sets which tags IsKnownFormValueType accepts.
constexpr std::string_view kTypeNames[] = {
    "Null",   "List",  "Int8", "Int16",   "Int32",      "Extended", "String",   "Ident",
    "False",  "True",  "Binary", "Set",   "LString",    "Nil",      "Collection", "Single",
    "Currency", "Date", "WString", "Int64", "Utf8String", "Double",
};

uint64_t LittleEndian(const uint8_t* bytes, size_t count) {
  uint64_t value = 0;
  // Bytes are combined from the last one down, so the first byte ends up least significant; for
  // example, bytes 34 12 give 0x1234.
  for (size_t i = count; i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

// Every unit from 0x80 up counts as a letter, surrogates included. IsFormIdentifier checks
// surrogate pairing separately.
bool IsIdentifierStart(char16_t unit) { return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') || unit == u'_' || unit >= 0x80; }
bool IsIdentifierPart(char16_t unit) { return IsIdentifierStart(unit) || (unit >= u'0' && unit <= u'9'); }

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string_view FormValueTypeName(FormValueType type) {
  const auto index = static_cast<size_t>(type);
  // A value outside the table gives an empty view.
  return index < std::size(kTypeNames) ? kTypeNames[index] : std::string_view();
}

bool IsKnownFormValueType(uint8_t tag) { return tag < std::size(kTypeNames); }

// Written out rather than defaulted: the recursion through the vectors of
// values crashes some compilers' defaulted comparisons.
bool FormValue::operator==(const FormValue& other) const {
  // Every member is compared, including those the type does not use. The factories leave unused
  // members at their defaults, so equal values compare equal.
  return type == other.type && integer == other.integer && floatBytes == other.floatBytes && bytes == other.bytes &&
         text == other.text && setElements == other.setElements && list == other.list &&
         collection == other.collection;
}

bool FormObject::operator==(const FormObject& other) const {
  return className == other.className && name == other.name && filerFlags == other.filerFlags &&
         childPositionType == other.childPositionType && childPosition == other.childPosition &&
         properties == other.properties && children == other.children;
}

bool FormValue::IsInteger() const {
  return type == FormValueType::Int8 || type == FormValueType::Int16 || type == FormValueType::Int32 ||
         type == FormValueType::Int64;
}

bool FormValue::IsFloat() const {
  return type == FormValueType::Extended || type == FormValueType::Single || type == FormValueType::Double ||
         type == FormValueType::Date || type == FormValueType::Currency;
}

bool FormValue::IsString() const {
  return type == FormValueType::String || type == FormValueType::LString || type == FormValueType::WString ||
         type == FormValueType::Utf8String;
}

double FormValue::FloatValue() const {
  switch (type) {
    case FormValueType::Extended:
      return ExtendedToDouble(floatBytes);
    case FormValueType::Single: {
      // Only the first four bytes hold a Single. Its bits are copied into a float with memcpy
      // rather than reinterpreted through a pointer.
      const auto bits = static_cast<uint32_t>(LittleEndian(floatBytes.data(), 4));
      float value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    case FormValueType::Double:
    case FormValueType::Date: {
      const uint64_t bits = LittleEndian(floatBytes.data(), 8);
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    case FormValueType::Currency:
      // For example, an integer of 15000 gives 1.5.
      return static_cast<double>(integer) / 10000.0;
    default:
      return 0;
  }
}

Text FormValue::StringText(AnsiDecoder decodeAnsi) const {
  switch (type) {
    case FormValueType::String:
    case FormValueType::LString:
      // ANSI bytes are decoded by the caller's decoder, because the code page is chosen outside
      // this type.
      return decodeAnsi(bytes);
    case FormValueType::Utf8String:
      return Utf8ToText(bytes);
    case FormValueType::WString:
      return text;
    default:
      return Text();
  }
}

FormValue FormValue::Integer(FormValueType width, int64_t value) {
  FormValue result;
  result.type = width;
  result.integer = value;
  return result;
}

FormValue FormValue::Float(FormValueType type, const uint8_t* littleEndianBytes) {
  FormValue result;
  result.type = type;
  // Extended uses 10 bytes, Single 4, and Double and Date 8. The rest of floatBytes stays zero, so
  // equal floats compare equal.
  const size_t count = type == FormValueType::Extended ? 10 : type == FormValueType::Single ? 4 : 8;
  std::memcpy(result.floatBytes.data(), littleEndianBytes, count);
  return result;
}

FormValue FormValue::Currency(int64_t tenThousandths) {
  return Integer(FormValueType::Currency, tenThousandths);
}

FormValue FormValue::Bytes(FormValueType type, std::string bytes) {
  FormValue result;
  result.type = type;
  result.bytes = std::move(bytes);
  return result;
}

FormValue FormValue::Wide(Text text) {
  FormValue result;
  result.type = FormValueType::WString;
  result.text = std::move(text);
  return result;
}

FormValue FormValue::Identifier(Text name) {
  FormValue result;
  result.type = FormValueType::Ident;
  result.text = std::move(name);
  return result;
}

FormValue FormValue::Boolean(bool value) {
  FormValue result;
  result.type = value ? FormValueType::True : FormValueType::False;
  return result;
}

// A default FormValue already has type Nil and empty members.
FormValue FormValue::NilValue() { return FormValue(); }

FormValue FormValue::SetOf(std::vector<Text> elements) {
  FormValue result;
  result.type = FormValueType::Set;
  result.setElements = std::move(elements);
  return result;
}

FormValue FormValue::ListOf(std::vector<FormValue> items) {
  FormValue result;
  result.type = FormValueType::List;
  result.list = std::move(items);
  return result;
}

FormValue FormValue::CollectionOf(std::vector<FormCollectionItem> items) {
  FormValue result;
  result.type = FormValueType::Collection;
  result.collection = std::move(items);
  return result;
}

const FormValue* FormObject::FindProperty(TextView propertyName) const {
  for (const FormProperty& property : properties) {
    // When names repeat, the first match in stream order wins.
    if (EqualsIgnoreCase(property.name, propertyName)) return &property.value;
  }
  return nullptr;
}

const FormObject* FormObject::FindChild(TextView childName) const {
  for (const FormObject& child : children) {
    if (EqualsIgnoreCase(child.name, childName)) return &child;
  }
  return nullptr;
}

const FormObject* FormObject::FindDescendant(TextView objectName) const {
  for (const FormObject& child : children) {
    if (EqualsIgnoreCase(child.name, objectName)) return &child;
    // Each child's subtree is searched before the next sibling, so a match under the first child
    // is found before a match in the second child.
    if (const FormObject* found = child.FindDescendant(objectName)) return found;
  }
  return nullptr;
}

// Traversal is pre-order: each object is visited before its own children.
void ForEachDescendant(const FormObject& root, const std::function<void(const FormObject&)>& visit) {
  for (const FormObject& child : root.children) {
    visit(child);
    ForEachDescendant(child, visit);
  }
}

// An Extended holds 8 bytes of mantissa with an explicit integer bit at bit 63, followed by 2
// bytes with the sign in the top bit and a 15-bit exponent biased by 16383. For example, 1.0 has
// mantissa 0x8000000000000000 and exponent 0x3FFF, which gives 2^63 * 2^(16383 - 16383 - 63) = 1.
double ExtendedToDouble(const std::array<uint8_t, 10>& littleEndianBytes) {
  const uint64_t mantissa = LittleEndian(littleEndianBytes.data(), 8);
  const auto signAndExponent = static_cast<uint16_t>(LittleEndian(littleEndianBytes.data() + 8, 2));
  const bool negative = (signAndExponent & 0x8000) != 0;
  const int exponent = signAndExponent & 0x7FFF;
  double magnitude;
  // Shifting left by one drops the integer bit, so only the 63 fraction bits decide between
  // infinity and NaN.
  if (exponent == 0x7FFF) {
    // The integer bit is ignored here, as the floating-point unit does.
    magnitude = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::quiet_NaN();
  } else {
    // The integer bit is explicit: value = mantissa * 2^(exponent - 16383 - 63),
    // with exponent 0 standing for 1 in denormals.
    const int power = (exponent == 0 ? 1 : exponent) - 16383 - 63;
    // ldexp rounds to the nearest double. A value too small underflows towards zero, and one too
    // large becomes infinity.
    magnitude = std::ldexp(static_cast<double>(mantissa), power);
  }
  return negative ? -magnitude : magnitude;
}

bool IsFormIdentifier(TextView name) {
  // An empty name fails. The first unit must be a letter, an underscore or a non-ASCII unit;
  // digits are allowed only after it.
  if (name.empty() || !IsIdentifierStart(name[0])) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t unit = name[i];
    // A high surrogate must be followed by a low one, and the pair is consumed together. A lone
    // low surrogate fails.
    if (IsHighSurrogate(unit)) {
      if (i + 1 >= name.size() || !IsLowSurrogate(name[i + 1])) return false;
      ++i;
    } else if (IsLowSurrogate(unit) || !IsIdentifierPart(unit)) {
      return false;
    }
  }
  return true;
}

bool IsDottedFormIdentifier(TextView name) {
  size_t start = 0;
  for (;;) {
    const size_t dot = name.find(u'.', start);
    // Every dot-separated part must be an identifier, so empty parts fail: "Font..Height",
    // ".Height" and "Font." are all refused.
    if (!IsFormIdentifier(name.substr(start, dot == TextView::npos ? TextView::npos : dot - start))) return false;
    if (dot == TextView::npos) return true;
    start = dot + 1;
  }
}

bool IsFormTextKeyword(TextView word) {
  // The comparison ignores case, so "END" and "Object" are reserved as well.
  return EqualsIgnoreCase(word, u"object") || EqualsIgnoreCase(word, u"inherited") ||
         EqualsIgnoreCase(word, u"inline") || EqualsIgnoreCase(word, u"end");
}

}  // namespace quorvex
