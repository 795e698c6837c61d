/*
 * Serialises a form tree in two layers. StreamWriter appends to one buffer, starting with the
 * "TPF0" signature: each object is an optional flags/child-position prefix, class and object
 * names, properties, an end byte, its children, and a second end byte. Each value is written as
 * its own type tag followed by its payload. WriteDialogDefinition wraps that stream as the RCDATA
 * entry of a 32-bit resource file, after the empty entry that marks the format. Anything the
 * format cannot hold throws EEngineError through Refuse, so output is produced whole or not at
 * all.
 */
#include "qvxbuild/core/dialog_stream_writer.h"

#include <limits>

#include "engine/engine_error.h"

namespace quorvex::builder {
namespace {

constexpr std::string_view kFormSignature = "TPF0";
constexpr uint8_t kEndOfList = 0;
constexpr uint8_t kPrefixMarker = 0xF0;
constexpr size_t kMaxShortString = 255;
constexpr uint16_t kOrdinalMarker = 0xFFFF;
constexpr uint16_t kResourceTypeRcData = 10;
// Moveable, pure and discardable, as form resources have always been marked.
constexpr uint16_t kFormResourceMemoryFlags = 0x1030;

// All refusals share one message prefix, so the caller sees which tree element could not be
// written.
[[noreturn]] void Refuse(const std::string& what) {
  throw EEngineError("The dialog cannot be written as a form stream: " + what + ".");
}

class StreamWriter {
 public:
  std::string Write(const FormObject& root) {
    out_ += kFormSignature;
    WriteObject(root);
    // The buffer is moved out, so each StreamWriter writes a single tree.
    return std::move(out_);
  }

 private:
  void WriteObject(const FormObject& object) {
    // A class name of 240 bytes or more starts with a length byte the reader
    // would take for the flags prefix: such an object always carries the
    // prefix, with no flags set if it has none.
    const bool longClassName = TextToUtf8(object.className).size() >= kPrefixMarker;
    if (object.filerFlags != 0 || longClassName) {
      // The flags share one byte with the 0xF0 marker and only have its low four bits.
      if (object.filerFlags > 0x0F) Refuse("filer flags above 15");
      Byte(kPrefixMarker | object.filerFlags);
      // The position follows the prefix byte, so it is written only when a prefix is.
      if (object.HasChildPosition()) WriteOrdinal(object.childPositionType, object.childPosition, "a child position");
    }
    if (object.className.empty()) Refuse("an object without a class name");
    ShortText(object.className, "a class name");
    ShortText(object.name, "an object name");
    for (const FormProperty& property : object.properties) WriteProperty(property);
    // The first end byte closes the property list and the second closes the child list, so an
    // object with neither still takes two bytes.
    Byte(kEndOfList);
    for (const FormObject& child : object.children) WriteObject(child);
    Byte(kEndOfList);
  }

  void WriteProperty(const FormProperty& property) {
    if (property.name.empty()) Refuse("a property without a name");
    ShortText(property.name, "a property name");
    WriteValue(property.value);
  }

  void WriteOrdinal(FormValueType type, int32_t value, const char* what) {
    // Child positions and collection orders only ever carry the three narrower widths, and Int64
    // is refused.
    if (type != FormValueType::Int8 && type != FormValueType::Int16 && type != FormValueType::Int32) {
      Refuse(std::string(what) + " that is not an 8, 16 or 32-bit integer");
    }
    WriteInteger(type, value);
  }

  void WriteValue(const FormValue& value) {
    switch (value.type) {
      case FormValueType::Int8:
      case FormValueType::Int16:
      case FormValueType::Int32:
      case FormValueType::Int64:
        return WriteInteger(value.type, value.integer);
      case FormValueType::Currency:
        Tag(value.type);
        // Currency holds its 64-bit count of ten-thousandths as the raw little-endian integer.
        return LittleEndian(static_cast<uint64_t>(value.integer), 8);
      case FormValueType::Extended:
      case FormValueType::Single:
      case FormValueType::Double:
      case FormValueType::Date: {
        Tag(value.type);
        // The payload is the stored floatBytes, copied as they are: 10 bytes for Extended, 4 for
        // Single, and 8 for Double and Date.
        const size_t size = value.type == FormValueType::Extended ? 10 : value.type == FormValueType::Single ? 4 : 8;
        out_.append(reinterpret_cast<const char*>(value.floatBytes.data()), size);
        return;
      }
      case FormValueType::String:
        if (value.bytes.size() > kMaxShortString) Refuse("a short string over 255 bytes");
        Tag(value.type);
        Byte(static_cast<uint8_t>(value.bytes.size()));
        out_ += value.bytes;
        return;
      case FormValueType::LString:
      case FormValueType::Utf8String:
      case FormValueType::Binary:
        Tag(value.type);
        Length32(value.bytes.size());
        out_ += value.bytes;
        return;
      case FormValueType::WString:
        Tag(value.type);
        // The length counts UTF-16 units, not bytes; each unit then takes two little-endian bytes.
        Length32(value.text.size());
        for (const char16_t unit : value.text) LittleEndian(unit, 2);
        return;
      case FormValueType::Ident:
        Tag(value.type);
        return ShortText(value.text, "an identifier");
      case FormValueType::False:
      case FormValueType::True:
      case FormValueType::Nil:
        return Tag(value.type);
      case FormValueType::Set:
        Tag(value.type);
        for (const Text& element : value.setElements) {
          if (element.empty()) Refuse("an empty set element");
          ShortText(element, "a set element");
        }
        return Byte(kEndOfList);
      case FormValueType::List:
        Tag(value.type);
        for (const FormValue& item : value.list) WriteValue(item);
        return Byte(kEndOfList);
      case FormValueType::Collection:
        Tag(value.type);
        // Each item is an optional ordinal (with its own integer tag), a List tag, its properties,
        // and an end byte; a last end byte closes the collection.
        for (const FormCollectionItem& item : value.collection) {
          if (item.HasOrder()) WriteOrdinal(item.orderType, item.order, "a collection item's order");
          Tag(FormValueType::List);
          for (const FormProperty& property : item.properties) WriteProperty(property);
          Byte(kEndOfList);
        }
        return Byte(kEndOfList);
      case FormValueType::Null:
        break;
    }
    // Null, and any tag value outside the listed cases, reaches this refusal.
    Refuse("a value of type " + std::to_string(static_cast<int>(value.type)));
  }

