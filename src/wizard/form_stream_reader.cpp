/*
 * Parses a binary form stream into a FormObject tree by recursive descent. Read checks the
 * four-byte signature, then ReadObject reads the root's optional filer-flags prefix, its class and
 * object names, its property list and its child list, recursing for each child. ReadProperty and
 * ReadValue dispatch on each value's one-byte type tag, and ReadList, ReadCollection, ReadSet and
 * ReadWideString handle the composite kinds. Every read goes through one FormByteCursor, which
 * throws FormByteFault with an offset; Read then adds the path held in frames_ to the fault.
 * Nesting depth and a running element count are checked as parsing goes, so an oversized or
 * corrupt stream ends in a fault.
 */
#include "wizard/form_stream_reader.h"

#include <algorithm>
#include <string>

#include "wizard/form_byte_cursor.h"

namespace quorvex {
namespace {

constexpr std::string_view kFormSignature = "TPF0";
// This zero byte is the value of FormValueType::Null. It closes property lists, child lists,
// lists, collections and collection items, and as a zero length byte it also ends a set.
constexpr uint8_t kEndOfList = 0;
// A first byte with all four high bits set is the filer-flags prefix of an
// object; its low four bits are the flags.
constexpr uint8_t kPrefixMarker = 0xF0;

// The bytes of a name or tag for a message: printable ASCII as it is,
// everything else as \xNN.
std::string Printable(std::string_view bytes) {
  // Hex digits for the \xNN escapes. A backslash is escaped too, so every backslash in the result
  // begins an escape; for example, bytes 'A' and 0x07 give "A\x07".
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text += c;
    } else {
      text += "\\x";
      text += kDigits[byte >> 4];
      text += kDigits[byte & 0xF];
    }
  }
  return text;
}

// One reader parses one stream. All read methods share three members: the cursor, which only moves
// forward; frames_, the path of objects, properties and collection items currently open; and
// elements_, the running total checked by Count. None of them is ever reset.
class FormStreamReader {
 public:
  explicit FormStreamReader(std::string_view stream) : cursor_(stream) {}

  FormObject Read() {
    try {
      const std::string_view signature =
          cursor_.ReadBytes(std::min(kFormSignature.size(), cursor_.Remaining()), "the signature");
      if (signature != kFormSignature) {
        // Offset 0 is reported because the signature is the first thing in the stream, wherever
        // the cursor stands after reading it.
        FormByteCursor::FailAt(0, "wrong signature: a form stream starts with \"TPF0\", not \"" +
                                      Printable(signature) + "\"");
      }
      // The root is read at depth 1. Only the root is read, and any bytes after the end of its
      // child list stay unread.
      return ReadObject(1);
    } catch (FormByteFault& fault) {
      // frames_ still describes where the fault happened: frames are only
      // removed on the way out of a part that was read completely.
      fault.context = Context();
      // This rethrows the same fault object, now carrying a context such as "object Form1 > object
      // Panel1 > property Caption".
      throw;
    }
  }

 private:
  // The object is read in stream order: prefix, class name, object name, properties up to a zero
  // byte, then children up to a zero byte.
  FormObject ReadObject(int depth) {
    CheckDepth(depth);
    Count();
    FormObject object;
    ReadPrefix(object);
    // Each name's start is saved before it is read, so a name fault points at its length byte.
    const size_t classStart = cursor_.Position();
    object.className = ReadShortText("a class name");
    if (!IsFormIdentifier(object.className)) NotAName(classStart, "class name", object.className);
    const size_t nameStart = cursor_.Position();
    object.name = ReadShortText("an object name");
    // An empty object name is accepted for an unnamed object, but the class name must always be a
    // valid identifier.
    if (!object.name.empty() && !IsFormIdentifier(object.name)) NotAName(nameStart, "object name", object.name);
    // The frame is pushed only after both names are read, so a fault inside a name is reported
    // under the parent's path. Unnamed objects are labelled by their class.
    frames_.push_back("object " + TextToUtf8(object.name.empty() ? object.className : object.name));

    // Peeking leaves the zero terminator to be consumed by the ReadByte that follows the loop.
    while (cursor_.PeekByte("the property list of an object") != kEndOfList) {
      object.properties.push_back(ReadProperty(depth));
    }
    cursor_.ReadByte("the end of a property list");
    while (cursor_.PeekByte("the child list of an object") != kEndOfList) {
      // Children are read one level deeper than their parent.
      object.children.push_back(ReadObject(depth + 1));
    }
    cursor_.ReadByte("the end of a child list");
    frames_.pop_back();
    return object;
  }

