/*
 * Brings a form tree to the shape the text parser would build from it. Canonicaliser walks
 * objects, properties, lists and collection items recursively and rebuilds each value: integers,
 * child positions and collection orders get their narrowest width, strings go through
 * CanonicalString, a Double becomes an Extended, and True/False/nil identifiers become their
 * values. ANSI strings are decoded through the AnsiDecoder given to CanonicalDialogTree, which the
 * class holds for the whole walk. IntegerWidthFor and CanonicalInteger are shared with the parser,
 * so both sides choose the same width for the same number.
 */
#include "qvxbuild/core/dialog_canonical.h"

#include <limits>

#include "qvxbuild/core/float_text.h"

namespace quorvex::builder {
namespace {

// Reads count bytes with the last one most significant; {0x01, 0x02} gives 0x0201.
uint64_t LittleEndian(const uint8_t* bytes, size_t count) {
  uint64_t value = 0;
  for (size_t i = count; i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

class Canonicaliser {
 public:
  explicit Canonicaliser(AnsiDecoder decodeAnsi) : decodeAnsi_(decodeAnsi) {}

  FormObject Object(const FormObject& source) const {
    FormObject object;
    object.className = source.className;
    object.name = source.name;
    // Inherited takes precedence over inline, and only these two flags (plus the child position
    // below) survive, since the text form can say nothing else.
    object.filerFlags = source.IsInherited() ? kFormInherited : source.IsInline() ? kFormInline : 0;
    if (source.HasChildPosition()) {
      object.filerFlags |= kFormChildPosition;
      object.childPosition = source.childPosition;
      // The stored width is not kept: it is recomputed from the value, as the parser does for
      // "[n]".
      object.childPositionType = IntegerWidthFor(source.childPosition);
    }
    object.properties = Properties(source.properties);
    for (const FormObject& child : source.children) object.children.push_back(Object(child));
    return object;
  }

 private:
  std::vector<FormProperty> Properties(const std::vector<FormProperty>& source) const {
    std::vector<FormProperty> properties;
    for (const FormProperty& property : source) properties.push_back({property.name, Value(property.value)});
    return properties;
  }

  FormValue Value(const FormValue& source) const {
    // Integers of any width and strings of any encoding are handled before the switch, so the
    // cases below only see the remaining types.
    if (source.IsInteger()) return CanonicalInteger(source.integer);
    if (source.IsString()) return CanonicalString(source.StringText(decodeAnsi_));
    switch (source.type) {
      case FormValueType::Double: {
        // The eight stored bytes are taken as the double's bit pattern and widened to the 10-byte
        // Extended that the parser produces for an unsuffixed number.
        const ExtendedBytes extended = ExtendedFromDouble(LittleEndian(source.floatBytes.data(), 8));
        return FormValue::Float(FormValueType::Extended, extended.data());
      }
      case FormValueType::Ident:
        // The parser reads these words as values, never as identifiers, so an identifier spelled
        // this way would come back from the text as a boolean or nil.
        if (EqualsIgnoreCase(source.text, u"True")) return FormValue::Boolean(true);
        if (EqualsIgnoreCase(source.text, u"False")) return FormValue::Boolean(false);
        if (EqualsIgnoreCase(source.text, u"nil")) return FormValue::NilValue();
        return source;
      case FormValueType::List: {
        std::vector<FormValue> items;
        for (const FormValue& item : source.list) items.push_back(Value(item));
        return FormValue::ListOf(std::move(items));
      }
      case FormValueType::Collection: {
        std::vector<FormCollectionItem> items;
        for (const FormCollectionItem& sourceItem : source.collection) {
          FormCollectionItem item;
          // An item without an order keeps the defaults of a fresh FormCollectionItem.
          if (sourceItem.HasOrder()) {
            item.order = sourceItem.order;
            item.orderType = IntegerWidthFor(sourceItem.order);
          }
          item.properties = Properties(sourceItem.properties);
          items.push_back(std::move(item));
        }
        return FormValue::CollectionOf(std::move(items));
      }
      // All other types, sets and binary data among them, pass through with their bytes and type
      // unchanged.
      default:
        return source;
    }
  }

  AnsiDecoder decodeAnsi_;
};

}  // namespace

FormValueType IntegerWidthFor(int64_t value) {
  // The ranges are checked from narrowest to widest: 100 gives Int8, 200 gives Int16, 40000 gives
  // Int32.
  if (value >= std::numeric_limits<int8_t>::min() && value <= std::numeric_limits<int8_t>::max()) {
    return FormValueType::Int8;
  }
  if (value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max()) {
    return FormValueType::Int16;
  }
  if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
    return FormValueType::Int32;
  }
  return FormValueType::Int64;
}

FormValue CanonicalInteger(int64_t value) { return FormValue::Integer(IntegerWidthFor(value), value); }

FormValue CanonicalString(const Text& text) {
  std::string ascii;
  for (const char16_t unit : text) {
    // A single unit of 0x80 or above makes the whole text a WString; the ASCII built so far is
    // discarded.
    if (unit >= 0x80) return FormValue::Wide(text);
    ascii += static_cast<char>(unit);
  }
  // Empty text gives a String of no bytes; 300 ASCII characters give an LString.
  const FormValueType type = ascii.size() <= 255 ? FormValueType::String : FormValueType::LString;
  return FormValue::Bytes(type, std::move(ascii));
}

FormObject CanonicalDialogTree(const FormObject& root, AnsiDecoder decodeAnsi) {
  return Canonicaliser(decodeAnsi).Object(root);
}

}  // namespace quorvex::builder
