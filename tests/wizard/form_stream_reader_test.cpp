// Dialog definitions read into their object tree: every value type of the
// form stream, objects with their flags and children, the three containers,
// the real forms of the corpus, and every fault refused with its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wizard/dialog_corpus.h"
#include "wizard/dialog_definition.h"
#include "wizard/form_stream_reader.h"

namespace quorvex {
namespace {

// Stream bytes written by hand, so the reader is checked against the format
// itself rather than against a writer of the same hands.
class Bytes {
 public:
  // Each int becomes one byte through a char cast, so values from 128 to 255, such as 0xF1 or
  // 0x80, land as the raw byte. Every builder returns *this, so calls chain into one stream.
  Bytes& Raw(std::initializer_list<int> bytes) {
    for (int byte : bytes) text += static_cast<char>(byte);
    return *this;
  }
  // A short string the way the stream stores names: one length byte, then the bytes with no
  // terminator. A name must therefore stay under 256 bytes, and the empty name writes a single 0.
  Bytes& Text8(std::string_view name) {
    text += static_cast<char>(name.size());
    text += name;
    return *this;
  }
  // Little-endian, low byte first: 0x8000 writes 0x00 then 0x80, and any bits above the low 16 are
  // dropped.
  Bytes& U16(uint32_t value) { return Raw({static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF)}); }
  // Low half first, so 123450 (0x0001E23A) writes 3A E2 01 00.
  Bytes& U32(uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }
  // Takes the string as it is, embedded zero bytes included, which the binary and resource cases
  // rely on.
  Bytes& Append(const std::string& more) {
    text += more;
    return *this;
  }
  std::string text;
};

// "TPF0", an object TX named X with one property P of the given value bytes.
std::string StreamWithValue(const std::string& valueBytes) {
  // Offsets follow from this layout: the signature takes bytes 0 to 3, "TX" with its length 4 to
  // 6, "X" 7 and 8, and "P" 9 and 10, so the value type sits at byte 11. The two closing zeros end
  // the property list and then the children list.
  return Bytes().Raw({'T', 'P', 'F', '0'}).Text8("TX").Text8("X").Text8("P").Append(valueBytes).Raw({0, 0}).text;
}

// A stream that reads with other than exactly one property fails here. The default value then
// fails the caller's comparison instead of indexing an empty vector.
FormValue ReadValue(const std::string& valueBytes) {
  const FormObject root = ReadDialogDefinition(StreamWithValue(valueBytes));
  EXPECT_EQ(root.properties.size(), 1u);
  return root.properties.empty() ? FormValue() : root.properties[0].value;
}

// Only EDialogDefinitionError is caught; anything else escapes and fails the test. A successful
// read returns "no error", which holds none of the expected messages.
std::string ErrorOf(const std::string& file) {
  try {
    ReadDialogDefinition(file);
  } catch (const EDialogDefinitionError& error) {
    return error.what();
  }
  return "no error";
}

// The decoder handed to StringText for ANSI strings: each byte maps to the code unit of the same
// value. The uint8_t cast keeps 0xFC as U+00FC instead of sign-extending it.
Text Latin1(std::string_view bytes) {
  Text text;
  for (char c : bytes) text += static_cast<char16_t>(static_cast<uint8_t>(c));
  return text;
}

// The expected float is built from exactly the little-endian bytes the stream carries after its
// type byte, not from a decimal literal.
FormValue FloatOf(FormValueType type, std::initializer_list<int> bytes) {
  std::vector<uint8_t> raw(bytes.begin(), bytes.end());
  return FormValue::Float(type, raw.data());
}

// One row of the value table; its name is shown through SCOPED_TRACE when the row fails.
struct ValueCase {
  const char* name;
  std::string bytes;
  FormValue expected;
};

TEST(FormStreamReader, ReadsEveryValueType) {
  // The second collection item: an Int16 order of 300 written before its property list, and one
  // property Width holding Int8 50.
  FormCollectionItem ordered;
  ordered.orderType = FormValueType::Int16;
  ordered.order = 300;
  ordered.properties = {{u"Width", FormValue::Integer(FormValueType::Int8, 50)}};
  // Each row starts with the type byte of its value: 1 list, 2 Int8, 3 Int16, 4 Int32, 5 Extended,
  // 6 short string, 7 identifier, 8 False, 9 True, 10 binary, 11 set, 12 long string, 13 nil, 14
  // collection, 15 Single, 16 Currency, 17 Date, 18 wide string, 19 Int64, 20 UTF-8, 21 Double.
  // Lists, sets and collections end with a 0 byte.
  const std::vector<ValueCase> cases = {
      {"Int8", Bytes().Raw({2, 0x80}).text, FormValue::Integer(FormValueType::Int8, -128)},
      {"Int16", Bytes().Raw({3}).U16(0x8000).text, FormValue::Integer(FormValueType::Int16, -32768)},
      {"Int32", Bytes().Raw({4}).U32(0x7FFFFFFF).text, FormValue::Integer(FormValueType::Int32, 2147483647)},
      {"Int64", Bytes().Raw({19, 0, 0, 0, 0, 0, 0, 0, 0x80}).text,
       FormValue::Integer(FormValueType::Int64, INT64_MIN)},
      {"Extended 1.5", Bytes().Raw({5, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}).text,
       FloatOf(FormValueType::Extended, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F})},
      {"Single", Bytes().Raw({15, 0, 0, 0xC0, 0x3F}).text, FloatOf(FormValueType::Single, {0, 0, 0xC0, 0x3F})},
      {"Double", Bytes().Raw({21, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}).text,
       FloatOf(FormValueType::Double, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F})},
      {"Date", Bytes().Raw({17, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}).text,
       FloatOf(FormValueType::Date, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F})},
      {"Currency", Bytes().Raw({16}).U32(123450).U32(0).text, FormValue::Currency(123450)},
      {"short ANSI string", Bytes().Raw({6}).Text8("Gr\xFC\xDF").text,
       FormValue::Bytes(FormValueType::String, "Gr\xFC\xDF")},
      {"long ANSI string", Bytes().Raw({12}).U32(3).Append("abc").text, FormValue::Bytes(FormValueType::LString, "abc")},
      {"wide string with a surrogate pair", Bytes().Raw({18}).U32(3).U16('A').U16(0xD83D).U16(0xDE00).text,
       FormValue::Wide(u"A\U0001F600")},
      {"UTF-8 string", Bytes().Raw({20}).U32(2).Append("\xC3\xBC").text,
       FormValue::Bytes(FormValueType::Utf8String, "\xC3\xBC")},
      {"empty binary", Bytes().Raw({10}).U32(0).text, FormValue::Bytes(FormValueType::Binary, "")},
      {"binary", Bytes().Raw({10}).U32(3).Raw({0, 0xFF, 7}).text,
       FormValue::Bytes(FormValueType::Binary, std::string("\0\xFF\x07", 3))},
      {"dotted identifier", Bytes().Raw({7}).Text8("Form1.Button1Click").text,
       FormValue::Identifier(u"Form1.Button1Click")},
      {"False", Bytes().Raw({8}).text, FormValue::Boolean(false)},
      {"True", Bytes().Raw({9}).text, FormValue::Boolean(true)},
      {"nil", Bytes().Raw({13}).text, FormValue::NilValue()},
      {"empty set", Bytes().Raw({11, 0}).text, FormValue::SetOf({})},
      {"set", Bytes().Raw({11}).Text8("akLeft").Text8("akTop").Raw({0}).text, FormValue::SetOf({u"akLeft", u"akTop"})},
      {"empty list", Bytes().Raw({1, 0}).text, FormValue::ListOf({})},
      {"nested list", Bytes().Raw({1, 2, 1, 1, 9, 0, 0}).text,
       FormValue::ListOf({FormValue::Integer(FormValueType::Int8, 1), FormValue::ListOf({FormValue::Boolean(true)})})},
      {"empty collection", Bytes().Raw({14, 0}).text, FormValue::CollectionOf({})},
      {"collection items with and without order",
       Bytes().Raw({14, 1, 0, 3}).U16(300).Raw({1}).Text8("Width").Raw({2, 50, 0, 0}).text,
       FormValue::CollectionOf({FormCollectionItem{}, ordered})},
  };
  // Integers are read signed (0x80 as Int8 is -128), and the Extended, Single, Double and Date
  // rows all encode 1.5. The collection row holds an empty item with no order, then the ordered
  // item.
  for (const ValueCase& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(ReadValue(test.bytes), test.expected);
  }
}