  void ReadPrefix(FormObject& object) {
    const uint8_t first = cursor_.PeekByte("an object");
    // Only a byte whose top four bits are all set is a prefix. Any other byte is left for
    // ReadShortText as the class name's length. For example, 0xF2 gives flags 2, child position,
    // so an ordinal follows.
    if ((first & kPrefixMarker) != kPrefixMarker) return;
    cursor_.ReadByte("an object's filer flags");
    object.filerFlags = first & 0x0F;
    if (object.HasChildPosition()) {
      // The streamed integer width is kept in childPositionType next to the value.
      object.childPosition = ReadOrdinal("the object's child position", object.childPositionType);
    }
  }

  // The integers streamed ahead of an object or a collection item: Int8,
  // Int16 or Int32 only.
  int32_t ReadOrdinal(std::string_view what, FormValueType& type) {
    const size_t start = cursor_.Position();
    const uint8_t tag = cursor_.ReadByte(what);
    // The tag is written to the caller's type field before it is checked.
    type = static_cast<FormValueType>(tag);
    switch (type) {
      case FormValueType::Int8:
        // Each width is sign-extended through its own signed type: an Int8 byte of 0xFF gives -1,
        // and so does an Int16 of 0xFFFF.
        return static_cast<int8_t>(cursor_.ReadByte(what));
      case FormValueType::Int16:
        return static_cast<int16_t>(cursor_.ReadUInt16(what));
      case FormValueType::Int32:
        return static_cast<int32_t>(cursor_.ReadUInt32(what));
      default:
        FormByteCursor::FailAt(start, std::string(what) + " is not an 8, 16 or 32-bit integer (value type " +
                                          std::to_string(tag) + ")");
    }
  }

  FormProperty ReadProperty(int depth) {
    Count();
    FormProperty property;
    const size_t start = cursor_.Position();
    property.name = ReadShortText("a property name");
    if (!IsDottedFormIdentifier(property.name)) NotAName(start, "property name", property.name);
    // Only the part before the first dot is checked against the reserved words. "End.X" is
    // refused, while "Font.End" is accepted. A name without a dot is checked whole, because
    // substr(0, npos) returns all of it.
    if (IsFormTextKeyword(property.name.substr(0, property.name.find(u'.')))) {
      FormByteCursor::FailAt(start, "the property name \"" + TextToUtf8(property.name) + "\" is a reserved word");
    }
    frames_.push_back("property " + TextToUtf8(property.name));
    property.value = ReadValue(depth);
    frames_.pop_back();
    return property;
  }