  void WriteInteger(FormValueType type, int64_t value) {
    const auto fits = [value](int64_t low, int64_t high) { return value >= low && value <= high; };
    // Int64 keeps these defaults: 8 bytes with no range check.
    size_t size = 8;
    bool inRange = true;
    if (type == FormValueType::Int8) {
      size = 1;
      inRange = fits(std::numeric_limits<int8_t>::min(), std::numeric_limits<int8_t>::max());
    } else if (type == FormValueType::Int16) {
      size = 2;
      inRange = fits(std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    } else if (type == FormValueType::Int32) {
      size = 4;
      inRange = fits(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    }
    if (!inRange) Refuse("the integer " + std::to_string(value) + " does not fit its type");
    Tag(type);
    // For example, Int16 300 is written as its tag followed by 0x2C 0x01.
    LittleEndian(static_cast<uint64_t>(value), size);
  }

  void ShortText(const Text& text, const char* what) {
    const std::string utf8 = TextToUtf8(text);
    // The 255-byte limit applies to the UTF-8 form, so 100 characters outside ASCII can already
    // exceed it.
    if (utf8.size() > kMaxShortString) Refuse(std::string(what) + " over 255 bytes");
    Byte(static_cast<uint8_t>(utf8.size()));
    out_ += utf8;
  }

  void Length32(size_t length) {
    // The writer only uses this for 32-bit length fields, so lengths that overflow them are
    // refused instead of truncated.
    if (length > std::numeric_limits<uint32_t>::max()) Refuse("a value over 4 GiB");
    LittleEndian(length, 4);
  }

  void Tag(FormValueType type) { Byte(static_cast<uint8_t>(type)); }
  void Byte(uint8_t byte) { out_ += static_cast<char>(byte); }
  void LittleEndian(uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) Byte(static_cast<uint8_t>(value >> (8 * i)));
  }

  std::string out_;
};

void Append32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i));
}
void Append16(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}
void PadToFour(std::string& out) {
  while (out.size() % 4 != 0) out += '\0';
}

// One entry of a 32-bit resource file: sizes, type, name (an ordinal when
// name is empty and ordinalName is given), the fixed fields, the data.
void AppendResource(std::string& out, uint16_t type, const Text& name, uint16_t ordinalName, uint16_t memoryFlags,
                    std::string_view data) {
  std::string header;
  // The type is always written as an ordinal: a 0xFFFF marker followed by the number.
  Append16(header, kOrdinalMarker);
  Append16(header, type);
  if (name.empty()) {
    Append16(header, kOrdinalMarker);
    Append16(header, ordinalName);
  } else {
    // A string name is written as UTF-16 units with a zero terminator.
    for (const char16_t unit : name) Append16(header, unit);
    Append16(header, 0);
  }
  // The names are aligned to four bytes from the start of the entry, whose
  // two sizes take eight.
  PadToFour(header);
  // These five fixed fields follow the name, so the header grows by 16 bytes.
  Append32(header, 0);  // data version
  Append16(header, memoryFlags);
  Append16(header, 0);  // language: neutral
  Append32(header, 0);  // version
  Append32(header, 0);  // characteristics
  if (data.size() > std::numeric_limits<uint32_t>::max()) Refuse("a form stream over 4 GiB");
  Append32(out, static_cast<uint32_t>(data.size()));
  // For the empty first entry the header is 8 bytes of names plus 16 fixed bytes, so the
  // header-size field is 32. With a data size of 0, these are the 8 bytes of kResourceFileStart.
  Append32(out, static_cast<uint32_t>(8 + header.size()));
  out += header;
  out += data;
  // Each entry ends on a four-byte boundary, so the next entry's sizes are aligned.
  PadToFour(out);
}

}  // namespace

std::string WriteFormStream(const FormObject& root) { return StreamWriter().Write(root); }

std::string WriteDialogDefinition(const FormObject& root) {
  const std::string stream = WriteFormStream(root);
  std::string file;
  // The empty first entry marks a 32-bit resource file.
  AppendResource(file, 0, Text(), 0, 0, std::string_view());
  // The resource is named after the class in upper case, and its type is RCDATA.
  AppendResource(file, kResourceTypeRcData, UpperText(root.className), 0, kFormResourceMemoryFlags, stream);
  return file;
}

}  // namespace quorvex::builder