TEST(FormStreamReader, ValuesConvertForTheirUsers) {
  // The ten Extended bytes are a 64-bit mantissa 0xC000000000000000 with exponent 0x3FFF, which is
  // exactly 1.5, so plain equality holds.
  EXPECT_EQ(ReadValue(Bytes().Raw({5, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}).text).FloatValue(), 1.5);
  // -0.000125 = 0x3FF2 83126E978D4FDF3B
  EXPECT_DOUBLE_EQ(ReadValue(Bytes().Raw({5, 0x3B, 0xDF, 0x4F, 0x8D, 0x97, 0x6E, 0x12, 0x83, 0xF2, 0xBF}).text)
                       .FloatValue(),
                   -0.000125);
  // Currency is a 64-bit integer in units of 1/10000: 123450 becomes 12.345.
  EXPECT_EQ(ReadValue(Bytes().Raw({16}).U32(123450).U32(0).text).FloatValue(), 12.345);
  EXPECT_EQ(ReadValue(Bytes().Raw({15, 0, 0, 0xC0, 0x3F}).text).FloatValue(), 1.5);

  // Short ANSI strings go through the decoder given, so 0xFC and 0xDF become U+00FC and U+00DF.
  EXPECT_EQ(ReadValue(Bytes().Raw({6}).Text8("Gr\xFC\xDF").text).StringText(Latin1), u"Gr\u00FC\u00DF");
  // UTF-8 strings are decoded without the ANSI decoder: C3 BC is one character, U+00FC.
  EXPECT_EQ(ReadValue(Bytes().Raw({20}).U32(2).Append("\xC3\xBC").text).StringText(Latin1), u"\u00FC");
  // A lone 0xFF is not valid UTF-8 and reads as the replacement character U+FFFD.
  EXPECT_EQ(ReadValue(Bytes().Raw({20}).U32(1).Append("\xFF").text).StringText(Latin1), u"\uFFFD");
  // Wide strings hold UTF-16 units, taken as they are.
  EXPECT_EQ(ReadValue(Bytes().Raw({18}).U32(1).U16(0x44F).text).StringText(Latin1), u"\u044F");
}