  // Each value counts as one element. Lists and collections go one level deeper because they hold
  // further values or properties.
  FormValue ReadValue(int depth) {
    Count();
    const size_t start = cursor_.Position();
    const uint8_t tag = cursor_.ReadByte("a value");
    const auto type = static_cast<FormValueType>(tag);
    switch (type) {
      case FormValueType::Null:
        // A zero tag is the list terminator, so meeting it where a value should start means the
        // property has no value.
        FormByteCursor::FailAt(start, "a list ends where a value belongs");
      case FormValueType::List:
        return ReadList(depth + 1);
      case FormValueType::Int8:
        return FormValue::Integer(type, static_cast<int8_t>(cursor_.ReadByte("an 8-bit integer")));
      case FormValueType::Int16:
        return FormValue::Integer(type, static_cast<int16_t>(cursor_.ReadUInt16("a 16-bit integer")));
      case FormValueType::Int32:
        return FormValue::Integer(type, static_cast<int32_t>(cursor_.ReadUInt32("a 32-bit integer")));
      case FormValueType::Int64:
        return FormValue::Integer(type, static_cast<int64_t>(cursor_.ReadUInt64("a 64-bit integer")));
      case FormValueType::Extended:
        // Float payloads are kept as raw bytes: 10 for Extended, 4 for Single, and 8 for Double
        // and Date. FormValue::Float derives its byte count from the type, so these sizes must
        // match it.
        return ReadFloat(type, 10, "an extended float");
      case FormValueType::Single:
        return ReadFloat(type, 4, "a single float");
      case FormValueType::Double:
        return ReadFloat(type, 8, "a double float");
      case FormValueType::Date:
        return ReadFloat(type, 8, "a date");
      case FormValueType::Currency:
        // The raw 64-bit amount is kept as it is; for example, 15000 stands for 1.5.
        return FormValue::Currency(static_cast<int64_t>(cursor_.ReadUInt64("a currency amount")));
      case FormValueType::String: {
        // A one-byte length limits a short string to 255 bytes. Its bytes are stored undecoded.
        const uint8_t length = cursor_.ReadByte("a short string's length");
        return FormValue::Bytes(type, std::string(cursor_.ReadBytes(length, "a short string")));
      }
      case FormValueType::LString:
      case FormValueType::Utf8String:
      case FormValueType::Binary: {
        // LString, Utf8String and Binary share a four-byte length, and their bytes are stored
        // undecoded. Utf8String is decoded only later, by StringText.
        const std::string_view what = type == FormValueType::Binary ? "binary data" : "a long string";
        const uint32_t length = cursor_.ReadUInt32(what);
        return FormValue::Bytes(type, std::string(cursor_.ReadBytes(length, what)));
      }
      case FormValueType::WString:
        return ReadWideString();
      case FormValueType::Ident: {
        Text name = ReadShortText("an identifier");
        // The fault offset is the tag byte, one byte before the identifier's length byte.
        if (!IsDottedFormIdentifier(name)) NotAName(start, "identifier", name);
        return FormValue::Identifier(std::move(name));
      }
      case FormValueType::False:
      case FormValueType::True:
        return FormValue::Boolean(type == FormValueType::True);
      case FormValueType::Nil:
        return FormValue::NilValue();
      case FormValueType::Set:
        return ReadSet();
      case FormValueType::Collection:
        return ReadCollection(depth + 1);
    }
    // This line is reached only for a tag outside the enumeration, because every listed case
    // returns or fails.
    FormByteCursor::FailAt(start, "unknown value type " + std::to_string(tag));
  }

  FormValue ReadList(int depth) {
    // The depth passed in already counts this list. Its items are read at the same depth, and a
    // nested List tag adds one more level in ReadValue.
    CheckDepth(depth);
    std::vector<FormValue> items;
    while (cursor_.PeekByte("a list") != kEndOfList) items.push_back(ReadValue(depth));
    cursor_.ReadByte("the end of a list");
    return FormValue::ListOf(std::move(items));
  }

  FormValue ReadFloat(FormValueType type, size_t size, std::string_view what) {
    const std::string_view bytes = cursor_.ReadBytes(size, what);
    return FormValue::Float(type, reinterpret_cast<const uint8_t*>(bytes.data()));
  }

  FormValue ReadWideString() {
    const uint32_t units = cursor_.ReadUInt32("a wide string's length");
    // The length counts two-byte UTF-16 units, so it is checked against the remaining bytes before
    // reserve. A length of 0xFFFFFFFF with 10 bytes left fails here instead of reserving memory.
    if (units > cursor_.Remaining() / 2) {
      cursor_.Fail("the data ends inside a wide string (" + std::to_string(units) + " characters needed, " +
                   std::to_string(cursor_.Remaining()) + " bytes left)");
    }
    Text text;
    text.reserve(units);
    for (uint32_t i = 0; i < units; ++i) text += static_cast<char16_t>(cursor_.ReadUInt16("a wide string"));
    return FormValue::Wide(std::move(text));
  }

