// The object tree of a dialog definition: the form and every control on it,
// each with its class, its name, its properties in stream order and its
// children. The reader of form streams builds it, the wizard pages are made
// from it, and the setup builder compiles the text form of a definition into
// it and writes it out again.
//
// Values keep the type tag they were streamed with (an 8-bit integer stays
// an 8-bit integer, a long ANSI string stays one), so writing a tree out
// gives back the stream it was read from (short of what carries nothing: a
// filer-flags byte without flags, and bytes after the form).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace quorvex {

// The type tag in front of every value of a form stream; the numbers are the
// stream's own.
enum class FormValueType : uint8_t {
  Null = 0,         // ends a list, a set name list, a collection or an item
  List = 1,         // values up to Null
  Int8 = 2,
  Int16 = 3,
  Int32 = 4,
  Extended = 5,     // 80-bit floating point
  String = 6,       // ANSI, at most 255 bytes
  Ident = 7,        // an identifier, possibly dotted: clBtnFace, bsDialog, Form1.Button1Click
  False = 8,
  True = 9,
  Binary = 10,      // raw bytes: pictures, image lists, tree data
  Set = 11,         // element names
  LString = 12,     // ANSI, any length
  Nil = 13,
  Collection = 14,  // items, each a property list with an optional order value
  Single = 15,      // 32-bit floating point
  Currency = 16,    // 64-bit integer of ten-thousandths
  Date = 17,        // 64-bit floating point, days since 1899-12-30
  WString = 18,     // UTF-16
  Int64 = 19,
  Utf8String = 20,  // UTF-8
  Double = 21,      // 64-bit floating point
};

// The name of a type tag, for messages ("Int8", "WString"), or "" for a
// number that is not a tag.
std::string_view FormValueTypeName(FormValueType type);
bool IsKnownFormValueType(uint8_t tag);

// Turns the bytes of an ANSI string into text. The engine decodes with the
// system's ANSI code page, as the form's own streaming always did; tools and
// tests choose their own.
using AnsiDecoder = Text (*)(std::string_view bytes);

struct FormProperty;
struct FormCollectionItem;

// One value. Which members carry it depends on the type:
//   Int8, Int16, Int32, Int64   integer
//   Currency                    integer (the amount times 10000)
//   Extended, Single, Double, Date
//                               floatBytes: the stream's little-endian bytes
//                               (10, 4, 8 and 8 of them; the rest are zero)
//   String, LString, Utf8String bytes, as streamed (ANSI or UTF-8)
//   Binary                      bytes
//   WString, Ident              text
//   Set                         setElements
//   List                        list
//   Collection                  collection
//   False, True, Nil            nothing
struct FormValue {
  FormValueType type = FormValueType::Nil;
  int64_t integer = 0;
  std::array<uint8_t, 10> floatBytes{};
  std::string bytes;
  Text text;
  std::vector<Text> setElements;
  std::vector<FormValue> list;
  std::vector<FormCollectionItem> collection;

  bool operator==(const FormValue&) const;

  bool IsInteger() const;   // Int8, Int16, Int32, Int64
  bool IsFloat() const;     // Extended, Single, Double, Date, Currency
  bool IsString() const;    // String, LString, WString, Utf8String
  bool IsBoolean() const { return type == FormValueType::False || type == FormValueType::True; }

  // A float's value as a double (Currency divided by 10000); 0 for other types.
  double FloatValue() const;
  // A string's text: ANSI bytes through decodeAnsi, UTF-8 decoded (malformed
  // sequences become U+FFFD), UTF-16 as it is. "" for other types.
  Text StringText(AnsiDecoder decodeAnsi) const;

  // Values of each type, for building trees.
  static FormValue Integer(FormValueType width, int64_t value);
  static FormValue Float(FormValueType type, const uint8_t* littleEndianBytes);
  static FormValue Currency(int64_t tenThousandths);
  static FormValue Bytes(FormValueType type, std::string bytes);  // String, LString, Utf8String, Binary
  static FormValue Wide(Text text);
  static FormValue Identifier(Text name);
  static FormValue Boolean(bool value);
  static FormValue NilValue();
  static FormValue SetOf(std::vector<Text> elements);
  static FormValue ListOf(std::vector<FormValue> items);
  static FormValue CollectionOf(std::vector<FormCollectionItem> items);
};

struct FormProperty {
  Text name;  // possibly dotted: "Font.Height", "Picture.Data", "Items.Strings"
  FormValue value;

  bool operator==(const FormProperty&) const = default;
};

struct FormCollectionItem {
  // The item's order value, streamed as Int8, Int16 or Int32 in front of it;
  // orderType is Null when the item has none.
  FormValueType orderType = FormValueType::Null;
  int32_t order = 0;
  std::vector<FormProperty> properties;

  bool HasOrder() const { return orderType != FormValueType::Null; }
  bool operator==(const FormCollectionItem&) const = default;
};

// The filer flags streamed in front of an object.
enum FormFilerFlag : uint8_t {
  kFormInherited = 1,  // the object comes from the ancestor form: "inherited"
  kFormChildPosition = 2,  // the object is at childPosition among its siblings
  kFormInline = 4,     // an embedded frame: "inline"
};

struct FormObject {
  Text className;  // "TLabel", "TForm1"
  Text name;       // "Label1"; "" for an object without a name
  uint8_t filerFlags = 0;  // FormFilerFlag bits (a stream may set others; they are kept)
  // With kFormChildPosition: the position and the integer type it was
  // streamed with (Int8, Int16 or Int32).
  FormValueType childPositionType = FormValueType::Null;
  int32_t childPosition = 0;
  std::vector<FormProperty> properties;  // in stream order
  std::vector<FormObject> children;      // in stream order

  bool operator==(const FormObject&) const;

  bool IsInherited() const { return (filerFlags & kFormInherited) != 0; }
  bool IsInline() const { return (filerFlags & kFormInline) != 0; }
  bool HasChildPosition() const { return (filerFlags & kFormChildPosition) != 0; }

  // The value of the property of that name (compared without regard to
  // case), or nullptr. A dotted name is one property: "Font.Height".
  const FormValue* FindProperty(TextView propertyName) const;
  // The direct child of that name (without regard to case), or nullptr.
  const FormObject* FindChild(TextView childName) const;
  // The object of that name anywhere below this one (depth first, in
  // stream order), or nullptr.
  const FormObject* FindDescendant(TextView objectName) const;
};

// Every object below root, depth first in stream order: the order in which
// the form creates (and owns) its controls. root itself is not visited.
void ForEachDescendant(const FormObject& root, const std::function<void(const FormObject&)>& visit);

// The value of an Extended as a double (rounded; infinities and NaN kept).
double ExtendedToDouble(const std::array<uint8_t, 10>& littleEndianBytes);

// Names in a form stream: an identifier is a letter, "_" or any non-ASCII
// character, followed by those or digits; a dotted name is identifiers
// joined by ".". Unpaired surrogates are not allowed.
bool IsFormIdentifier(TextView name);
bool IsDottedFormIdentifier(TextView name);
// The words that open and close objects in the text form; a property whose
// name starts with one of them could not be written there.
bool IsFormTextKeyword(TextView word);

}  // namespace quorvex