// An object may start with a flag byte, 0xF0 plus bits: 1 inherited, 2 a child position follows as
// a typed integer, 4 inline; 0xF3 sets both inherited and child position. An object is a class
// name, an object name, properties ended by 0, then children ended by 0.
TEST(FormStreamReader, ReadsObjectsWithFlagsPositionsAndChildren) {
  const std::string stream = Bytes()
                                 .Raw({'T', 'P', 'F', '0', 0xF1})  // inherited root
                                 .Text8("TPage").Text8("Page")
                                 .Text8("Caption").Raw({6}).Text8("Hi")
                                 .Raw({0})
                                 .Raw({0xF4}).Text8("TFrameX").Text8("Frame")  // inline
                                 .Raw({0, 0})
                                 .Raw({0xF2, 2, 3}).Text8("TButton").Text8("Next")  // child position 3
                                 .Raw({0})
                                 .Text8("TLabel").Text8("")  // nameless, inside Next
                                 .Raw({0, 0})
                                 .Raw({0})  // end of Next's children
                                 .Raw({0xF3, 3}).U16(1000).Text8("TEdit").Text8("Edit1")  // inherited at 1000
                                 .Raw({0, 0})
                                 .Raw({0})  // end of the root's children
                                 .text;
  const FormObject root = ReadDialogDefinition(stream);
  EXPECT_EQ(root.className, u"TPage");
  EXPECT_EQ(root.name, u"Page");
  EXPECT_TRUE(root.IsInherited());
  // The frame, the button and the edit; the label belongs to the button.
  ASSERT_EQ(root.children.size(), 3u);
  EXPECT_TRUE(root.children[0].IsInline());
  EXPECT_FALSE(root.children[0].IsInherited());
  const FormObject& next = root.children[1];
  EXPECT_TRUE(next.HasChildPosition());
  EXPECT_EQ(next.childPosition, 3);
  // The position keeps the integer type it was written with: bytes 2, 3 give Int8 3, while 3 then
  // U16 1000 gives Int16 1000.
  EXPECT_EQ(next.childPositionType, FormValueType::Int8);
  ASSERT_EQ(next.children.size(), 1u);
  EXPECT_EQ(next.children[0].className, u"TLabel");
  EXPECT_EQ(next.children[0].name, u"");
  EXPECT_TRUE(root.children[2].IsInherited() && root.children[2].HasChildPosition());
  EXPECT_EQ(root.children[2].childPosition, 1000);
  EXPECT_EQ(root.children[2].childPositionType, FormValueType::Int16);

  // Look-ups ignore case; descendants are visited in creation order.
  ASSERT_NE(root.FindProperty(u"caption"), nullptr);
  EXPECT_EQ(root.FindProperty(u"CAPTION")->bytes, "Hi");
  EXPECT_EQ(root.FindProperty(u"Color"), nullptr);
  // FindChild looks only among direct children and matches whole names, so "edit" does not find
  // Edit1.
  EXPECT_EQ(root.FindChild(u"next"), &root.children[1]);
  EXPECT_EQ(root.FindChild(u"edit"), nullptr);
  // FindDescendant searches below the root at any depth, again ignoring case.
  EXPECT_EQ(root.FindDescendant(u"EDIT1"), &root.children[2]);
  std::vector<Text> order;
  // The root itself is not visited. The order is depth first, so the label inside Next comes
  // before the later sibling TEdit.
  ForEachDescendant(root, [&order](const FormObject& object) { order.push_back(object.className); });
  EXPECT_EQ(order, (std::vector<Text>{u"TFrameX", u"TButton", u"TLabel", u"TEdit"}));
}