  FormValue ReadSet() {
    std::vector<Text> elements;
    for (;;) {
      const size_t start = cursor_.Position();
      Text element = ReadShortText("a set element");
      // A set is a run of names ended by a zero length byte. For example, length 6, "akLeft", then
      // 0 gives one element. The terminator is not counted as an element.
      if (element.empty()) return FormValue::SetOf(std::move(elements));
      if (!IsFormIdentifier(element)) NotAName(start, "set element", element);
      Count();
      elements.push_back(std::move(element));
    }
  }

  FormValue ReadCollection(int depth) {
    CheckDepth(depth);
    std::vector<FormCollectionItem> items;
    while (cursor_.PeekByte("a collection") != kEndOfList) {
      Count();
      FormCollectionItem item;
      // Items are labelled by their index, for example "item 0", "item 1".
      frames_.push_back("item " + std::to_string(items.size()));
      const uint8_t next = cursor_.PeekByte("a collection item");
      // An order value is optional. It is read only when the next byte is an Int8, Int16 or Int32
      // tag; otherwise orderType stays Null.
      if (next == static_cast<uint8_t>(FormValueType::Int8) || next == static_cast<uint8_t>(FormValueType::Int16) ||
          next == static_cast<uint8_t>(FormValueType::Int32)) {
        item.order = ReadOrdinal("a collection item's order", item.orderType);
      }
      const size_t start = cursor_.Position();
      const uint8_t tag = cursor_.ReadByte("a collection item");
      // After the optional order value, an item must open with a List tag and then hold properties
      // up to a zero byte.
      if (tag != static_cast<uint8_t>(FormValueType::List)) {
        FormByteCursor::FailAt(start, "a collection item does not start with a property list (value type " +
                                          std::to_string(tag) + ")");
      }
      while (cursor_.PeekByte("a collection item") != kEndOfList) {
        // Item properties are read at the collection's depth, which already counts the collection.
        item.properties.push_back(ReadProperty(depth));
      }
      cursor_.ReadByte("the end of a collection item");
      frames_.pop_back();
      items.push_back(std::move(item));
    }
    cursor_.ReadByte("the end of a collection");
    return FormValue::CollectionOf(std::move(items));
  }

  // A name: a length byte and that many bytes of UTF-8.
  Text ReadShortText(std::string_view what) {
    const size_t start = cursor_.Position();
    const uint8_t length = cursor_.ReadByte(what);
    const std::string_view bytes = cursor_.ReadBytes(length, what);
    Text text = Utf8ToText(bytes);
    // The bytes are decoded and encoded again, and they must come back unchanged. Any byte
    // sequence that does not survive this round trip is refused as invalid UTF-8.
    if (TextToUtf8(text) != bytes) {
      FormByteCursor::FailAt(start, std::string(what) + " \"" + Printable(bytes) + "\" is not valid UTF-8");
    }
    return text;
  }

  [[noreturn]] static void NotAName(size_t start, std::string_view what, const Text& name) {
    // The name is escaped through Printable before it goes into the message.
    FormByteCursor::FailAt(start, "the " + std::string(what) + " \"" + Printable(TextToUtf8(name)) +
                                      "\" is not a valid name");
  }

  void CheckDepth(int depth) const {
    // The root is at depth 1, so 64 levels are accepted and the 65th fails.
    if (depth > kMaxFormNesting) {
      cursor_.Fail("objects and values are nested more than " + std::to_string(kMaxFormNesting) + " deep");
    }
  }

  void Count() {
    // The count is incremented first, so the element that takes the total past kMaxFormElements
    // fails and exactly that many are accepted.
    if (++elements_ > kMaxFormElements) {
      cursor_.Fail("the stream holds more than " + std::to_string(kMaxFormElements) + " objects and values");
    }
  }

  std::string Context() const {
    std::string context;
    // Frames are joined with " > ", with no separator before the first.
    for (const std::string& frame : frames_) context += (context.empty() ? "" : " > ") + frame;
    return context;
  }

  FormByteCursor cursor_;
  std::vector<std::string> frames_;
  size_t elements_ = 0;
};

}  // namespace

// Each call builds a fresh reader, so frames_ and elements_ start empty for every stream.
FormObject ReadFormStream(std::string_view stream) { return FormStreamReader(stream).Read(); }

}  // namespace quorvex