// A 32-bit resource file as the builder writes it: the empty entry, then
// the entries given.
std::string Resource32(uint16_t type, const std::u16string& name, const std::string& data) {
  // One entry of a 32-bit resource file: data size, header size, the type as 0xFFFF and an
  // ordinal, and the name either as 0xFFFF and an ordinal or as zero-terminated UTF-16. Padding to
  // four bytes and the remaining header fields follow. Type 10 is the RCDATA the reader looks for.
  Bytes header;
  header.U16(0xFFFF).U16(type);
  if (name.empty()) {
    header.U16(0xFFFF).U16(1);
  } else {
    for (char16_t unit : name) header.U16(unit);
    header.U16(0);
  }
  while (header.text.size() % 4 != 0) header.Raw({0});
  // Data version, the flags word 0x1030, language, version and characteristics, 16 bytes in all.
  // For the name "TX" the fields before them take 10 bytes, padded to 12, so the header size
  // written below is 8 + 28 = 36.
  header.U32(0).U16(0x1030).U16(0).U32(0).U32(0);
  Bytes entry;
  entry.U32(static_cast<uint32_t>(data.size())).U32(static_cast<uint32_t>(8 + header.text.size()));
  entry.Append(header.text).Append(data);
  while (entry.text.size() % 4 != 0) entry.Raw({0});
  return entry.text;
}

// The 32-byte empty entry that opens a 32-bit resource file: data size 0, header size 32, and type
// and name both ordinal 0.
std::string Empty32() { return Bytes().U32(0).U32(32).U16(0xFFFF).U16(0).U16(0xFFFF).U16(0).U32(0).U16(0).U16(0).U32(0).U32(0).text; }

TEST(FormStreamReader, FindsTheFormResourceInEachContainer) {
  // Value type 9 is True, so every container must yield the same object TX with one True property.
  const std::string stream = StreamWithValue(Bytes().Raw({9}).text);
  const std::string bitmap = "BM\x01";  // an odd size: the next entry is padded
  // The 16-bit form has no size header and no padding: 0xFF and a type word, a name as 0xFF and an
  // ordinal word or as zero-terminated bytes, a flags word, a 32-bit data size, then the data.
  const std::vector<std::pair<const char*, std::string>> files = {
      {"bare stream", stream},
      {"32-bit, named by string", Empty32() + Resource32(10, u"TX", stream)},
      {"32-bit, named by ordinal, after another resource",
       Empty32() + Resource32(2, u"LOGO", bitmap) + Resource32(10, u"", stream)},
      {"16-bit",
       Bytes().Raw({0xFF}).U16(10).Append(std::string("TX\0", 3)).U16(0x1030).U32(static_cast<uint32_t>(stream.size()))
           .Append(stream).text},
      {"16-bit, ordinal name, after another resource",
       Bytes().Raw({0xFF}).U16(2).Raw({0xFF}).U16(7).U16(0).U32(3).Append(bitmap)
           .Raw({0xFF}).U16(10).Raw({0xFF}).U16(1).U16(0).U32(static_cast<uint32_t>(stream.size())).Append(stream).text},
  };
  for (const auto& [name, file] : files) {
    SCOPED_TRACE(name);
    const FormObject root = ReadDialogDefinition(file);
    EXPECT_EQ(root.className, u"TX");
    ASSERT_EQ(root.properties.size(), 1u);
    EXPECT_EQ(root.properties[0].value.type, FormValueType::True);
  }
}

struct FaultCase {
  const char* name;
  std::string file;
  std::string message;  // the whole error must contain this
};

// For objects: depth nameless TX objects, each with an empty property list and each the child of
// the one before, then depth zeros closing their children lists from the innermost out. For lists:
// one property P holding depth lists nested in each other.
std::string Nested(int depth, bool lists) {
  Bytes bytes;
  bytes.Raw({'T', 'P', 'F', '0'});
  if (lists) {
    bytes.Text8("TX").Text8("X").Text8("P");
    for (int i = 0; i < depth; ++i) bytes.Raw({1});
    for (int i = 0; i < depth; ++i) bytes.Raw({0});
    // End of the root's property list, then of its children.
    bytes.Raw({0, 0});
  } else {
    for (int i = 0; i < depth; ++i) bytes.Text8("TX").Text8("").Raw({0});
    for (int i = 0; i < depth; ++i) bytes.Raw({0});
  }
  return bytes.text;
}

// The header ends at byte 9, where a property name or the 0 that ends the list belongs. So the
// Caption case puts its type 105 at byte 17, and the P cases put their value at byte 11.
TEST(FormStreamReader, RefusesDamagedDefinitionsSayingWhatAndWhere) {
  const std::string header = Bytes().Raw({'T', 'P', 'F', '0'}).Text8("TX").Text8("X").text;
  // Lengths are weighed against the bytes left, so a length of 0xFFFFFFFF, or 0x80000000 wide
  // characters, fails as data that ends early. Nesting fails one level past the limit the message
  // names as 64, and for lists the root's property counts as a level.
  const std::vector<FaultCase> cases = {
      {"empty file", "", "the file is empty at byte 0 of the file"},
      {"wrong signature", Empty32() + Resource32(10, u"TX", "TPF1abc"),
       "wrong signature: a form stream starts with \"TPF0\", not \"TPF1\" at byte 0 of the form stream"},
      {"stream cut inside a class name", std::string("TPF0\x05TFo", 8),
       "the data ends inside a class name (5 bytes needed, 3 left) at byte 5"},
      {"stream ends before the end of the property list", header,
       "the data ends inside the property list of an object (1 bytes needed, 0 left) at byte 9 of the form stream, "
       "in object X"},
      {"unknown value type", header + Bytes().Text8("Caption").Raw({105}).text,
       "unknown value type 105 at byte 17 of the form stream, in object X > property Caption"},
      {"end of list where a value belongs", header + Bytes().Text8("P").Raw({0}).text,
       "a list ends where a value belongs at byte 11"},
      {"absurd long string length", header + Bytes().Text8("P").Raw({12}).U32(0xFFFFFFFF).Raw({0, 0}).text,
       "the data ends inside a long string (4294967295 bytes needed, 2 left)"},
      {"absurd wide string length", header + Bytes().Text8("P").Raw({18}).U32(0x80000000).text,
       "the data ends inside a wide string (2147483648 characters needed, 0 bytes left)"},
      {"absurd binary length", header + Bytes().Text8("P").Raw({10}).U32(0x7FFFFFFF).text,
       "the data ends inside binary data (2147483647 bytes needed, 0 left)"},
      {"class name that is not a name", Bytes().Raw({'T', 'P', 'F', '0'}).Text8("T X").Text8("X").Raw({0, 0}).text,
       "the class name \"T X\" is not a valid name at byte 4"},
      {"empty class name", Bytes().Raw({'T', 'P', 'F', '0'}).Text8("").Text8("X").Raw({0, 0}).text,
       "the class name \"\" is not a valid name"},
      {"name that is not UTF-8", Bytes().Raw({'T', 'P', 'F', '0'}).Text8("TX").Text8("\xC3(").Raw({0, 0}).text,
       "an object name \"\\xC3(\" is not valid UTF-8 at byte 7"},
      {"property name with a blank", header + Bytes().Text8("Font Height").Raw({9, 0, 0}).text,
       "the property name \"Font Height\" is not a valid name at byte 9"},
      {"property named after a keyword", header + Bytes().Text8("End.Value").Raw({9, 0, 0}).text,
       "the property name \"End.Value\" is a reserved word"},
      {"identifier value that is not a name", header + Bytes().Text8("P").Raw({7}).Text8("1abc").Raw({0, 0}).text,
       "the identifier \"1abc\" is not a valid name at byte 11"},
      {"set element that is not a name", header + Bytes().Text8("P").Raw({11}).Text8("a.b").Raw({0, 0, 0}).text,
       "the set element \"a.b\" is not a valid name"},
      {"collection item without a property list", header + Bytes().Text8("Items").Raw({14, 9}).text,
       "a collection item does not start with a property list (value type 9) at byte 16 of the form stream, in "
       "object X > property Items > item 0"},
      {"collection order that is not an 8, 16 or 32-bit integer",
       header + Bytes().Text8("Items").Raw({14, 19}).text, "a collection item does not start with a property list"},
      {"child position that is not an integer",
       Bytes().Raw({'T', 'P', 'F', '0', 0xF2, 6}).Text8("x").Text8("TX").text,
       "the object's child position is not an 8, 16 or 32-bit integer (value type 6) at byte 5"},
      {"objects nested too deep", Nested(kMaxFormNesting + 1, false), "nested more than 64 deep"},
      {"lists nested too deep", Nested(kMaxFormNesting, true), "nested more than 64 deep"},
      {"too many values",
       header + Bytes().Text8("P").Raw({1}).Append(std::string(kMaxFormElements, '\x09')).Raw({0, 0, 0}).text,
       "the stream holds more than 262144 objects and values"},
      {"32-bit header size too small", Bytes().U32(0).U32(8).text,
       "a resource entry's header size of 8 bytes is too small at byte 4 of the file"},
      {"32-bit header past the end", Bytes().U32(0).U32(0x1000).U32(0).text,
       "a resource entry's header of 4096 bytes runs past the end of the file"},
      {"32-bit data past the end", Empty32() + Resource32(10, u"TX", "TPF0").substr(0, 38),
       "a resource of 4 bytes runs past the end of the file at byte 32 of the file"},
      {"32-bit type name that runs out of its header",
       Bytes().U32(0).U32(32).U16('A').U16('B').U16('C').U16('D').U16('E').U16('F').U16('G').U16('H').U16('I')
           .U16('J').U16('K').U16('L').text,
       "the data ends inside a resource entry's type (2 bytes needed, 0 left) at byte 32 of the file"},
      {"32-bit without a form resource", Empty32() + Resource32(2, u"LOGO", "BM"),
       "the resource file holds no form resource (RCDATA)"},
      {"16-bit cut inside its header", Bytes().Raw({0xFF}).U16(10).Raw({'T', 'X'}).text,
       "the data ends inside a resource entry's name (1 bytes needed, 0 left) at byte 5 of the file"},
      {"16-bit data past the end", Bytes().Raw({0xFF}).U16(10).Raw({0xFF}).U16(1).U16(0).U32(100).Append("TPF0").text,
       "a resource of 100 bytes runs past the end of the file at byte 0 of the file"},
  };
  // Every message carries the common prefix and the case's fragment. Its place is given in bytes
  // of the file for container faults and in bytes of the form stream inside it otherwise.
  for (const FaultCase& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string error = ErrorOf(test.file);
    EXPECT_NE(error.find("The dialog definition cannot be read: "), std::string::npos) << error;
    EXPECT_NE(error.find(test.message), std::string::npos) << error;
  }
}

TEST(FormStreamReader, ReadsNestingUpToTheLimit) {
  FormObject root = ReadDialogDefinition(Nested(kMaxFormNesting, false));
  int depth = 1;
  // Follows the first child down; the root counts as depth 1.
  for (const FormObject* object = &root; !object->children.empty(); object = &object->children[0]) ++depth;
  EXPECT_EQ(depth, kMaxFormNesting);
  // A property of the root is one level down: lists may open 63 more.
  root = ReadDialogDefinition(Nested(kMaxFormNesting - 1, true));
  depth = 0;
  // Counts lists along the first element of each, stopping at a non-list or an empty list.
  for (const FormValue* value = &root.properties.at(0).value; value != nullptr && value->type == FormValueType::List;
       value = value->list.empty() ? nullptr : &value->list[0]) {
    ++depth;
  }
  EXPECT_EQ(depth, kMaxFormNesting - 1);
}

// Every readable corpus binary must name its expected root class, have children, and carry a
// Caption on the root.
TEST(FormStreamReader, ReadsEveryRealBinaryForm) {
  for (const testing::CorpusBinary& form : testing::kReadableCorpusBinaries) {
    SCOPED_TRACE(form.file);
    // A missing file fails twice: once in ReadCorpusFile, and again when reading the empty bytes
    // throws.
    const FormObject root = ReadDialogDefinition(testing::ReadCorpusFile(form.file));
    EXPECT_EQ(TextToUtf8(root.className), form.rootClass);
    EXPECT_FALSE(root.children.empty());
    EXPECT_NE(root.FindProperty(u"Caption"), nullptr);
  }
  // The twin of a text form in the corpus: its first button as the text says.
  const FormObject form = ReadDialogDefinition(testing::ReadCorpusFile("binary/cnwiz-formparse-bin.dfm"));
  // Case is ignored, so button1 finds Button1.
  const FormObject* button = form.FindDescendant(u"button1");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->className, u"TButton");
  ASSERT_NE(button->FindProperty(u"Caption"), nullptr);
  EXPECT_EQ(button->FindProperty(u"Caption")->StringText(Latin1), u"Button1");
  // A dotted property name is stored whole, and Lines.Strings holds its lines as a list of
  // strings.
  const FormValue* lines = form.FindDescendant(u"Memo1")->FindProperty(u"Lines.Strings");
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->type, FormValueType::List);
  EXPECT_EQ(lines->list.at(0).StringText(Latin1), u"Memo1");
}

TEST(FormStreamReader, RefusesTheDamagedRealForm) {
  // Its CR bytes were turned into LF, which shortened a name's length byte:
  // the next name read runs over control bytes into the following ones.
  const std::string error = ErrorOf(testing::ReadCorpusFile(testing::kDamagedCorpusBinary));
  // Bytes that are not printable appear as \xNN escapes, here the LF that took the place of a CR.
  EXPECT_NE(error.find("the property name \"if\\x0AFont.Style"), std::string::npos) << error;
  // The place names the offset in the form stream and the object path, here the root named
  // JvSIMDModifyFrm.
  EXPECT_NE(error.find("is not a valid name at byte 238 of the form stream, in object JvSIMDModifyFrm."),
            std::string::npos)
      << error;
}

}  // namespace
}  // namespace quorvex
